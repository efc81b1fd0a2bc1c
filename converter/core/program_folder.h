#pragma once
// Where the converter keeps its example files and its result folder.

#include <filesystem>
#include <optional>

namespace goods::converter {

// The folder given (--home), else $CONVERTER_HOME, else the executable's folder when it is a
// portable copy's (isPortableProgramFolder), else userDataFolder(), created when missing.
std::filesystem::path programFolder(const std::optional<std::filesystem::path>& given = std::nullopt);

// Where an installed converter keeps its files: $XDG_DATA_HOME/goods-converter when that is an
// absolute path (the XDG rule: a relative one is ignored), else ~/.local/share/goods-converter;
// %APPDATA%\GoodsConverter on Windows.
std::filesystem::path userDataFolder();

// Whether a program in this folder keeps its files beside it: a writable folder that is not the
// folder the program is installed into. An installed program never writes there, even when it
// could (run by root), so that its examples and records never land among the system's programs.
bool isPortableProgramFolder(const std::filesystem::path& folder, const std::filesystem::path& installedFolder);

// The folder this build installs its programs into (the install prefix's bin, /usr/bin for the
// package).
std::filesystem::path installedProgramFolder();

// The folder holding the running executable; empty when it cannot be found.
std::filesystem::path executableFolder();

}  // namespace goods::converter
