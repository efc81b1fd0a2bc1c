// Throughput and memory of the headless converter on a generated pdd格式2 corpus (many 50 KB
// files and one 3.5 MB file), against bare RapidJSON parse + compact write of the same bytes and
// against jq running an equivalent reshape, all in one run. Prints a table; asserts nothing.
//
//   converter_bench [FILES=200] [REPEATS=3]
//   converter_bench --corpus-only DIR    writes the corpus into DIR (for profiling) and stops

#include "bench/bare_floor_work.h"
#include "bench/goods_corpus.h"
#include "converter/core/row_conversion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct ProcessRun {
    double seconds = 0;
    double peakMegabytes = 0;
    int exitStatus = -1;
};

// Runs a command through the shell and measures its wall time and its peak resident memory. The
// peak is taken by /usr/bin/time: a child forked from this process would count this process's
// own memory (the corpus) as its peak.
ProcessRun runProcess(const std::string& command, const fs::path& work) {
    const fs::path peakFile = work / "peak.txt";
    const std::string timed = "/usr/bin/time -f %M -o " + peakFile.string() + " " + command;
    const auto start = Clock::now();
    const int status = std::system(timed.c_str());
    ProcessRun run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The last line holds the figure; a failing command gets a line about its exit status first.
    std::ifstream peak(peakFile);
    long kilobytes = 0;
    for (std::string line; std::getline(peak, line);) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) kilobytes = std::stol(line);
    }
    run.peakMegabytes = static_cast<double>(kilobytes) / 1024.0;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The reshape the converter's pdd格式2 reader does, for jq.
const char* jqReshape =
    "{store:{initDataObj:{goods:{mallID:.result.mall_id,goodsID:.result.goods_id,goodsName:.result.goods_name,"
    "goodsProperty:.result.property,topGallery:[.result.gallery[]|select(.type==1)],"
    "detailGallery:[.result.gallery[]|select(.type==2)],skus:[.result.sku_list[]|{skuId:.sku_id,"
    "thumbUrl:.thumb_url,quantity:.quantity,normalPrice:((.normal_price/100)|tostring),"
    "groupPrice:((.group_price/100)|tostring),specs:.specs,priceDisplay:.price_display}]}}}}";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--corpus-only") {
        fs::create_directories(argv[2]);
        for (int i = 0; i < 200; ++i) {
            writeFile(fs::path(argv[2]) / ("goods-" + std::to_string(i) + ".txt"),
                      goods::bench::generatePinduoduo2Source(50 * 1024, static_cast<std::uint32_t>(i + 1), false));
        }
        writeFile(fs::path(argv[2]) / "goods-200.txt", goods::bench::generatePinduoduo2Source(3500 * 1024, 99991, false));
        return 0;
    }
    const int fileCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path work = fs::temp_directory_path() / ("converter-bench-" + std::to_string(getpid()));
    const fs::path corpus = work / "corpus";
    fs::create_directories(corpus);

    // Without GBK second bytes of '\', so that RapidJSON alone reads the same bytes correctly.
    std::vector<std::string> texts;
    std::size_t totalBytes = 0;
    for (int i = 0; i < fileCount; ++i) {
        texts.push_back(goods::bench::generatePinduoduo2Source(50 * 1024, static_cast<std::uint32_t>(i + 1), false));
    }
    texts.push_back(goods::bench::generatePinduoduo2Source(3500 * 1024, 99991, false));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        writeFile(corpus / ("goods-" + std::to_string(i) + ".txt"), texts[i]);
        totalBytes += texts[i].size();
    }
    const fs::path large = corpus / ("goods-" + std::to_string(fileCount) + ".txt");
    const double megabytes = static_cast<double>(totalBytes) / (1024.0 * 1024.0);
    const double files = static_cast<double>(texts.size());
    std::cout << "corpus: " << texts.size() << " files, " << megabytes << " MB (largest "
              << static_cast<double>(fs::file_size(large)) / (1024.0 * 1024.0) << " MB)\n\n";

    // Bare engine: parse + compact write of every file's bytes, in memory, best of the repeats.
    double bareSeconds = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        for (const std::string& text : texts) {
            std::size_t written = 0;
            goods::bench::parseAndWriteBare(text, [&](std::string_view compact) { written = compact.size(); });
            if (written == 0) std::cerr << "bare parse failed\n";
        }
        bareSeconds = std::min(bareSeconds, std::chrono::duration<double>(Clock::now() - start).count());
    }

    // The conversion itself (read, build, wrap, write the record text) on the same bytes in
    // memory: the like-for-like comparison with the bare engine.
    double coreSeconds = 1e300;
    {
        goods::converter::ReaderWorkspace workspace;
        for (int r = 0; r < repeats; ++r) {
            const auto start = Clock::now();
            for (const std::string& text : texts) {
                const auto row = goods::converter::convertRow(text, 1, workspace);
                if (row.outcome != goods::converter::RowConversion::Outcome::Record) std::cerr << "conversion failed\n";
            }
            coreSeconds = std::min(coreSeconds, std::chrono::duration<double>(Clock::now() - start).count());
        }
    }

    const std::string converter = quoted(CONVERTER_EXECUTABLE);
    // Each run writes into a folder of its own, as a user's run does (a new dated folder).
    int runNumber = 0;
    const auto convert = [&](int jobs, const fs::path& inputs) {
        ProcessRun best;
        best.seconds = 1e300;
        for (int r = 0; r < repeats; ++r) {
            const fs::path out = work / ("out-" + std::to_string(++runNumber));
            const ProcessRun run = runProcess(converter + " convert --format 2 --jobs " + std::to_string(jobs) +
                                                  " --out " + quoted(out) + " " + quoted(inputs) + " >/dev/null 2>&1",
                                              work);
            if (run.seconds < best.seconds) best = run;
            std::error_code ignored;
            fs::remove_all(out, ignored);
        }
        return best;
    };
    const ProcessRun one = convert(1, corpus);
    const ProcessRun two = convert(2, corpus);

    // Memory: the largest file alone, and a tiny file for the program's own baseline.
    const fs::path tiny = work / "tiny.txt";
    writeFile(tiny, goods::bench::generatePinduoduo2Source(8192, 7, false));
    const ProcessRun largeAlone = convert(1, large);
    const ProcessRun tinyAlone = convert(1, tiny);

    ProcessRun jq;
    const bool haveJq = std::system("command -v jq >/dev/null 2>&1") == 0;
    if (haveJq) {
        jq = runProcess("sh -c \"jq -c '" + std::string(jqReshape) + "' " + corpus.string() + "/*.txt >/dev/null\"",
                        work);
    }

    const auto rate = [&](double seconds) { return megabytes / seconds; };
    std::printf("%-28s %10s %10s %12s %12s\n", "run", "seconds", "MB/s", "records/s", "peak RSS MB");
    std::printf("%-28s %10.3f %10.1f %12.0f %12s\n", "RapidJSON parse+write", bareSeconds, rate(bareSeconds),
                files / bareSeconds, "-");
    std::printf("%-28s %10.3f %10.1f %12.0f %12s\n", "conversion in memory", coreSeconds, rate(coreSeconds),
                files / coreSeconds, "-");
    std::printf("%-28s %10.3f %10.1f %12.0f %12.1f\n", "converter --jobs 1", one.seconds, rate(one.seconds),
                files / one.seconds, one.peakMegabytes);
    std::printf("%-28s %10.3f %10.1f %12.0f %12.1f\n", "converter --jobs 2", two.seconds, rate(two.seconds),
                files / two.seconds, two.peakMegabytes);
    if (haveJq) {
        std::printf("%-28s %10.3f %10.1f %12.0f %12.1f\n", "jq reshape (one process)", jq.seconds, rate(jq.seconds),
                    files / jq.seconds, jq.peakMegabytes);
    }
    const double largeMegabytes = static_cast<double>(fs::file_size(large)) / (1024.0 * 1024.0);
    std::printf("\nin memory / bare:       %.2f (the conversion against parse + write alone)\n",
                bareSeconds / coreSeconds);
    std::printf("--jobs 1 / bare:        %.2f (target >= 0.80; the program also reads and writes files)\n",
                bareSeconds / one.seconds);
    std::printf("--jobs 2 / --jobs 1:    %.2f (target >= 1.80; this machine has %ld cores)\n", one.seconds / two.seconds,
                static_cast<long>(sysconf(_SC_NPROCESSORS_ONLN)));
    if (haveJq) std::printf("jq / --jobs 1:          %.1f (target >= 10)\n", jq.seconds / one.seconds);
    std::printf("largest file alone:     peak %.1f MB = %.1f x the file; above a tiny file's %.1f MB: %.1f x (target <= 4)\n",
                largeAlone.peakMegabytes, largeAlone.peakMegabytes / largeMegabytes,
                tinyAlone.peakMegabytes,
                (largeAlone.peakMegabytes - tinyAlone.peakMegabytes) / largeMegabytes);
    if (one.exitStatus != 0 || two.exitStatus != 0) std::cout << "warning: a converter run reported failures\n";

    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
