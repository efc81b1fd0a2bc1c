// Where an export puts its files: the folder on disk, or anything else that keeps files by name (a
// fuzz run keeps them in memory, so that it spends its time on the replies, not on the disk).
#pragma once

#include <filesystem>
#include <string_view>

namespace goods::linkclient {

class ExportFileSink {
public:
    virtual ~ExportFileSink() = default;
    // Puts the bytes under the file's name whole, replacing a file of that name only once all of
    // them are in place. False when they could not be: then the name holds what it held before
    // (or nothing), and nothing else is left behind.
    virtual bool writeFile(const std::filesystem::path& file, std::string_view bytes) = 0;
    // True when the name holds a file already.
    virtual bool holdsFile(const std::filesystem::path& file) = 0;
};

// The files of the folders on disk. Each is written under a temporary name in its own folder
// (".~rec-<process>-<serial>.tmp", which no export name matches: those end in ".txt") and renamed
// over its final name once complete (common/file_system: writeFileReplacing), so a full disk, a
// failed write or a killed process never leaves a file cut short under an export's name.
ExportFileSink& folderFileSink();

}  // namespace goods::linkclient
