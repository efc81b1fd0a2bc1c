// Saves pictures of the converter window, as a user sees it, for the README: after importing the
// example files and after a run over them under "自动识别". Runs on the offscreen platform unless told otherwise.
//   converter_screenshots [FOLDER]     PNG files into FOLDER (default docs/screenshots)

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "converter/core/layout_table.h"
#include "converter/ui/converter_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Says yes to every question and opens nothing, so the pictures show the window alone.
class AnsweringDesktop final : public goods::ui::Desktop {
public:
    int notice(const std::string&) override { return 0; }
    bool confirm(QWidget*, const std::string&, const std::string&) override { return true; }
    std::optional<fs::path> chooseFolder(QWidget*, const std::string&) override { return std::nullopt; }
    bool openPath(const fs::path&) override { return true; }
};

// Waits for one emission of signal, at most a minute.
template <class Signal>
bool waitFor(goods::converter::ConverterWindow& window, Signal signal) {
    QEventLoop loop;
    bool emitted = false;
    QObject::connect(&window, signal, &loop, [&] {
        emitted = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return emitted;
}

bool save(QWidget& window, const fs::path& file) {
    QCoreApplication::processEvents();
    if (!window.grab().save(goods::ui::pathToQString(file), "PNG")) {
        std::cerr << "converter_screenshots: cannot write " << file.string() << "\n";
        return false;
    }
    std::cout << file.string() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const fs::path output = argc > 1 ? fs::path(argv[1]) : fs::path("docs/screenshots");
    const fs::path home = fs::temp_directory_path() / "converter-screenshots" / "converter";
    std::error_code error;
    fs::remove_all(home.parent_path(), error);
    fs::create_directories(output, error);

    AnsweringDesktop desktop;
    int status = 0;
    {
        goods::converter::ConverterWindow window({home, &desktop, {}});
        window.show();

        window.findChild<QLineEdit*>(QStringLiteral("folderBox"))->setText(goods::ui::pathToQString(home));
        window.findChild<QPushButton*>(QStringLiteral("importButton"))->click();
        if (!waitFor(window, &goods::converter::ConverterWindow::importFinished) ||
            !save(window, output / "converter-imported.png")) {
            status = 1;
        }
        // "自动识别", so that every example converts under its own layout.
        window.findChild<QComboBox*>(QStringLiteral("layoutBox"))
            ->setCurrentIndex(goods::converter::automaticLayoutIndex);
        window.findChild<QPushButton*>(QStringLiteral("startButton"))->click();
        if (status == 0 && (!waitFor(window, &goods::converter::ConverterWindow::runFinished) ||
                            !save(window, output / "converter-finished.png"))) {
            status = 1;
        }
    }
    fs::remove_all(home.parent_path(), error);
    return status;
}
