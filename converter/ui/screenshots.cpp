// Saves pictures of the converter window, as a user sees it, for the README: after importing the
// example files and after a run over them under "自动识别". Runs on the offscreen platform unless told otherwise.
//   converter_screenshots [FOLDER]     PNG files into FOLDER (default docs/screenshots)

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "common/ui/unattended.h"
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

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const fs::path output = argc > 1 ? fs::path(argv[1]) : fs::path("docs/screenshots");
    const fs::path home = fs::temp_directory_path() / "converter-screenshots" / "converter";
    std::error_code error;
    fs::remove_all(home.parent_path(), error);
    fs::create_directories(output, error);

    goods::ui::AnsweringDesktop desktop;
    int status = 0;
    {
        goods::converter::ConverterWindow window({home, &desktop, {}});
        window.show();

        window.findChild<QLineEdit*>(QStringLiteral("folderBox"))->setText(goods::ui::pathToQString(home));
        window.findChild<QPushButton*>(QStringLiteral("importButton"))->click();
        if (!goods::ui::waitForSignal(&window, &goods::converter::ConverterWindow::importFinished) ||
            !goods::ui::saveWindowPicture(window, output / "converter-imported.png")) {
            status = 1;
        }
        // "自动识别", so that every example converts under its own layout.
        window.findChild<QComboBox*>(QStringLiteral("layoutBox"))
            ->setCurrentIndex(goods::converter::automaticLayoutIndex);
        window.findChild<QPushButton*>(QStringLiteral("startButton"))->click();
        if (status == 0 && (!goods::ui::waitForSignal(&window, &goods::converter::ConverterWindow::runFinished) ||
                            !goods::ui::saveWindowPicture(window, output / "converter-finished.png"))) {
            status = 1;
        }
    }
    fs::remove_all(home.parent_path(), error);
    return status;
}
