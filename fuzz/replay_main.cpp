// Runs a libFuzzer target over saved inputs without libFuzzer: every file in the folders named on
// the command line (their subfolders too), in name order, each as one input. The normal and the
// sanitizer builds run the seeds and the inputs that once failed this way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path folder = argv[i];
        if (!std::filesystem::is_directory(folder)) {
            std::cerr << "no such folder: " << folder << '\n';
            return 2;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            // Hidden files (".gitkeep" of an empty folder) are no inputs.
            if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof()) {
            std::cerr << "cannot read " << input << '\n';
            return 2;
        }
        // Printed first, so that a crash names the input it happened on.
        std::cout << input.string() << std::endl;
        // A copy of exactly the input's size, so that reading past its end is caught by the sanitizers.
        std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(copy.data(), copy.size());
    }
    std::cout << inputs.size() << " inputs passed\n";
    return 0;
}
