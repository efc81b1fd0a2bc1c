/*
 * Settles on a folder by testing candidates in turn and stopping at the first that fits. A folder
 * named by the caller or the environment is taken unchecked, the executable's must pass a real
 * write test, and the user's data folder is created on demand. Nothing is remembered, so a call
 * that gets as far as the write test briefly creates a file there.
 */
#include "converter/core/program_folder.h"

#include "common/file_system.h"
#include "common/program_start.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace goods::converter {
namespace {

bool isWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    const std::filesystem::path probe = folder / ".converter-write-test";
    {
        // The inner scope closes the stream before the removal, since Windows refuses to delete a
        // file still open here.
        std::ofstream out(probe, std::ios::binary);
        if (!out) return false;
    }
    std::filesystem::remove(probe, error);
    return true;
}

std::filesystem::path userDataFolder() {
#if defined(_WIN32)
    if (const wchar_t* appData = _wgetenv(L"APPDATA")) return std::filesystem::path(appData) / L"GoodsConverter";
    return {};
#else
    // A variable set to empty text counts as unset; otherwise the result would be a path relative
    // to the working directory.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && *dataHome != '\0') {
        return std::filesystem::path(dataHome) / "goods-converter";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local/share/goods-converter";
    }
    return std::filesystem::temp_directory_path() / "goods-converter";
#endif
}

}  // namespace

std::filesystem::path executableFolder() {
#if defined(_WIN32)
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    // A length equal to the buffer size means the path was cut off, so it is treated as not found.
    if (length == 0 || length >= std::size(buffer)) return {};
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    std::error_code error;
    // The link names the running binary: /opt/app/converter gives /opt/app.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
#endif
}

std::filesystem::path programFolder(const std::optional<std::filesystem::path>& given) {
    if (given && !given->empty()) return *given;
    if (const std::optional<std::string> home = environmentVariable("CONVERTER_HOME"); home && !home->empty()) {
        return pathFromUtf8(*home);
    }
    if (std::filesystem::path folder = executableFolder(); isWritableFolder(folder)) return folder;
    std::filesystem::path folder = userDataFolder();
    std::error_code error;
    // A failed creation is not reported; the path is returned all the same.
    std::filesystem::create_directories(folder, error);
    return folder;
}

}  // namespace goods::converter
