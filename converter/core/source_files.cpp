/*
 * Turns files on disk into the converter's local text and decides which file names count.
 * readSourceFile passes bytes to importedText only after a successful read. listImportFiles
 * filters with isImportFileName and returns bare names, so they must be joined to the folder again
 * before reading. No state is kept between calls.
 */
#include "converter/core/source_files.h"

#include "common/encoding.h"
#include "common/file_system.h"
#include "common/text.h"

#include <algorithm>
#include <system_error>

namespace goods::converter {

std::string importedText(std::string bytes) {
    // One detection, and for UTF-8 one walk that checks and converts (text that only looks like
    // UTF-8 is taken as GBK).
    if (std::optional<std::string> converted = unicodeTextToLocal(bytes, true)) return std::move(*converted);
    // GBK as it is: no copy, only cut at the first zero byte.
    if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

SourceRead readSourceFile(const std::filesystem::path& path) {
    FileRead read = readRegularFile(path, kLargestSourceBytes);
    switch (read.result) {
        case FileRead::Result::Read:
            return {SourceRead::Result::Read, importedText(std::move(read.bytes))};
        case FileRead::Result::TooLarge:
            return {SourceRead::Result::TooLarge, {}};
        default:
            return {SourceRead::Result::Unreadable, {}};
    }
}

bool isPlainFileName(const std::filesystem::path& name) {
    // For "a/b", filename() is "b", so the comparison fails; for "a/" it is empty.
    return !name.empty() && name == name.filename() && name != "." && name != "..";
}

bool isImportFileName(std::string_view name) {
    // Adding to i, not subtracting from size(), keeps names under four characters from wrapping
    // the unsigned bound.
    for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
        if (name[i] != '.') continue;
        const auto lower = [&](std::size_t k) { return lowerAscii(name[i + k]); };
        if (lower(1) == 't' && lower(2) == 'x' && lower(3) == 't') return true;
    }
    return false;
}

std::vector<std::filesystem::path> listImportFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path name = entry->path().filename();
        if (!isImportFileName(pathToUtf8(name))) continue;
        // Has its own error code, because a failure stored in error would end the loop; here it
        // skips one entry.
        std::error_code typeError;
        if (!entry->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    // Compares character codes, so "B.txt" sorts before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace goods::converter
