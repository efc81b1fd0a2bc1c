// The export of a large batch against the local service simulator: files written per second and
// the peak memory of the client.
//
//   export_bench [ITEMS [ITEM_BYTES]]     defaults: 10000 items of about 8 KB each
//
// The simulator runs in a child process, so the client's peak memory (VmHWM) holds only what the
// client itself keeps. The target: at most three times the compressed reply plus one item above the
// memory the client had before the export. Linux only (fork, /proc).

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/goods_corpus.h"
#include "bench/linkclient/export_bench_support.h"
#include "linkclient/core/export_writer.h"
#include "linkclient/service/service_client.h"
#include "tools/service-sim/service_simulator.h"

namespace {

constexpr const char* kBatch = "BEN0000000001";
constexpr const char* kUser = "bench";

struct ServedBatch {
    int port = 0;
    std::size_t replyBytes = 0;
    std::size_t largestItem = 0;
};

// The child: builds the batch, serves it, and tells the parent its port, reply size and largest
// item; it stops when the parent closes the pipe.
[[noreturn]] void serve(int toParent, int fromParent, std::size_t items, std::size_t itemBytes,
                        const std::string& password) {
    std::vector<goods::sim::ExportItem> batch;
    batch.reserve(items);
    std::size_t largest = 0;
    for (std::size_t i = 0; i < items; ++i) {
        std::string content = goods::bench::generateGoodsJson(itemBytes, static_cast<std::uint32_t>(i + 1));
        largest = std::max(largest, content.size());
        batch.push_back({std::to_string(3000000000ULL + i), std::move(content)});
    }
    goods::sim::ServiceSimulator simulator;
    simulator.addAccount({kUser, password, 0});
    simulator.setExportItems(kBatch, std::move(batch));
    const std::size_t replyBytes = simulator.prepareExportReply(kBatch);
    const int port = simulator.start();
    const std::string message =
        std::to_string(port) + " " + std::to_string(replyBytes) + " " + std::to_string(largest) + "\n";
    if (write(toParent, message.data(), message.size()) != static_cast<ssize_t>(message.size())) std::_Exit(1);
    char ignored = 0;
    while (read(fromParent, &ignored, 1) > 0) {
    }
    simulator.stop();
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t items = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const std::size_t itemBytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 8 * 1024;
    std::random_device random;
    const std::string password = "pw" + std::to_string(random());

    goods::bench::ChildProcess simulatorProcess = goods::bench::startChild(
        [&](int toParent, int fromParent) { serve(toParent, fromParent, items, itemBytes, password); });
    if (simulatorProcess.pid < 0) return 1;

    ServedBatch served;
    if (std::sscanf(goods::bench::readLine(simulatorProcess.fromChild).c_str(), "%d %zu %zu", &served.port,
                    &served.replyBytes, &served.largestItem) != 3) {
        std::cerr << "export_bench: the simulator did not start\n";
        return 1;
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("linkclient_export_bench_" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    const goods::linkclient::ServiceClient client({"127.0.0.1", served.port}, kUser, password);
    goods::bench::QuietExportView view(folder);

    const long rssBefore = goods::bench::statusKilobytes("VmRSS");
    const long peakBefore = goods::bench::statusKilobytes("VmHWM");
    const auto start = std::chrono::steady_clock::now();
    const goods::linkclient::ExportOutcome outcome =
        goods::linkclient::exportWorker(client, kBatch, view, goods::linkclient::ExportSettings{std::chrono::milliseconds(0)});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peakAfter = goods::bench::statusKilobytes("VmHWM");

    goods::bench::endChild(simulatorProcess);
    std::error_code error;
    std::filesystem::remove_all(folder, error);

    const double replyMegabytes = static_cast<double>(served.replyBytes) / (1024.0 * 1024.0);
    const double growthMegabytes = static_cast<double>(peakAfter - rssBefore) / 1024.0;
    const double targetMegabytes =
        (3.0 * static_cast<double>(served.replyBytes) + static_cast<double>(served.largestItem)) / (1024.0 * 1024.0);
    std::printf("items written          %zu of %zu\n", outcome.filesWritten, outcome.itemCount);
    std::printf("compressed reply       %.1f MB\n", replyMegabytes);
    std::printf("largest item           %.1f KB\n", static_cast<double>(served.largestItem) / 1024.0);
    std::printf("export time            %.2f s\n", seconds);
    std::printf("files per second       %.0f\n", static_cast<double>(outcome.filesWritten) / seconds);
    std::printf("memory before export   %.1f MB (peak so far %.1f MB)\n", static_cast<double>(rssBefore) / 1024.0,
                static_cast<double>(peakBefore) / 1024.0);
    std::printf("peak memory            %.1f MB (%.1f MB above the start)\n", static_cast<double>(peakAfter) / 1024.0,
                growthMegabytes);
    std::printf("target                 %.1f MB above the start (3 x reply + one item): %s\n", targetMegabytes,
                growthMegabytes <= targetMegabytes ? "met" : "NOT met");
    return outcome.filesWritten == items ? 0 : 1;
}
