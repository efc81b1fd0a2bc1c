// How the converter window holds up under load, on the offscreen platform: it imports 10,000
// small files and one 3.5 MB file (UTF-8, so it is decoded) and runs the conversion over them,
// and reports the longest time its event loop could not answer, and how long a stop takes to take
// effect during a run, between small rows and inside the large one. Prints figures; asserts nothing.
//
//   converter_ui_bench [FILES=10000]
//
// The event loop is probed from another thread: every 2 ms a probe is queued to the window thread,
// and the time from queueing to handling is how long a click would have waited.

#include "bench/event_loop_probe.h"
#include "bench/goods_corpus.h"
#include "common/encoding.h"
#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"
#include "common/ui/unattended.h"
#include "converter/core/conversion_run.h"
#include "converter/core/converter_texts.h"
#include "converter/ui/converter_window.h"
#include "converter/ui/file_list_model.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using goods::bench::EventLoopProbe;
using goods::converter::ConverterWindow;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// A run of this size may take minutes; only a hang waits this long.
constexpr int kPatienceMs = 600000;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct StopFigures {
    double untilStartEnabled = 0;  // ms from the click until "开始转换" is enabled
    double untilWorkerEnded = 0;   // ms from the click until the run's thread has ended
    int rowsChangedAfterStop = 0;
};

// Starts a run and stops it when stopWhen says so (asked as the run writes each cell, on the
// window thread), then waits for the run's thread to end.
template <class Condition>
StopFigures stopDuringRun(ConverterWindow& window, QPushButton& start, QPushButton& stop, EventLoopProbe& probe,
                          Condition stopWhen, int delayMs = 0) {
    goods::converter::FileListModel& list = window.fileList();
    StopFigures figures;
    std::vector<std::string> atStop;
    Clock::time_point clicked;
    bool stopped = false;
    const QMetaObject::Connection watch =
        QObject::connect(&window, &ConverterWindow::cellWritten, &window, [&](int row, int) {
            if (stopped || !stopWhen(row)) return;
            stopped = true;
            QTimer::singleShot(delayMs, &window, [&] {
                clicked = Clock::now();
                stop.click();
                figures.untilStartEnabled = start.isEnabled() ? milliseconds(Clock::now() - clicked) : -1;
                for (int r = 0; r < list.rowCount(); ++r) atStop.push_back(list.cell(r, 3));
                // The snapshot of 100,000 rows is the benchmark's own work, not the window's.
                probe.skipQueued();
            });
        });
    start.click();
    goods::ui::waitForSignal(&window, &ConverterWindow::runFinished, kPatienceMs);
    figures.untilWorkerEnded = milliseconds(Clock::now() - clicked);
    QObject::disconnect(watch);
    for (int row = 0; row < list.rowCount() && row < static_cast<int>(atStop.size()); ++row) {
        if (list.cell(row, 3) != atStop[static_cast<std::size_t>(row)]) ++figures.rowsChangedAfterStop;
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 10000;

    const fs::path work =
        fs::temp_directory_path() / ("converter-ui-bench-" + std::to_string(QCoreApplication::applicationPid()));
    const fs::path inputs = work / "inputs";
    fs::create_directories(inputs);
    std::printf("writing %d small files and one 3.5 MB file into %s ...\n", fileCount, inputs.string().c_str());
    std::vector<std::string> variants;
    for (std::uint32_t seed = 1; seed <= 50; ++seed)
        variants.push_back(goods::bench::generatePinduoduo2Source(8192, seed));
    std::size_t smallBytes = 0;
    for (int i = 0; i < fileCount; ++i) {
        const std::string& text = variants[static_cast<std::size_t>(i) % variants.size()];
        smallBytes += text.size();
        writeFile(inputs / ("goods-" + std::to_string(i) + ".txt"), text);
    }
    const std::string big = goods::localToUtf8(goods::bench::generatePinduoduo2Source(3500u * 1024u, 7));
    writeFile(inputs / "big.txt", big);
    std::printf("small files: %.1f KB each on average; large file: %.2f MB as UTF-8\n\n",
                static_cast<double>(smallBytes) / fileCount / 1024.0, static_cast<double>(big.size()) / 1048576.0);

    goods::ui::AnsweringDesktop desktop;
    int status = 0;
    {
        ConverterWindow window({work / "home", &desktop, {}});
        if (!std::getenv("BENCH_HIDDEN")) window.show();
        QCoreApplication::processEvents();
        auto& start = *window.findChild<QPushButton*>(QStringLiteral("startButton"));
        auto& stop = *window.findChild<QPushButton*>(QStringLiteral("stopButton"));
        window.findChild<QComboBox*>(QStringLiteral("layoutBox"))->setCurrentIndex(1);  // pdd格式2
        EventLoopProbe probe(window);

        // Import.
        window.findChild<QLineEdit*>(QStringLiteral("folderBox"))->setText(goods::ui::pathToQString(inputs));
        probe.reset();
        Clock::time_point began = Clock::now();
        window.findChild<QPushButton*>(QStringLiteral("importButton"))->click();
        if (!goods::ui::waitForSignal(&window, &ConverterWindow::importFinished, kPatienceMs)) status = 1;
        const double importMs = milliseconds(Clock::now() - began);
        const double importBlock = probe.longestMilliseconds();
        const int rows = window.fileList().rowCount();
        int bigRow = -1;
        for (int row = 0; row < rows; ++row) {
            if (window.fileList().cell(row, 1) == "big.txt") bigRow = row;
        }
        if (rows != fileCount + 1 || bigRow < 0 ||
            window.fileList().cell(bigRow, 2).size() != goods::utf8ToLocal(big).size()) {
            std::printf("import incomplete: %d rows\n", rows);
            status = 1;
        }

        // A whole run.
        probe.reset();
        began = Clock::now();
        start.click();
        if (!goods::ui::waitForSignal(&window, &ConverterWindow::runFinished, kPatienceMs)) status = 1;
        const double runMs = milliseconds(Clock::now() - began);
        const double runBlock = probe.longestMilliseconds();
        const QString summaryLine = window.findChild<QLabel*>(QStringLiteral("summaryLine"))->text();
        int converted = 0;
        for (int row = 0; row < rows; ++row)
            converted += goods::converter::isSavedStatus(window.fileList().cell(row, 3));

        // Stops: between small rows (a third of the way in), and while the large row converts.
        const std::string converting = goods::converter::converterTexts().converting;
        probe.reset();
        const StopFigures small = stopDuringRun(window, start, stop, probe, [&](int row) {
            return row == rows / 3 && window.fileList().cell(row, 3) == converting;
        });
        // A few milliseconds after the large row has begun, the run is inside its conversion.
        const StopFigures large = stopDuringRun(
            window, start, stop, probe,
            [&](int row) { return row == bigRow && window.fileList().cell(row, 3) == converting; }, 5);
        const double stopBlock = probe.longestMilliseconds();

        std::printf("%-54s %12s\n", "figure", "value");
        std::printf("%-54s %12d\n", "rows imported", rows);
        std::printf("%-54s %9.0f ms\n", "import, click to last row shown", importMs);
        std::printf("%-54s %9.1f ms\n", "import: longest event-loop block (target < 100)", importBlock);
        std::printf("%-54s %9.0f ms\n", "whole run over every row", runMs);
        std::printf("%-54s %9.0f /s\n", "rows converted per second", converted / (runMs / 1000.0));
        std::printf("%-54s %12d\n", "rows saved by the run", converted);
        std::printf("line under the list: %s\n", summaryLine.toUtf8().constData());
        std::printf("%-54s %9.1f ms\n", "run: longest event-loop block (target < 100)", runBlock);
        std::printf("%-54s %9.3f ms\n", "stop between rows: until start is enabled", small.untilStartEnabled);
        std::printf("%-54s %9.1f ms\n", "stop between rows: until the run's thread ended", small.untilWorkerEnded);
        std::printf("%-54s %9.3f ms\n", "stop in the 3.5 MB row: until start is enabled", large.untilStartEnabled);
        std::printf("%-54s %9.1f ms\n", "stop in the 3.5 MB row: until the run's thread ended", large.untilWorkerEnded);
        std::printf("%-54s %12d\n", "rows changed after a stop (must be 0)",
                    small.rowsChangedAfterStop + large.rowsChangedAfterStop);
        std::printf("%-54s %9.1f ms\n", "stops: longest event-loop block (target < 100)", stopBlock);
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return status;
}
