#include "common/file_system.h"

#include <system_error>

#include "common/encoding.h"
#include "common/gbk.h"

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

}  // namespace goods
