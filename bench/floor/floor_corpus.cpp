// Writes the corpora that bench/compare-floor.sh runs the floor, the converter and jq on, as GBK
// sources without '\' second bytes (so RapidJSON and jq read the same bytes the converter does):
//   DIR/small   200 pdd格式2 files of 60 KB and one of 3.5 MB
//   DIR/mixed   2,000 files of about 5 KB, every layout in turn
//   DIR/large   one pdd格式2 file of 50 MB
//   DIR/peak    one pdd格式2 file of 40 MB: the converter's peak memory with its default --jobs
//   DIR/tiny    one small file: the program's own memory, below which nothing is the input's
//
//   floor_corpus DIR

#include "bench/goods_corpus.h"
#include "bench/layout_corpus.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Zero-padded numbers keep the name order the generation order.
std::string fileName(const char* stem, int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%04d.txt", stem, number);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: floor_corpus DIR\n";
        return 2;
    }
    const fs::path root(argv[1]);
    for (const char* set : {"small", "mixed", "large", "peak", "tiny"}) fs::create_directories(root / set);

    for (int i = 0; i < 200; ++i) {
        writeFile(root / "small" / fileName("goods", i),
                  goods::bench::generatePinduoduo2Source(60 * 1024, static_cast<std::uint32_t>(i + 1), false));
    }
    writeFile(root / "small" / fileName("goods", 200), goods::bench::generatePinduoduo2Source(3500 * 1024, 99991, false));

    for (int i = 0; i < 2000; ++i) {
        writeFile(root / "mixed" / fileName("layout", i),
                  goods::bench::generateLayoutSource(i % 10, 5 * 1024, static_cast<std::uint32_t>(i + 1), false));
    }

    writeFile(root / "large" / "goods-large.txt",
              goods::bench::generatePinduoduo2Source(50 * 1024 * 1024, 4242, false));
    writeFile(root / "peak" / "goods-peak.txt", goods::bench::generatePinduoduo2Source(40 * 1024 * 1024, 4343, false));
    writeFile(root / "tiny" / "goods-tiny.txt", goods::bench::generatePinduoduo2Source(4 * 1024, 7, false));
    return 0;
}
