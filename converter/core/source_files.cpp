#include "converter/core/source_files.h"

#include "common/encoding.h"
#include "common/file_system.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace goods::converter {

#ifdef _WIN32
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code typeError;
    if (!std::filesystem::is_regular_file(path, typeError)) return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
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
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const auto size = static_cast<std::size_t>(status.st_size);
    std::string bytes;
    // Grown by doubling, written by read(): a buffer resized to the whole size at once would be
    // zero-filled first, touching every fresh page twice.
    bytes.reserve(size);
    std::size_t done = 0;
    char chunk[64 * 1024];
    while (done < size) {
        const ssize_t got = ::read(file.get(), chunk, std::min(sizeof chunk, size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;  // shorter than it said: the stream version failed too
        bytes.append(chunk, static_cast<std::size_t>(got));
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}
#endif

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

// A record for a name nobody holds yet: written into a file without a name in the folder, which
// then gets the record's name in one step, whole. One change of the folder instead of three (a
// temporary name made, renamed, and the record's name taken), which showed in runs over thousands
// of small files into one folder. NameTaken when the record replaces a file, Unavailable where the
// system or the file system offers no such files (or the write fails): the caller then goes the
// way of a named temporary file.
NamelessWrite writeNameless(const std::filesystem::path& path, std::string_view bytes) {
#if defined(O_TMPFILE)
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const OpenFile file(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0 || !writeAll(file.get(), bytes)) return NamelessWrite::Unavailable;
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return NamelessWrite::Written;
    return errno == EEXIST ? NamelessWrite::NameTaken : NamelessWrite::Unavailable;
#else
    (void)path;
    (void)bytes;
    return NamelessWrite::Unavailable;
#endif
}
#endif

}  // namespace

bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
#ifndef _WIN32
    if (writeNameless(path, bytes) == NamelessWrite::Written) return true;
#endif
    static std::atomic<unsigned long long> serial{0};
    // A name can be taken by a file a killed process with a reused id left behind: take the next.
    constexpr int attempts = 100;
    std::filesystem::path temporary;
#ifdef _WIN32
    std::FILE* file = nullptr;
    const auto created = [&] { return file != nullptr; };
#else
    NewFile file;
    const auto created = [&] { return file.descriptor >= 0; };
#endif
    for (int attempt = 0; !created() && attempt < attempts; ++attempt) {
        temporary = path.parent_path() / temporaryFileName(currentProcessId(), serial.fetch_add(1));
        file = createNewFile(temporary);
        if (!created() && errno != EEXIST) return false;
    }
    if (!created()) return false;
    const bool written = writeNewFile(file, bytes);
    std::error_code error;
    if (written) std::filesystem::rename(temporary, path, error);
#ifdef _WIN32
    // Windows refuses to replace a file for the moment another process replaces or reads it.
    for (int retry = 0; written && error && retry < 100; ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        error.clear();
        std::filesystem::rename(temporary, path, error);
    }
#endif
    if (!written || error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::string importedText(std::string bytes) {
    // One detection, and for UTF-8 one walk that checks and converts (text that only looks like
    // UTF-8 is taken as GBK).
    if (std::optional<std::string> converted = unicodeTextToLocal(bytes, true)) return std::move(*converted);
    // GBK as it is: no copy, only cut at the first zero byte.
    if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

bool isPlainFileName(const std::filesystem::path& name) {
    return !name.empty() && name == name.filename() && name != "." && name != "..";
}

bool isImportFileName(std::string_view name) {
    for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
        if (name[i] != '.') continue;
        const auto lower = [&](std::size_t k) { return static_cast<char>(name[i + k] | 0x20); };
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
        std::error_code typeError;
        if (!entry->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    return names;
}

}  // namespace goods::converter
