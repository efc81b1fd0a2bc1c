#pragma once
// Reading source files and writing record files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace goods::converter {

// A source file's data text: UTF-8 and UTF-16 files converted to GBK (a byte-order mark dropped),
// anything else taken as GBK up to its first zero byte. Text that only looks like UTF-8 at its
// first non-ASCII characters but is not UTF-8 throughout is GBK: converting it would garble it.
std::string importedText(std::string bytes);

// Whether the name is one file name that stays inside a folder it is joined to: not empty, no
// separator, not "." or "..". A record is only ever written under such a name.
bool isPlainFileName(const std::filesystem::path& name);

// Whether a file name matches "*.txt*" (also "a.txt.bak"), letter case ignored as on Windows.
bool isImportFileName(std::string_view name);

// The names of the folder's regular files that match "*.txt*", in name order (the file system's
// own order differs between machines and file systems); empty when the folder cannot be read.
std::vector<std::filesystem::path> listImportFiles(const std::filesystem::path& folder);

}  // namespace goods::converter
