// Folder tests and creation for paths given as GBK program text.
//
// On Windows both '/' and '\\' separate path levels; elsewhere only '/' does, and a backslash is
// an ordinary file-name character.
#pragma once

#include <filesystem>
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

}  // namespace goods
