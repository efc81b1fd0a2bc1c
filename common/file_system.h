// Folder tests and creation for paths given as GBK program text, and whole files read and written.
//
// On Windows both '/' and '\\' separate path levels; elsewhere only '/' does, and a backslash is
// an ordinary file-name character.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace goods {

// The file-system path named by a GBK text. Every path the programs build passes through here.
std::filesystem::path pathFromLocal(std::string_view pathGbk);

// A path as GBK text, for showing it; characters GBK lacks become "?".
std::string pathToLocal(const std::filesystem::path& path);

// The path named by UTF-8 text (a command-line argument, an environment value). On Windows the
// text is widened as UTF-8, never read in the ANSI code page; elsewhere the bytes are kept. Empty
// when the text cannot be widened.
std::filesystem::path pathFromUtf8(std::string_view utf8);

// A path's text as UTF-8 for messages: on POSIX systems its bytes as they are.
std::string pathToUtf8(const std::filesystem::path& path);

// True only when the path names an existing directory.
bool directoryExists(std::string_view pathGbk);

// Creates the directory and every missing level above it. A path of fewer than 3 characters is
// left alone. Returns whether the directory exists afterwards.
bool createDirectoryPath(std::string_view pathGbk);

// Creates the folder and every missing level above it, whatever the length of its name (a folder
// the user names on a command line may well be "o1"). Returns whether it is a folder afterwards.
bool createFolders(const std::filesystem::path& folder);

// The whole file; nothing when it cannot be read or is no regular file (a FIFO or a device would
// block or never end).
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// A file read whole when it is a regular file of at most maximumBytes, and otherwise why not. The
// type and the size are asked of the open file before a byte is read (a FIFO is opened without
// waiting for a writer), so a device, a FIFO or a huge file costs neither memory nor time.
struct FileRead {
    enum class Result {
        Read,           // bytes holds the whole file
        Missing,        // nothing by that name
        NoRegularFile,  // a folder, a device, a FIFO, a socket
        TooLarge,       // a regular file longer than maximumBytes
        Unreadable,     // there, but it cannot be opened or read (no permission, an error)
    };
    Result result = Result::Unreadable;
    std::string bytes{};
    std::uintmax_t size = 0;  // the file's size when it is a regular file
};
// Only running out of memory for the bytes throws (std::bad_alloc), as for any string.
FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maximumBytes);

// Writes bytes to path so that nobody ever sees half a file (a record, the settings, an export):
// a new name is given to a file without a name once it is written whole (where the system has
// such files), an existing file is replaced through a temporary file in the same folder and a
// rename. False (and nothing left
// behind) on failure. The temporary file is created exclusively under temporaryFileName, so
// writers in other threads and processes never share one.
bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// A folder held open while many files are written into it (a run's records): each file is made
// and named relative to the open folder, so the folder's path is not walked twice per file.
// Where the system has no such handles (Windows), or the folder cannot be opened, files go by
// path. A folder moved while it is held keeps getting its files.
class OpenFolder {
public:
    explicit OpenFolder(std::filesystem::path folder);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // writeFileReplacing(path() / name, bytes), the file made in the open folder where it can be.
    bool writeFileReplacing(const std::filesystem::path& name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
};

// The same for bytes written piece by piece, too many to hold at once (a large record as it is
// made): they go into the same kind of file, which commit gives path's name once it is whole.
// Nothing is made before the first bytes come. Destroyed without a commit (a conversion that
// fails midway) or after a failed write, it leaves nothing behind.
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False once a write has failed (or the file could not be made); later bytes are dropped.
    bool write(std::string_view bytes);
    // Gives the file its name (an empty file when nothing was written); false, and nothing left
    // behind, when any step failed. Nothing can be written after it.
    bool commit();

private:
    struct Open;
    std::filesystem::path path_;
    std::unique_ptr<Open> open_;  // the file being written, once the first bytes came
    bool failed_ = false;
};

// ".~rec-<process>-<serial>.tmp": short, so that a record name of up to 255 bytes can still be
// written, and never an import name, so that one left by a killed run is never converted.
std::string temporaryFileName(unsigned long long processId, unsigned long long serial);

}  // namespace goods
