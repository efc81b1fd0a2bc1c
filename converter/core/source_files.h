#pragma once
// Reading source files and writing record files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace goods::converter {

// The whole file; nothing when it cannot be read or is no regular file (a FIFO or a device would
// block or never end).
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Writes bytes to path so that nobody ever sees half a record: a new name is given to a file
// without a name once it is written whole (where the system has such files), an existing file is
// replaced through a temporary file in the same folder and a rename. False (and nothing left
// behind) on failure. The temporary file is created exclusively under temporaryFileName, so
// writers in other threads and processes never share one.
bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// ".~rec-<process>-<serial>.tmp": short, so that a record name of up to 255 bytes can still be
// written, and never an import name, so that one left by a killed run is never converted.
std::string temporaryFileName(unsigned long long processId, unsigned long long serial);

// A source file's data text: UTF-8 and UTF-16 files converted to GBK (a byte-order mark dropped),
// anything else taken as GBK up to its first zero byte. Text that only looks like UTF-8 at its
// first non-ASCII characters but is not UTF-8 throughout is GBK: converting it would garble it.
std::string importedText(std::string bytes);

// Whether the name is one file name that stays inside a folder it is joined to: not empty, no
// separator, not "." or "..". A record is only ever written under such a name.
bool isPlainFileName(const std::filesystem::path& name);

// Whether a file name matches "*.txt*" (also "a.txt.bak"), letter case ignored as on Windows.
bool isImportFileName(std::string_view name);

// The names of the folder's regular files that match "*.txt*", in the order the file system lists
// them; empty when the folder cannot be read.
std::vector<std::filesystem::path> listImportFiles(const std::filesystem::path& folder);

}  // namespace goods::converter
