// The floor the converter is measured against: the same work shape without any layout logic. It
// reads each source file, parses it with RapidJSON, writes it back compact into the output folder
// under its own name and prints one line per file, so a run of it against a converter run on the
// same corpus shows what the converter costs above reading, parsing and writing.
//
//   bare_floor OUT_DIR PATH...     PATH: files, or folders (their *.txt files, in name order)

#include "bench/bare_floor_work.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputFiles(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (!fs::is_directory(path)) {
            files.push_back(path);
            continue;
        }
        std::vector<fs::path> listed;
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            if (entry.is_regular_file() && entry.path().extension() == ".txt") listed.push_back(entry.path());
        }
        std::sort(listed.begin(), listed.end());
        files.insert(files.end(), listed.begin(), listed.end());
    }
    return files;
}

bool copyCompact(const fs::path& input, const fs::path& output, std::string& bytes) {
    std::ifstream in(input, std::ios::binary | std::ios::ate);
    if (!in) return false;
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    bool written = false;
    goods::bench::parseAndWriteBare(bytes, [&](std::string_view compact) {
        std::FILE* file = std::fopen(output.c_str(), "wb");
        if (file == nullptr) return;
        written = std::fwrite(compact.data(), 1, compact.size(), file) == compact.size();
        written = std::fclose(file) == 0 && written;
    });
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bare_floor OUT_DIR PATH...\n";
        return 2;
    }
    const fs::path out(argv[1]);
    fs::create_directories(out);
    std::string bytes;
    int failed = 0;
    for (const fs::path& input : inputFiles(argc, argv)) {
        const bool copied = copyCompact(input, out / input.filename(), bytes);
        failed += copied ? 0 : 1;
        std::cout << input.filename().string() << '\t' << (copied ? "ok" : "failed") << '\n';
    }
    return failed == 0 ? 0 : 1;
}
