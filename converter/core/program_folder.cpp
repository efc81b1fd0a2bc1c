#include "converter/core/program_folder.h"

#include "common/file_system.h"
#include "common/program_start.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#ifndef GOODS_INSTALLED_PROGRAM_FOLDER
#error "GOODS_INSTALLED_PROGRAM_FOLDER comes from the install prefix (converter/core/CMakeLists.txt)"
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

// An environment variable that names a folder; nothing when it is unset or empty.
std::optional<std::filesystem::path> folderVariable(const char* name) {
    const std::optional<std::string> value = environmentVariable(name);
    if (!value || value->empty()) return std::nullopt;
    return pathFromUtf8(*value);
}

}  // namespace

std::filesystem::path userDataFolder() {
#if defined(_WIN32)
    if (const wchar_t* appData = _wgetenv(L"APPDATA")) return std::filesystem::path(appData) / L"GoodsConverter";
    return {};
#else
    if (const std::optional<std::filesystem::path> dataHome = folderVariable("XDG_DATA_HOME");
        dataHome && dataHome->is_absolute()) {
        return *dataHome / "goods-converter";
    }
    if (const std::optional<std::filesystem::path> home = folderVariable("HOME"))
        return *home / ".local/share/goods-converter";
    return std::filesystem::temp_directory_path() / "goods-converter";
#endif
}

bool isPortableProgramFolder(const std::filesystem::path& folder, const std::filesystem::path& installedFolder) {
    if (!isWritableFolder(folder)) return false;
    std::error_code error;
    // A link or a spelling of its own ("/usr/./bin") is still the installed folder.
    return !std::filesystem::equivalent(folder, installedFolder, error);
}

std::filesystem::path installedProgramFolder() { return pathFromUtf8(GOODS_INSTALLED_PROGRAM_FOLDER); }

std::filesystem::path executableFolder() { return runningProgramFolder(); }

std::filesystem::path programFolder(const std::optional<std::filesystem::path>& given) {
    if (given && !given->empty()) return *given;
    if (const std::optional<std::filesystem::path> home = folderVariable("CONVERTER_HOME")) return *home;
    if (std::filesystem::path folder = executableFolder(); isPortableProgramFolder(folder, installedProgramFolder()))
        return folder;
    std::filesystem::path folder = userDataFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

}  // namespace goods::converter
