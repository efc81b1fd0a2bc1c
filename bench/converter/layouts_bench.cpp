// Conversion throughput of every layout on generated sources (ten 300 KB files and one 3 MB file
// per layout), with the layout given and with automatic detection, in memory, against a bare
// RapidJSON parse + compact write of the same sources. Then the time per SKU of tb格式9 as its SKU
// count grows (flat when the reader is linear in its SKUs). Prints tables; asserts nothing.
//
//   layouts_bench [REPEATS=3] [LAYOUT]   (LAYOUT: one example number, 1..10, to run that layout alone)

#include "bench/bare_floor_work.h"
#include "bench/layout_corpus.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "converter/core/taobao_reader.h"
#include "json/json_doc.h"

#include <rapidjson/document.h>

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

Timing convertAll(const std::vector<std::string>& texts, int layoutIndex, int expectedLayout, int repeats,
                  goods::converter::ReaderWorkspace& workspace) {
    Timing timing;
    for (int r = 0; r < repeats; ++r) {
        int records = 0, detectedOwn = 0;
        // The converter owns the text it reads (and parses it in place), as it owns a file it
        // has read; the copies that give it one here are made before the clock starts.
        std::vector<std::string> owned = texts;
        const auto start = Clock::now();
        for (std::string& text : owned) {
            const RowConversion row = goods::converter::convertRow(std::move(text), layoutIndex, workspace);
            records += row.outcome == RowConversion::Outcome::Record;
            detectedOwn += row.layoutIndex == expectedLayout;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds < timing.seconds) timing = {seconds, records, detectedOwn};
    }
    return timing;
}

// The shortest of `repeats` timed runs of work over every text.
template <class Work>
double bestSeconds(const std::vector<std::string>& texts, int repeats, const Work& work) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        for (const std::string& text : texts) work(text);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// RapidJSON's own parse of a source into document. The sources carry no '\\' second bytes, so
// RapidJSON reads them as the converter does.
void bareParse(const std::string& text, rapidjson::Document& document) {
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    if (document.HasParseError()) std::fprintf(stderr, "bare parse failed\n");
}

// The floor: parse + compact write of one source, no layout logic.
double bareSeconds(const std::vector<std::string>& texts, int repeats) {
    return bestSeconds(texts, repeats, [](const std::string& text) {
        if (!goods::bench::parseAndWriteBare(text, [](std::string_view) {}))
            std::fprintf(stderr, "bare parse failed\n");
    });
}

// The parses alone, to tell the parse from the reading and writing: RapidJSON's bare parse and
// the converter's GBK document parse of the same sources.
double bareParseSeconds(const std::vector<std::string>& texts, int repeats) {
    return bestSeconds(texts, repeats, [](const std::string& text) {
        rapidjson::Document document;
        bareParse(text, document);
    });
}

double documentParseSeconds(const std::vector<std::string>& texts, int repeats) {
    goods::JsonDoc document;
    return bestSeconds(texts, repeats, [&](const std::string& text) {
        if (!document.parse(text, goods::JSON_ANSI_TEXT)) std::fprintf(stderr, "document parse failed\n");
    });
}

void printTaobaoSkuScaling(int repeats) {
    std::printf("\n%-11s %8s %12s %12s\n", "tb格式9", "SKUs", "ms", "us per SKU");
    const int sizes = 8;
    for (const int colours : {10, 40, 160, 640}) {
        const std::string text = goods::bench::generateTaobaoSource(colours, sizes, 5);
        double best = 1e300;
        for (int r = 0; r < repeats; ++r) {
            const auto start = Clock::now();
            const std::string skus = goods::converter::buildTaobaoSkus(text);
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
            if (skus.size() < 3) std::fprintf(stderr, "tb格式9 SKUs failed\n");
        }
        const int skuCount = colours * sizes;
        std::printf("%-11s %8d %12.2f %12.2f\n", "", skuCount, best * 1e3, best * 1e6 / skuCount);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int onlyLayout = argc > 2 ? std::atoi(argv[2]) : 0;
    std::printf("%-11s %8s %10s %10s %10s %8s %9s %9s %9s %11s %11s\n", "layout", "MB", "bare MB/s", "fixed MB/s",
                "auto MB/s", "auto/fix", "fix/bare", "records", "detected", "bare parse", "doc parse");
    for (const goods::converter::Layout& layout : goods::converter::layouts()) {
        if (layout.exampleNumber == 0 || (onlyLayout != 0 && layout.exampleNumber != onlyLayout)) continue;
        std::vector<std::string> texts;
        std::size_t bytes = 0;
        for (std::uint32_t i = 0; i < 10; ++i)
            texts.push_back(goods::bench::generateLayoutSource(layout.index, 300 * 1024, i + 1, false));
        texts.push_back(goods::bench::generateLayoutSource(layout.index, 3 * 1024 * 1024, 77, false));
        for (const std::string& text : texts) bytes += text.size();
        const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);

        // Rounds of every measure one after another, so that a slow spell of a shared machine
        // falls on all of them alike; the best round of each counts.
        double bare = 1e300, bareParse = 1e300, documentParse = 1e300;
        Timing fixed, automatic;
        goods::converter::ReaderWorkspace fixedWorkspace, automaticWorkspace;
        for (int r = 0; r < repeats; ++r) {
            bare = std::min(bare, bareSeconds(texts, 1));
            const Timing fixedRound = convertAll(texts, layout.index, layout.index, 1, fixedWorkspace);
            if (fixedRound.seconds < fixed.seconds) fixed = fixedRound;
            const Timing automaticRound =
                convertAll(texts, goods::converter::automaticLayoutIndex, layout.index, 1, automaticWorkspace);
            if (automaticRound.seconds < automatic.seconds) automatic = automaticRound;
            bareParse = std::min(bareParse, bareParseSeconds(texts, 1));
            documentParse = std::min(documentParse, documentParseSeconds(texts, 1));
        }
        std::printf("%-11.*s %8.1f %10.1f %10.1f %10.1f %8.3f %9.2f %6d/%-2zu %6d/%-2zu %11.1f %11.1f\n",
                    static_cast<int>(layout.dropDownText.size()), layout.dropDownText.data(), megabytes,
                    megabytes / bare, megabytes / fixed.seconds, megabytes / automatic.seconds,
                    automatic.seconds / fixed.seconds, bare / fixed.seconds, fixed.records, texts.size(),
                    automatic.detectedOwn, texts.size(), megabytes / bareParse, megabytes / documentParse);
    }
    std::printf(
        "\nauto/fix is the time with detection over the time with the layout given (target <= 1.10);\n"
        "fix/bare is the speed with the layout given over a bare RapidJSON parse + write (target >= 0.9).\n"
        "bare parse and doc parse (MB/s) are RapidJSON's parse alone and the converter's GBK document parse alone.\n"
        "ks格式5 sources are a shape no reader converts: they end with a status, not a record.\n");
    printTaobaoSkuScaling(repeats);
    return 0;
}
