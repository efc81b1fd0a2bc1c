#include "common/file_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>

#include "common/encoding.h"
#include "common/gbk.h"

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace goods {
namespace {

// Characters, not bytes: a double-byte character counts once.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += gbk::characterLength(text, i)) {
        ++count;
    }
    return count;
}

}  // namespace

std::filesystem::path pathFromLocal(std::string_view pathGbk) {
    // A char8_t string is read as UTF-8 on every platform (and widened on Windows).
    const std::string utf8 = localToUtf8(pathGbk);
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (...) {  // a failed widening; callers only ever see an empty path
        return {};
    }
}

std::string pathToLocal(const std::filesystem::path& path) {
    try {
        const std::u8string utf8 = path.u8string();
        return utf8ToLocal(std::string(utf8.begin(), utf8.end()));
    } catch (...) {  // a native name that is not valid Unicode
        return {};
    }
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (...) {  // a failed widening; callers only ever see an empty path
        return {};
    }
}

std::string pathToUtf8(const std::filesystem::path& path) {
    try {
        const std::u8string utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    } catch (...) {  // a native name that is not valid Unicode
        return {};
    }
}

bool directoryExists(std::string_view pathGbk) {
    const std::filesystem::path path = pathFromLocal(pathGbk);
    if (path.empty()) return false;
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool createDirectoryPath(std::string_view pathGbk) {
    if (characterCount(pathGbk) >= 3) {
        const std::filesystem::path path = pathFromLocal(pathGbk);
        std::error_code error;
        // Failures (a level that is a file, no permission) show in the result below.
        if (!path.empty()) std::filesystem::create_directories(path, error);
    }
    return directoryExists(pathGbk);
}

bool createFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    // Failures (a level that is a file, no permission) show in the test below.
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

#ifdef _WIN32
FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maximumBytes) {
    FileRead read;
    std::error_code typeError;
    const std::filesystem::file_status status = std::filesystem::status(path, typeError);
    if (status.type() == std::filesystem::file_type::not_found) {
        read.result = FileRead::Result::Missing;
        return read;
    }
    if (typeError) return read;
    if (!std::filesystem::is_regular_file(status)) {
        read.result = FileRead::Result::NoRegularFile;
        return read;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return read;
    const std::streamoff size = in.tellg();
    if (size < 0) return read;
    read.size = static_cast<std::uintmax_t>(size);
    if (read.size > maximumBytes) {
        read.result = FileRead::Result::TooLarge;
        return read;
    }
    read.bytes.assign(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(read.bytes.data(), size)) {
        read.bytes.clear();
        return read;
    }
    read.result = FileRead::Result::Read;
    return read;
}
#else
namespace {

// Closes a file descriptor when it goes out of scope.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

// One open and one status query per file: the type is asked of the open file, so a name swapped
// between a check and the open cannot slip a FIFO in, and reading starts at the start (no seeks).
// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused as no regular file.
FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maximumBytes) {
    FileRead read;
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            read.result = FileRead::Result::Missing;
        } else if (errno == ENXIO) {
            // A FIFO without a reader opens for writing only; a socket never opens.
            read.result = FileRead::Result::NoRegularFile;
        }
        return read;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return read;
    if (!S_ISREG(status.st_mode)) {
        read.result = FileRead::Result::NoRegularFile;
        return read;
    }
    read.size = static_cast<std::uintmax_t>(status.st_size);
    if (read.size > maximumBytes) {
        read.result = FileRead::Result::TooLarge;
        return read;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // Grown by doubling, written by read(): a buffer resized to the whole size at once would be
    // zero-filled first, touching every fresh page twice.
    read.bytes.reserve(size);
    std::size_t done = 0;
    char chunk[64 * 1024];
    while (done < size) {
        const ssize_t got = ::read(file.get(), chunk, std::min(sizeof chunk, size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {  // shorter than it said: the stream version failed too
            read.bytes.clear();
            return read;
        }
        read.bytes.append(chunk, static_cast<std::size_t>(got));
        done += static_cast<std::size_t>(got);
    }
    read.result = FileRead::Result::Read;
    return read;
}
#endif

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    FileRead read = readRegularFile(path, std::numeric_limits<std::uintmax_t>::max());
    if (read.result != FileRead::Result::Read) return std::nullopt;
    return std::move(read.bytes);
}

std::string temporaryFileName(unsigned long long processId, unsigned long long serial) {
    return ".~rec-" + std::to_string(processId) + "-" + std::to_string(serial) + ".tmp";
}

namespace {

// Asked once: the system call per record file showed in runs over many small files.
unsigned long long currentProcessId() {
#ifdef _WIN32
    static const auto id = static_cast<unsigned long long>(_getpid());
#else
    static const auto id = static_cast<unsigned long long>(getpid());
#endif
    return id;
}

#ifdef _WIN32
// Creates a new file for writing; nothing when the name is taken (or cannot be created).
std::FILE* createNewFile(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"wbx"); }

bool writeNewFile(std::FILE* file, std::string_view bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
#else
// The folder a file of path is made in ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A descriptor written directly: the bytes are all there, so a stream's buffer (and the status
// query that sizes it) would only add work.
struct NewFile {
    int descriptor = -1;
};

NewFile createNewFile(const std::filesystem::path& path) {
    return {::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
}

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

bool writeNewFile(NewFile file, std::string_view bytes) {
    const bool written = writeAll(file.descriptor, bytes);
    return ::close(file.descriptor) == 0 && written;
}

enum class NamelessWrite { Written, NameTaken, Unavailable };

#if defined(O_TMPFILE)
// Gives the nameless file open at descriptor the name path; errno tells why not. By the descriptor
// itself first: Linux lets any user link a file they opened so since 6.10, and it spares the walk
// of a /proc path per record. Older systems refuse it without a privilege (ENOENT, which a missing
// folder also gives): then the descriptor's /proc name serves, and once it has served where the
// descriptor was refused, it alone is used.
// The name is taken relative to the open folder at folder (AT_FDCWD: as a path stands).
bool linkNamelessAt(int descriptor, int folder, const char* name) {
    static std::atomic<bool> descriptorRefused{false};
    const bool tryDescriptor = !descriptorRefused.load(std::memory_order_relaxed);
    if (tryDescriptor) {
        if (::linkat(descriptor, "", folder, name, AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT) return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) != 0) return false;
    if (tryDescriptor) descriptorRefused.store(true, std::memory_order_relaxed);
    return true;
}

bool linkNameless(int descriptor, const std::filesystem::path& path) {
    return linkNamelessAt(descriptor, AT_FDCWD, path.c_str());
}
#endif

// A record for a name nobody holds yet: written into a file without a name in the folder, which
// then gets the record's name in one step, whole. One change of the folder instead of three (a
// temporary name made, renamed, and the record's name taken), which showed in runs over thousands
// of small files into one folder. NameTaken when the record replaces a file, Unavailable where the
// system or the file system offers no such files (or the write fails): the caller then goes the
// way of a named temporary file.
// folder: an open folder that folderName and name are taken relative to (AT_FDCWD: as they stand);
// the nameless file is made in folderName and takes the name name.
NamelessWrite writeNamelessAt(int folder, const char* folderName, const char* name, std::string_view bytes) {
#if defined(O_TMPFILE)
    const OpenFile file(::openat(folder, folderName, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0 || !writeAll(file.get(), bytes)) return NamelessWrite::Unavailable;
    if (linkNamelessAt(file.get(), folder, name)) return NamelessWrite::Written;
    return errno == EEXIST ? NamelessWrite::NameTaken : NamelessWrite::Unavailable;
#else
    (void)folder;
    (void)folderName;
    (void)name;
    (void)bytes;
    return NamelessWrite::Unavailable;
#endif
}

NamelessWrite writeNameless(const std::filesystem::path& path, std::string_view bytes) {
    return writeNamelessAt(AT_FDCWD, folderOf(path).c_str(), path.c_str(), bytes);
}
#endif

#ifdef _WIN32
using TemporaryFile = std::FILE*;
bool isCreated(std::FILE* file) { return file != nullptr; }
#else
using TemporaryFile = NewFile;
bool isCreated(NewFile file) { return file.descriptor >= 0; }
#endif

// The serial of the next temporary name this process makes.
unsigned long long nextTemporarySerial() {
    static std::atomic<unsigned long long> serial{0};
    return serial.fetch_add(1);
}

// A new file under a temporary name in path's folder; false (and nothing made) when none can be.
bool createTemporaryBeside(const std::filesystem::path& path, TemporaryFile& file, std::filesystem::path& temporary) {
    // A name can be taken by a file a killed process with a reused id left behind: take the next.
    constexpr int attempts = 100;
    for (int attempt = 0; !isCreated(file) && attempt < attempts; ++attempt) {
        temporary = path.parent_path() / temporaryFileName(currentProcessId(), nextTemporarySerial());
        file = createNewFile(temporary);
        if (!isCreated(file) && errno != EEXIST) return false;
    }
    return isCreated(file);
}

// The written temporary file takes path's name (replacing a file there); false (and the temporary
// file gone) when it cannot.
bool renameReplacing(const std::filesystem::path& temporary, const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
#ifdef _WIN32
    // Windows refuses to replace a file for the moment another process replaces or reads it.
    for (int retry = 0; error && retry < 100; ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        error.clear();
        std::filesystem::rename(temporary, path, error);
    }
#endif
    if (!error) return true;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
}

// Through a named temporary file in path's folder and a rename.
bool writeThroughTemporary(const std::filesystem::path& path, std::string_view bytes) {
    TemporaryFile file{};
    std::filesystem::path temporary;
    if (!createTemporaryBeside(path, file, temporary)) return false;
    if (!writeNewFile(file, bytes)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return renameReplacing(temporary, path);
}

}  // namespace

bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
#ifndef _WIN32
    if (writeNameless(path, bytes) == NamelessWrite::Written) return true;
#endif
    return writeThroughTemporary(path, bytes);
}

OpenFolder::OpenFolder(std::filesystem::path folder) : path_(std::move(folder)) {
#if !defined(_WIN32) && defined(O_PATH)
    descriptor_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
}

OpenFolder::~OpenFolder() {
#ifndef _WIN32
    if (descriptor_ >= 0) ::close(descriptor_);
#endif
}

bool OpenFolder::writeFileReplacing(const std::filesystem::path& name, std::string_view bytes) const {
#ifndef _WIN32
    // Only a plain name stays inside the folder; anything else goes by path, as it always did.
    const bool plainName = !name.empty() && !name.has_parent_path() && name != "." && name != "..";
    if (descriptor_ >= 0 && plainName) {
        switch (writeNamelessAt(descriptor_, ".", name.c_str(), bytes)) {
            case NamelessWrite::Written:
                return true;
            case NamelessWrite::NameTaken:
                return writeThroughTemporary(path_ / name, bytes);
            case NamelessWrite::Unavailable:
                break;  // a folder gone from under its name, say: the path decides, as before
        }
    }
#endif
    return goods::writeFileReplacing(path_ / name, bytes);
}

#ifdef _WIN32
struct FileReplacement::Open {
    std::FILE* file = nullptr;
    std::filesystem::path temporary{};

    explicit Open(const std::filesystem::path& path) { createTemporaryBeside(path, file, temporary); }
    ~Open() {
        if (file == nullptr) return;
        std::fclose(file);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    bool isOpen() const { return file != nullptr; }
    bool write(std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); }
    bool commit(const std::filesystem::path& path) {
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (!closed) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
        return renameReplacing(temporary, path);
    }
};
#else
struct FileReplacement::Open {
    int descriptor = -1;
    std::filesystem::path temporary{};  // empty while the file has no name

    explicit Open(const std::filesystem::path& path) {
#if defined(O_TMPFILE)
        // Open for reading too: where the file cannot be linked, its bytes are read back.
        descriptor = ::open(folderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (descriptor >= 0) return;
#endif
        NewFile file;
        if (createTemporaryBeside(path, file, temporary)) descriptor = file.descriptor;
    }
    ~Open() {
        if (descriptor < 0) return;
        ::close(descriptor);
        if (!temporary.empty()) ::unlink(temporary.c_str());
    }
    bool isOpen() const { return descriptor >= 0; }
    bool write(std::string_view bytes) { return writeAll(descriptor, bytes); }
    bool commit(const std::filesystem::path& path) {
#if defined(O_TMPFILE)
        if (temporary.empty()) return nameNameless(path);
#endif
        const bool closed = ::close(descriptor) == 0;
        descriptor = -1;
        if (!closed) {
            ::unlink(temporary.c_str());
            return false;
        }
        return renameReplacing(temporary, path);
    }

private:
#if defined(O_TMPFILE)
    // The nameless file takes path's name; a file already there is replaced through a temporary
    // name. Where the file cannot be linked at all, its bytes are copied into a named temporary
    // file instead: unlike a record held whole, they cannot be written again.
    bool nameNameless(const std::filesystem::path& path) {
        const OpenFile nameless(descriptor);
        descriptor = -1;
        if (linkNameless(nameless.get(), path)) return true;
        std::filesystem::path named;
        if (errno == EEXIST) {
            for (int attempt = 0; attempt < 100; ++attempt) {
                named = path.parent_path() / temporaryFileName(currentProcessId(), nextTemporarySerial());
                if (linkNameless(nameless.get(), named)) return renameReplacing(named, path);
                if (errno != EEXIST) break;
            }
        }
        NewFile copy;
        if (!createTemporaryBeside(path, copy, named)) return false;
        const bool copied = copyWhole(nameless.get(), copy.descriptor);
        if (!writeNewFile(copy, {}) || !copied) {
            ::unlink(named.c_str());
            return false;
        }
        return renameReplacing(named, path);
    }

    static bool copyWhole(int from, int to) {
        char chunk[64 * 1024];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(from, chunk, sizeof chunk, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) return true;
            if (!writeAll(to, std::string_view(chunk, static_cast<std::size_t>(got)))) return false;
            at += got;
        }
    }
#endif
};
#endif

FileReplacement::FileReplacement(std::filesystem::path path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::write(std::string_view bytes) {
    if (failed_ || bytes.empty()) return !failed_;
    if (!open_) {
        open_ = std::make_unique<Open>(path_);
        failed_ = !open_->isOpen();
    }
    if (!failed_ && !open_->write(bytes)) failed_ = true;
    if (failed_) open_.reset();
    return !failed_;
}

bool FileReplacement::commit() {
    if (!failed_ && !open_) open_ = std::make_unique<Open>(path_);  // an empty file
    const bool committed = !failed_ && open_->isOpen() && open_->commit(path_);
    open_.reset();
    failed_ = true;  // nothing more to write
    return committed;
}

}  // namespace goods
