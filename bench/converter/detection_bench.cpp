// Layout detection on a hostile source, and the memory one hostile tb格式9 row takes. Prints
// tables; asserts nothing.
//
//   detection_bench [--memory-only] [--converter PATH]...
//
// --memory-only stops after the memory table (an older program may take minutes per source).
//
// 1. Detection in this process of {"0":0,"1":0,...} sources of 0.5, 1, 2 and 4 MB: milliseconds
//    and milliseconds per MB, so that linear growth shows as a flat last column.
// 2. For each converter program (#1 the one built beside this benchmark, then each --converter, for
//    example an older build to compare with): the peak resident memory of converting a 1.9 KB
//    tb格式9 row whose property path names one id forty times over, next to a row that names it
//    three times, and the wall time of `convert --format auto` on the sources of 1. Each program
//    runs as a child process; its peak is the child's own, read by wait4.

#include "converter/core/layout_detection.h"
#include "json/json_doc.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double megabyte = 1024.0 * 1024.0;

// {"0":0,"1":0,...} of at least the given size: every member named by digits, none holding a text,
// so the search for a goods id holding a page visits every member.
std::string digitKeySource(std::size_t bytes) {
    std::string text = "{";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        if (i > 0) text += ',';
        text += '"' + std::to_string(i) + "\":0";
    }
    text += '}';
    return text;
}

// The tb格式9 example's shape with one SKU whose path "9:1" names value id 1, given `values` times,
// each named "11": every naming rewrites the path again.
std::string repeatedValueSource(int values) {
    std::string list;
    for (int i = 0; i < values; ++i) list += std::string(i ? "," : "") + R"({"vid":"1","name":"11","image":""})";
    return R"({"api":"mtop.taobao.pcdetail.data.get","data":{"item":{"itemId":"683209114570","title":"bag",)"
           R"("images":["//img.alicdn.com/imgextra/i4/2208830/bag-main-1.jpg"]},)"
           R"("skuBase":{"skus":[{"propPath":"9:1","skuId":"5012330441021"}],)"
           R"("props":[{"pid":"9","name":"color","values":[)" +
           list +
           R"(]}]},"skuCore":{"sku2info":{"5012330441021":{"quantity":"200","price":{"priceText":"159.00"}}}}},)"
           R"("ret":["SUCCESS"],"desc":"<img src=\"https://img.alicdn.com/imgextra/i2/2208830/bag-desc-1.jpg\">"})";
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct ChildRun {
    double seconds = 0;
    double peakMegabytes = 0;
    int exitStatus = -1;
};

// Runs the program as a child with its output thrown away; the peak is the child's own.
ChildRun runChild(const std::vector<std::string>& arguments) {
    std::fflush(stdout);  // or the child writes this process's pending output again
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildRun run;
    if (child < 0) return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ChildRun convert(const std::string& program, const std::string& format, const fs::path& source, const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    return runChild({program, "convert", "--format", format, "--jobs", "1", "--out", out.string(), source.string()});
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> programs = {CONVERTER_EXECUTABLE};
    bool memoryOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--converter" && i + 1 < argc) {
            programs.push_back(fs::absolute(argv[++i]).string());
        } else if (argument == "--memory-only") {
            memoryOnly = true;
        } else {
            std::fprintf(stderr, "usage: detection_bench [--memory-only] [--converter PATH]...\n");
            return 2;
        }
    }
    const fs::path work = fs::temp_directory_path() / ("detection-bench-" + std::to_string(getpid()));
    fs::create_directories(work);

    // The memory first, while this process is small: a forked child starts out counting this
    // process's pages, and the peak wait4 reports includes them. `--version` shows that floor.
    const fs::path out = work / "out";
    const fs::path hostile = work / "repeated-40.txt";
    const fs::path ordinary = work / "repeated-3.txt";
    writeFile(hostile, repeatedValueSource(40));
    writeFile(ordinary, repeatedValueSource(3));
    std::printf("peak resident memory of one tb格式9 row, in a child process\n");
    std::printf("%-12s %-44s %10s %8s %5s\n", "program", "run", "peak MB", "seconds", "exit");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const std::string label = "#" + std::to_string(p + 1);
        const ChildRun floor = runChild({programs[p], "--version"});
        const ChildRun three = convert(programs[p], "9", ordinary, out);
        const ChildRun forty = convert(programs[p], "9", hostile, out);
        const auto row = [&](const std::string& what, const ChildRun& run) {
            std::printf("%-12s %-44s %10.1f %8.3f %5d\n", label.c_str(), what.c_str(), run.peakMegabytes, run.seconds,
                        run.exitStatus);
        };
        row("--version (the floor)", floor);
        row("row naming id 1 3 times (" + std::to_string(fs::file_size(ordinary)) + " bytes)", three);
        row("row naming id 1 40 times (" + std::to_string(fs::file_size(hostile)) + " bytes)", forty);
    }

    if (memoryOnly) {
        fs::remove_all(work);
        return 0;
    }

    const std::vector<double> sizes = {0.5, 1, 2, 4};
    std::printf("\ndetection of {\"0\":0,\"1\":0,...} in this process\n");
    std::printf("%8s %10s %12s %12s\n", "MB", "members", "detect ms", "ms per MB");
    std::vector<fs::path> sources;
    for (const double size : sizes) {
        const std::string text = digitKeySource(static_cast<std::size_t>(size * megabyte));
        sources.push_back(work / ("digits-" + std::to_string(sources.size()) + ".txt"));
        writeFile(sources.back(), text);
        goods::JsonDoc source;
        source.parse(text, goods::JSON_ANSI_TEXT);
        double best = 1e9;
        int layout = 0;
        for (int repeat = 0; repeat < 5; ++repeat) {
            const auto start = Clock::now();
            layout = goods::converter::detectLayout(source);
            best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const double megabytes = static_cast<double>(text.size()) / megabyte;
        std::printf("%8.2f %10u %12.2f %12.2f%s\n", megabytes, source.sizeAt(""), best, best / megabytes,
                    layout == -1 ? "" : "  (unexpected: a layout was found)");
    }

    std::printf("\nconvert --format auto of the same sources, one child process each\n");
    std::printf("%-12s %8s %12s %12s\n", "program", "MB", "seconds", "s per MB");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        for (const fs::path& source : sources) {
            const double megabytes = static_cast<double>(fs::file_size(source)) / megabyte;
            const ChildRun run = convert(programs[p], "auto", source, out);
            std::printf("%-12s %8.2f %12.3f %12.3f\n", ("#" + std::to_string(p + 1)).c_str(), megabytes, run.seconds,
                        run.seconds / megabytes);
        }
    }
    std::printf("\nprograms:\n");
    for (std::size_t p = 0; p < programs.size(); ++p) std::printf("  #%zu %s\n", p + 1, programs[p].c_str());
    fs::remove_all(work);
    return 0;
}
