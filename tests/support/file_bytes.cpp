/*
 * Reads and writes whole files in binary mode, so bytes pass untranslated both ways.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace goods::test {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failure that shows only then is seen by the
    // test below.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace goods::test
