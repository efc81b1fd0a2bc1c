// How the link client's window holds up under load, on the offscreen platform against the local
// service simulator: a paste of 100,000 links, the deletion of the first of them, a run over them,
// a records reply of 100,000 rows, an export of 10,000 items, and closing the window while a request hangs on a server
// that never answers. Reports the longest time the window's event loop could not answer during each, and how long each
// took. Prints figures; asserts nothing.
//
//   linkclient_ui_bench [LINKS=100000 [RECORDS=100000 [ITEMS=10000]]]

#include "bench/event_loop_probe.h"
#include "common/encoding.h"
#include "common/ui/unattended.h"
#include "linkclient/ui/client_window.h"
#include "linkclient/ui/link_list_model.h"
#include "linkclient/ui/records_model.h"
#include "linkclient/ui/records_window.h"
#include "tools/service-sim/service_simulator.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using goods::bench::EventLoopProbe;
using goods::linkclient::ClientWindow;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Large jobs may take minutes; only a hang waits this long.
constexpr int kPatienceMs = 600000;
// How long the run goes on before it is stopped.
constexpr int kRunMs = 3000;

// Lets the window handle what is queued to it, for a moment.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char* what, double total, double longestBlock) {
    std::printf("%-44s %10.1f ms total   longest event-loop block %7.1f ms\n", what, total, longestBlock);
}

std::unique_ptr<ClientWindow> openWindow(goods::sim::ServiceSimulator& simulator,
                                         goods::ui::AnsweringDesktop& desktop) {
    goods::linkclient::ClientSettings settings;
    settings.host = "127.0.0.1";
    settings.port = simulator.port();
    auto window = std::make_unique<ClientWindow>(goods::linkclient::ClientWindowSettings{
        .client = goods::linkclient::ServiceClient({settings.host, settings.port}, "bench", "bench-password"),
        .settings = settings,
        .environment = [](const char*) -> std::optional<std::string> { return std::nullopt; },
        .desktop = &desktop,
        .rowPause = std::chrono::milliseconds(1),
        .exportPause = std::chrono::milliseconds(0),
    });
    window->show();
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const long links = argc > 1 ? std::atol(argv[1]) : 100000;
    const long recordCount = argc > 2 ? std::atol(argv[2]) : 100000;
    const long items = argc > 3 ? std::atol(argv[3]) : 10000;

    const fs::path work = fs::temp_directory_path() / "linkclient-ui-bench";
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work, error);

    goods::sim::ServiceSimulator simulator;
    simulator.addAccount({"bench", "bench-password", 1000000});
    simulator.start();
    goods::ui::AnsweringDesktop desktop(work);
    std::unique_ptr<ClientWindow> window = openWindow(simulator, desktop);
    // The window's first layout and paint are its own cost, not a job's.
    QCoreApplication::processEvents();
    // The probes go to an object of their own on the window thread, which outlives the window.
    QObject probeTarget;
    EventLoopProbe probe(probeTarget);
    std::printf("linkclient window, offscreen: %ld links, %ld records, %ld export items\n", links, recordCount, items);

    // The paste.
    std::string clipboard;
    for (long i = 0; i < links; ++i) {
        clipboard += "https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=" +
                     std::to_string(30000000000 + i) + "\r\n";
    }
    desktop.setClipboard(std::move(clipboard));
    probe.reset();
    Clock::time_point start = Clock::now();
    window->paste();
    if (!goods::ui::waitForSignal(window.get(), &ClientWindow::pasteFinished, kPatienceMs))
        std::printf("the paste did not finish\n");
    report(("paste of " + std::to_string(window->links().size()) + " links").c_str(),
           milliseconds(Clock::now() - start), probe.longestMilliseconds());

    // Deleting the first row, which renumbers every row after it.
    auto* list = window->findChild<QTableView*>(QStringLiteral("linkList"));
    list->selectRow(0);
    QCoreApplication::processEvents();
    probe.reset();
    start = Clock::now();
    window->deleteSelectedLink();
    const double deleteTook = milliseconds(Clock::now() - start);
    // The probes queued meanwhile, and the repaint, come after.
    settle();
    report(("delete of the first of " + std::to_string(window->links().size() + 1) + " rows").c_str(), deleteTook,
           probe.longestMilliseconds());

    // A run over every row, stopped after a while: its first step touches every row, then each row
    // is a round of calls to the window.
    probe.reset();
    start = Clock::now();
    window->startRun();
    QEventLoop running;
    QTimer::singleShot(kRunMs, &running, &QEventLoop::quit);
    running.exec();
    window->stopRun();
    if (!goods::ui::waitForSignal(window.get(), &ClientWindow::runEnded, kPatienceMs))
        std::printf("the run did not end\n");
    std::size_t answered = 0;
    for (std::size_t row = 0; row < window->links().size(); ++row) {
        if (!window->links().cell(row, goods::linkclient::kStatusColumn).empty()) ++answered;
    }
    report(("run over " + std::to_string(window->links().size()) + " rows, stopped after " + std::to_string(answered) +
            " answers")
               .c_str(),
           milliseconds(Clock::now() - start), probe.longestMilliseconds());
    window->clearLinks();
    settle();

    // The records window with a large reply.
    std::string records = "[";
    for (long i = 0; i < recordCount; ++i) {
        if (i > 0) records += ',';
        records += "{\"id\":\"" + std::to_string(30000000000 + i) +
                   "\",\"type\":\"解析成功\",\"nuo\":0,\"times\":\"2026-12-13 10:00:00\",\"number\":\"ABC0123456789\"}";
    }
    records += "]";
    simulator.setRecordsReply(records);
    std::size_t shownRecords = 0;
    QObject::connect(window.get(), &ClientWindow::recordsWindowShown, window.get(), [&](QWidget* shown) {
        auto* recordsWindow = static_cast<goods::linkclient::RecordsWindow*>(shown);
        QTimer::singleShot(0, recordsWindow, [&, recordsWindow] {
            if (recordsWindow->isLoading()) {
                goods::ui::waitForSignal(recordsWindow, &goods::linkclient::RecordsWindow::loadingFinished,
                                         kPatienceMs);
            }
            shownRecords = recordsWindow->records().recordCount();
            recordsWindow->close();
        });
    });
    probe.reset();
    start = Clock::now();
    window->openRecords();
    report(("records window with " + std::to_string(shownRecords) + " rows").c_str(),
           milliseconds(Clock::now() - start), probe.longestMilliseconds());

    // An export of many items (no pause between files here: the window's pause is on the worker).
    std::vector<goods::sim::ExportItem> exportItems;
    for (long i = 0; i < items; ++i) {
        const std::string id = std::to_string(30000000000 + i);
        exportItems.push_back({id, goods::sim::sampleGoodsContent(id)});
    }
    simulator.setExportItems("ABC0123456789", std::move(exportItems));
    simulator.prepareExportReply("ABC0123456789");
    probe.reset();
    start = Clock::now();
    window->startExport("ABC0123456789");
    if (!goods::ui::waitForSignal(window.get(), &ClientWindow::exportFinished, kPatienceMs))
        std::printf("the export did not finish\n");
    std::size_t written = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work)) ++written;
    report(("export of " + std::to_string(written) + " files").c_str(), milliseconds(Clock::now() - start),
           probe.longestMilliseconds());

    // Closing while a run and an export hang on a server that never answers.
    simulator.setBehaviour({.delay = std::chrono::hours(1)});
    const std::size_t requestsBefore = simulator.requests().size();
    window->startRun();
    window->startExport("ABC0123456789");
    const Clock::time_point hangFrom = Clock::now();
    while (simulator.requests().size() < requestsBefore + 2 && Clock::now() - hangFrom < std::chrono::seconds(10)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    start = Clock::now();
    window->close();
    window.reset();
    std::printf("%-44s %10.1f ms\n", "close and destroy while two requests hang", milliseconds(Clock::now() - start));

    simulator.stop();
    fs::remove_all(work, error);
    return 0;
}
