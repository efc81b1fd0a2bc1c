// Conversion throughput of every layout on generated sources (ten 300 KB files and one 3 MB file
// per layout), with the layout given and with automatic detection, in memory. Prints a table;
// asserts nothing.
//
//   layouts_bench [REPEATS=3]

#include "bench/layout_corpus.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using goods::converter::RowConversion;

namespace {

struct Timing {
    double seconds = 1e300;
    int records = 0;
    int detectedOwn = 0;
};

Timing convertAll(const std::vector<std::string>& texts, int layoutIndex, int expectedLayout, int repeats) {
    Timing timing;
    goods::converter::ReaderWorkspace workspace;
    for (int r = 0; r < repeats; ++r) {
        int records = 0, detectedOwn = 0;
        const auto start = Clock::now();
        for (const std::string& text : texts) {
            const RowConversion row = goods::converter::convertRow(text, layoutIndex, workspace);
            records += row.outcome == RowConversion::Outcome::Record;
            detectedOwn += row.layoutIndex == expectedLayout;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds < timing.seconds) timing = {seconds, records, detectedOwn};
    }
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("%-11s %8s %10s %10s %8s %9s %9s\n", "layout", "MB", "fixed MB/s", "auto MB/s", "auto/fix", "records",
                "detected");
    for (const goods::converter::Layout& layout : goods::converter::layouts()) {
        if (layout.exampleNumber == 0) continue;
        std::vector<std::string> texts;
        std::size_t bytes = 0;
        for (std::uint32_t i = 0; i < 10; ++i)
            texts.push_back(goods::bench::generateLayoutSource(layout.index, 300 * 1024, i + 1));
        texts.push_back(goods::bench::generateLayoutSource(layout.index, 3 * 1024 * 1024, 77));
        for (const std::string& text : texts) bytes += text.size();
        const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);

        const Timing fixed = convertAll(texts, layout.index, layout.index, repeats);
        const Timing automatic = convertAll(texts, goods::converter::automaticLayoutIndex, layout.index, repeats);
        std::printf("%-11.*s %8.1f %10.1f %10.1f %8.3f %6d/%-2zu %6d/%-2zu\n",
                    static_cast<int>(layout.dropDownText.size()), layout.dropDownText.data(), megabytes,
                    megabytes / fixed.seconds, megabytes / automatic.seconds, automatic.seconds / fixed.seconds,
                    fixed.records, texts.size(), automatic.detectedOwn, texts.size());
    }
    std::printf(
        "\nauto/fix is the time with detection over the time with the layout given (target <= 1.10).\n"
        "ks格式5 sources are a shape no reader converts: they end with a status, not a record.\n");
    return 0;
}
