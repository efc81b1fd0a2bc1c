#pragma once
// Reading source files and writing record files.

#include <cstdint>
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

// The largest source file the converter takes. A larger file is refused before a byte of it is
// read: reading it whole would cost its size in memory (and a sparse file of gigabytes takes as
// long to read as a full one) only for the row to fail.
inline constexpr std::uintmax_t kLargestSourceBytes = std::uintmax_t{1} << 30;

// A source file as the command and the window's import read it.
struct SourceRead {
    enum class Result {
        Read,        // text holds its data text (importedText)
        Unreadable,  // missing, no regular file, or it cannot be read
        TooLarge,    // longer than kLargestSourceBytes; not read
    };
    Result result = Result::Unreadable;
    std::string text{};
};
// Running out of memory for a file within the bound throws std::bad_alloc, as any string does.
SourceRead readSourceFile(const std::filesystem::path& path);

// Whether the name is one file name that stays inside a folder it is joined to: not empty, no
// separator, not "." or "..". A record is only ever written under such a name.
bool isPlainFileName(const std::filesystem::path& name);

// Whether a file name matches "*.txt*" (also "a.txt.bak"), letter case ignored as on Windows.
bool isImportFileName(std::string_view name);

// The names of the folder's regular files that match "*.txt*", in name order (the file system's
// own order differs between machines and file systems); empty when the folder cannot be read.
std::vector<std::filesystem::path> listImportFiles(const std::filesystem::path& folder);

}  // namespace goods::converter
