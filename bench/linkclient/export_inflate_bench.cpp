// The peak memory of an export whose small reply inflates to nearly the whole reply budget: a
// hostile service can send a few megabytes of gzip that decompress to a gigabyte.
//
//   export_inflate_bench [MEGABYTES]     default: 1024 less 16, just under the 1 GiB budget
//
// Each shape of reply is made (gzip written as it is generated, so the inflated text never exists
// here) and served by a child process, and exported by another child with the client's default
// budget, so that each peak (VmHWM, above the child's memory before the export) is the export's
// own. "inflated" is all the reply decompresses to: its text, and its items' files where those are
// large. The target: a peak of at most 1.5 times that plus 64 MB. Linux only (fork, /proc).

#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/linkclient/export_bench_support.h"
#include "common/base64.h"
#include "common/compression.h"
#include "linkclient/core/export_writer.h"
#include "linkclient/service/service_client.h"

namespace {

constexpr const char* kBatch = "BEN0000000001";
constexpr double kTargetRatio = 1.5;
constexpr double kTargetConstantMegabytes = 64;

// gzip made piece by piece: what is written goes through deflate at once and is not kept.
class GzipWriter {
public:
    GzipWriter() { deflateInit2(&stream_, 6, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY); }
    ~GzipWriter() { deflateEnd(&stream_); }
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;

    void write(std::string_view text) {
        inflated_ += text.size();
        run(text, Z_NO_FLUSH);
    }
    // What the reply's items decompress to on top of the reply itself.
    void addInflated(std::size_t bytes) { inflated_ += bytes; }
    // The same byte, count times, without a buffer of that size.
    void repeat(char byte, std::size_t count) {
        const std::string block(std::size_t{1} << 20, byte);
        for (; count >= block.size(); count -= block.size()) write(block);
        write(std::string_view(block).substr(0, count));
    }
    std::string finish() {
        run({}, Z_FINISH);
        return std::move(compressed_);
    }
    std::size_t inflated() const { return inflated_; }

private:
    void run(std::string_view input, int flush) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream_.avail_in = static_cast<uInt>(input.size());
        char chunk[64 * 1024];
        do {
            stream_.next_out = reinterpret_cast<Bytef*>(chunk);
            stream_.avail_out = sizeof chunk;
            deflate(&stream_, flush);
            compressed_.append(chunk, sizeof chunk - stream_.avail_out);
        } while (stream_.avail_out == 0 || (flush == Z_FINISH && stream_.avail_in > 0));
    }

    z_stream stream_{};
    std::string compressed_;
    std::size_t inflated_ = 0;
};

// An item's "data" text of about textBytes: Base64 of a small gzip member and then zero bytes,
// which the item's decompression ignores (bytes after the last member that start no other one).
// So the whole text must be decoded, yet the item's file is small.
void writeItemData(GzipWriter& out, std::size_t textBytes) {
    std::string member = goods::gzipCompress(R"({"goods":"bench item"})");
    member.resize((member.size() + 2) / 3 * 3, '\0');  // whole groups: more zeros continue the text as "AAAA"
    const std::string head = goods::base64Encode(member);
    out.write(head);
    const std::size_t rest = textBytes > head.size() ? textBytes - head.size() : 0;
    out.repeat('A', rest / 4 * 4);
}

struct Shape {
    const char* name;
    const char* what;
    std::function<void(GzipWriter&, std::size_t)> write;  // the reply of about that many bytes
};

const Shape kShapes[] = {
    {"one long item", "one item whose data text is the whole reply",
     [](GzipWriter& out, std::size_t bytes) {
         out.write(R"({"code":"200","data":[{"id":"1","data":")");
         writeItemData(out, bytes);
         out.write(R"("}]})");
     }},
    {"long message", "a \"msg\" text of the whole reply beside one small item",
     [](GzipWriter& out, std::size_t bytes) {
         out.write(R"({"code":"200","msg":")");
         out.repeat('x', bytes);
         out.write(R"(","data":[{"id":"1","data":")");
         writeItemData(out, 64);
         out.write(R"("}]})");
     }},
    {"padding", "one small item, then blanks up to the whole reply",
     [](GzipWriter& out, std::size_t bytes) {
         out.write(R"({"code":"200","data":[{"id":"1","data":")");
         writeItemData(out, 64);
         out.write(R"("}])");
         out.repeat(' ', bytes);
         out.write("}");
     }},
    {"one large file", "a small reply whose one item decompresses to the whole budget",
     [](GzipWriter& out, std::size_t bytes) {
         GzipWriter item;
         item.repeat('\0', bytes);
         out.addInflated(item.inflated());
         out.write(R"({"code":"200","data":[{"id":"1","data":")");
         out.write(goods::base64Encode(item.finish()));
         out.write(R"("}]})");
     }},
    {"20,000 items", "20,000 items whose data texts share the whole reply",
     [](GzipWriter& out, std::size_t bytes) {
         constexpr std::size_t kItems = 20000;
         out.write(R"({"code":"200","data":[)");
         for (std::size_t i = 0; i < kItems; ++i) {
             out.write(std::string(i == 0 ? "" : ",") + R"({"id":")" + std::to_string(3000000000ULL + i) +
                       R"(","data":")");
             writeItemData(out, bytes / kItems);
             out.write(R"("})");
         }
         out.write("]}");
     }},
};

struct Served {
    int port = 0;
    std::size_t compressedBytes = 0;
    std::size_t inflatedBytes = 0;
};

// The child that makes the reply and serves it until the parent closes the pipe.
[[noreturn]] void serve(const Shape& shape, std::size_t bytes, int toParent, int fromParent) {
    GzipWriter out;
    shape.write(out, bytes);
    const std::size_t inflated = out.inflated();
    const std::string body = out.finish();
    httplib::Server server;
    server.Get("/", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    const std::string message =
        std::to_string(port) + " " + std::to_string(body.size()) + " " + std::to_string(inflated) + "\n";
    if (write(toParent, message.data(), message.size()) != static_cast<ssize_t>(message.size())) std::_Exit(1);
    char ignored = 0;
    while (read(fromParent, &ignored, 1) > 0) {
    }
    server.stop();
    thread.join();
    std::_Exit(0);
}

struct Measured {
    long growthKilobytes = -1;
    double seconds = 0;
    std::size_t files = 0;
    int result = -1;
};

// The child that exports and tells its peak above its start.
[[noreturn]] void exportOnce(int port, int toParent) {
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("linkclient_inflate_bench_" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    const goods::linkclient::ServiceClient client({"127.0.0.1", port}, "bench", "bench");
    goods::bench::QuietExportView view(folder);
    const long before = goods::bench::statusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const goods::linkclient::ExportOutcome outcome = goods::linkclient::exportWorker(
        client, kBatch, view, goods::linkclient::ExportSettings{std::chrono::milliseconds(0)});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = goods::bench::statusKilobytes("VmHWM");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    const std::string message = std::to_string(peak - before) + " " + std::to_string(seconds) + " " +
                                std::to_string(outcome.filesWritten) + " " +
                                std::to_string(static_cast<int>(outcome.result)) + "\n";
    if (write(toParent, message.data(), message.size()) != static_cast<ssize_t>(message.size())) std::_Exit(1);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024 - 16;
    const std::size_t bytes = megabytes << 20;
    std::printf("%-14s %12s %12s %8s %7s %12s %8s %8s\n", "shape", "reply MB", "inflated MB", "files", "result",
                "peak+ MB", "x infl.", "seconds");
    bool allMet = true;
    for (const Shape& shape : kShapes) {
        goods::bench::ChildProcess server =
            goods::bench::startChild([&](int toParent, int fromParent) { serve(shape, bytes, toParent, fromParent); });
        if (server.pid < 0) return 1;
        Served served;
        if (std::sscanf(goods::bench::readLine(server.fromChild).c_str(), "%d %zu %zu", &served.port,
                        &served.compressedBytes, &served.inflatedBytes) != 3) {
            std::fprintf(stderr, "export_inflate_bench: the server did not start\n");
            return 1;
        }

        goods::bench::ChildProcess exporter =
            goods::bench::startChild([&](int toParent, int) { exportOnce(served.port, toParent); });
        if (exporter.pid < 0) return 1;
        Measured measured;
        std::sscanf(goods::bench::readLine(exporter.fromChild).c_str(), "%ld %lf %zu %d", &measured.growthKilobytes,
                    &measured.seconds, &measured.files, &measured.result);
        goods::bench::endChild(exporter);
        goods::bench::endChild(server);

        const double inflatedMegabytes = static_cast<double>(served.inflatedBytes) / (1024.0 * 1024.0);
        const double growthMegabytes = static_cast<double>(measured.growthKilobytes) / 1024.0;
        const bool met = measured.growthKilobytes >= 0 &&
                         growthMegabytes <= kTargetRatio * inflatedMegabytes + kTargetConstantMegabytes;
        allMet = allMet && met;
        std::printf("%-14s %12.2f %12.1f %8zu %7d %12.1f %8.2f %8.2f %s\n", shape.name,
                    static_cast<double>(served.compressedBytes) / (1024.0 * 1024.0), inflatedMegabytes, measured.files,
                    measured.result, growthMegabytes, growthMegabytes / inflatedMegabytes, measured.seconds,
                    met ? "met" : "NOT met");
        std::fflush(stdout);
    }
    std::printf("\nresult: 2 = written, 4 = past the budget. target: peak+ <= %.1f x inflated + %.0f MB\n",
                kTargetRatio, kTargetConstantMegabytes);
    for (const Shape& shape : kShapes) std::printf("  %-14s %s\n", shape.name, shape.what);
    return allMet ? 0 : 1;
}
