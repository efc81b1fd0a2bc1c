#include "common/ui/quit_when_shown.h"

#include "common/program_start.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace goods::ui {
namespace {

// Watches its window for the first paint, then ends every event loop (a dialog's exec too) once
// the paint is over.
class QuitAfterFirstPaint final : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            std::cerr << QCoreApplication::applicationName().toStdString() << ": the window \""
                      << window_.windowTitle().toStdString()
                      << "\" was shown; GOODS_QUIT_WHEN_SHOWN ends the program\n";
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

bool quitWhenShownIfAsked(QWidget& window) {
    if (environmentVariable("GOODS_QUIT_WHEN_SHOWN") != "1") return false;
    new QuitAfterFirstPaint(window);
    return true;
}

}  // namespace goods::ui
