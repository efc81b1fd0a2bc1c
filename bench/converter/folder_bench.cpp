// The work of converting a folder's files without the file system: every file is read once, then
// converted in memory (automatic detection, GBK records) round after round, beside the floor's
// own work on the same bytes (RapidJSON parse and compact write). What the converter spends above
// the floor here is its own; the rest of a real run is reading and writing files.
// Prints best and median microseconds per file; asserts nothing.
//
//   folder_bench FOLDER [ROUNDS=21]     FOLDER: its *.txt files

#include "bench/bare_floor_work.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "json/json_doc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::string> folderTexts(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> texts;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

struct Spread {
    double best = 0;
    double median = 0;
};

// prepare runs before each round's clock starts.
template <class Prepare, class Round>
Spread perFile(std::size_t files, int rounds, const Prepare& prepare, const Round& round) {
    std::vector<double> micros;
    for (int r = 0; r < rounds; ++r) {
        prepare();
        const auto start = Clock::now();
        round();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                         static_cast<double>(files));
    }
    std::sort(micros.begin(), micros.end());
    return {micros.front(), micros[micros.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: folder_bench FOLDER [ROUNDS=21]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    const std::vector<std::string> texts = folderTexts(argv[1]);
    if (texts.empty()) {
        std::fprintf(stderr, "folder_bench: no .txt files in %s\n", argv[1]);
        return 2;
    }
    goods::converter::ReaderWorkspace workspace;
    std::vector<std::string> owned;
    std::size_t records = 0;
    // The converter takes each text over, as it does a file it has read: the copies it takes are
    // made before the clock starts.
    const Spread converter = perFile(
        texts.size(), rounds, [&] { owned = texts; },
        [&] {
            records = 0;
            for (std::string& text : owned) {
                const auto row =
                    goods::converter::convertRow(std::move(text), goods::converter::automaticLayoutIndex, workspace);
                records += row.outcome == goods::converter::RowConversion::Outcome::Record;
            }
        });
    // The converter's read alone, as its readers start: the GBK text mode, in place.
    goods::JsonDoc source;
    const Spread parse = perFile(
        texts.size(), rounds, [&] { owned = texts; },
        [&] {
            for (std::string& text : owned) source.parseInPlace(std::move(text), goods::JSON_ANSI_TEXT);
        });
    std::size_t written = 0;
    const Spread floor = perFile(
        texts.size(), rounds, [] {},
        [&] {
            written = 0;
            for (const std::string& text : texts) {
                goods::bench::parseAndWriteBare(text, [&](std::string_view compact) { written += compact.size(); });
            }
        });
    std::printf("%zu files, %zu records, %d rounds; microseconds per file (best / median)\n", texts.size(), records,
                rounds);
    std::printf("converter in memory  %8.2f / %8.2f\n", converter.best, converter.median);
    std::printf("  of which the read  %8.2f / %8.2f\n", parse.best, parse.median);
    std::printf("floor in memory      %8.2f / %8.2f   (%zu bytes written)\n", floor.best, floor.median, written);
    std::printf("converter / floor    %8.2f / %8.2f\n", converter.best / floor.best, converter.median / floor.median);
    return 0;
}
