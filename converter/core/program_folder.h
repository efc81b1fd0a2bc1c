#pragma once
// Where the converter keeps its example files and its result folder.

#include <filesystem>
#include <optional>

namespace goods::converter {

// The folder given (--home), else $CONVERTER_HOME, else the executable's folder when it is
// writable (a portable copy), else the user's application-data folder.
std::filesystem::path programFolder(const std::optional<std::filesystem::path>& given = std::nullopt);

// The folder holding the running executable; empty when it cannot be found.
std::filesystem::path executableFolder();

}  // namespace goods::converter
