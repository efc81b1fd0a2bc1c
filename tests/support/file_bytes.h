// Whole files as byte strings, for writing a test's inputs and reading back what a program wrote.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace goods::test {

// The whole content of the file; "" when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

// Writes exactly these bytes to the file, replacing it. Throws std::runtime_error when the file
// cannot be written, so that a test never goes on without its input.
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace goods::test
