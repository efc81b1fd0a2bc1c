// Saves pictures of the link client's windows, as a user sees them, for the README: the main window
// after a run over pasted links, the records window and the export window after an export and its
// conversion. The
// service is the local simulator. Runs on the offscreen platform unless told otherwise.
//   linkclient_screenshots [FOLDER]     PNG files into FOLDER (default docs/screenshots)

#include "common/encoding.h"
#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "common/ui/unattended.h"
#include "linkclient/ui/client_window.h"
#include "linkclient/ui/records_window.h"
#include "tools/service-sim/service_simulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

// The exit status is 0 only if no wait and no picture failed; a failure sets it to 1 and the later
// windows are still tried.
int main(int argc, char** argv) {
    // QApplication picks its platform when constructed, so the variable has to be set before that.
    // A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt draws Fusion itself, so the pictures do not take on the native style of the machine.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const fs::path output = argc > 1 ? fs::path(argv[1]) : fs::path("docs/screenshots");
    const fs::path work = fs::temp_directory_path() / "linkclient-screenshots";
    std::error_code error;
    // Leftovers of an earlier run go first. The overloads taking an error code do not throw for
    // file system errors, and a folder that does not exist yet is no error for remove_all.
    fs::remove_all(work, error);
    fs::create_directories(work, error);
    fs::create_directories(output, error);

    goods::sim::ServiceSimulator simulator;
    simulator.addAccount({"demo", "demo-password", 120});
    simulator.start();

    goods::ui::AnsweringDesktop desktop(work);
    std::string clipboard;
    // Twelve links, one to a line: i = 1 gives the id 21483647001 and i = 12 gives 21483647012.
    for (int i = 1; i <= 12; ++i) {
        clipboard += "https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=2148364" +
                     std::to_string(7000 + i) + "\r\n";
    }
    desktop.setClipboard(std::move(clipboard));
    int status = 0;
    {
        goods::linkclient::ClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = simulator.port();
        // The environment lookup finds no variable, so the machine's own settings cannot get in
        // through it, and the pauses are cut to one millisecond to keep the run short.
        goods::linkclient::ClientWindow window({
            .client = goods::linkclient::ServiceClient({settings.host, settings.port}, "demo", "demo-password"),
            .settings = settings,
            .environment = [](const char*) -> std::optional<std::string> { return std::nullopt; },
            .desktop = &desktop,
            .rowPause = std::chrono::milliseconds(1),
            .exportPause = std::chrono::milliseconds(1),
        });
        window.show();
        window.paste();
        // Waiting begins after paste() has returned, so this relies on the signal coming later,
        // from the event loop; one emitted during the call would be missed. The same holds for
        // startRun() and the export click.
        if (!goods::ui::waitForSignal(&window, &goods::linkclient::ClientWindow::pasteFinished)) status = 1;
        window.startRun();
        if (status == 0 && (!goods::ui::waitForSignal(&window, &goods::linkclient::ClientWindow::runEnded) ||
                            !goods::ui::saveWindowPicture(window, output / "linkclient-main.png"))) {
            status = 1;
        }
        // Read after the run and kept for the export window, where it is typed in as the batch to
        // export.
        const std::string batch = window.batchNumber();

        // The records window is modal: it is pictured from inside its own event loop.
        QObject::connect(&window, &goods::linkclient::ClientWindow::recordsWindowShown, &window, [&](QWidget* shown) {
            auto* records = static_cast<goods::linkclient::RecordsWindow*>(shown);
            // The zero timer fires once the event loop turns again, after this handler has
            // returned. Its pointer is therefore captured by value, while the references are to
            // variables of main that are still alive.
            QTimer::singleShot(0, records, [&, records] {
                // A query that has already ended will not emit the signal again, so it is awaited
                // only while loading.
                if (records->isLoading())
                    goods::ui::waitForSignal(records, &goods::linkclient::RecordsWindow::loadingFinished);
                if (!goods::ui::saveWindowPicture(*records, output / "linkclient-records.png")) status = 1;
                // The window refuses to close during its query, so this has to follow the wait.
                records->close();
            });
        });
        window.openRecords();

        QObject::connect(&window, &goods::linkclient::ClientWindow::exportWindowShown, &window, [&](QWidget* shown) {
            QTimer::singleShot(0, shown, [&, shown] {
                // The three names are those ExportWindow gives its controls. findChild returns
                // null for an unknown name, so a rename there must be made here too.
                shown->findChild<QLineEdit*>(QStringLiteral("batchBox"))->setText(QString::fromStdString(batch));
                shown->findChild<QCheckBox*>(QStringLiteral("convertAfterExport"))->setChecked(true);
                shown->findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
                if (!goods::ui::waitForSignal(&window, &goods::linkclient::ClientWindow::exportFinished) ||
                    !goods::ui::saveWindowPicture(*shown, output / "linkclient-export.png")) {
                    status = 1;
                }
                shown->close();
            });
        });
        window.openExport();
    }
    // The block above has ended, so the window and its client are gone before the service stops
    // and the work folder is removed.
    simulator.stop();
    fs::remove_all(work, error);
    return status;
}
