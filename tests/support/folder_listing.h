// What a folder holds, for checking which files a program wrote (and that it left nothing else).
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace goods::test {

// The names (UTF-8) of the files and folders directly in the folder; none when it is no folder.
std::set<std::string> filesIn(const std::filesystem::path& folder);

// Every file and folder at any depth under the folder, as UTF-8 paths relative to it with '/'
// ("a", "a/1.txt"); none when it is no folder.
std::set<std::string> entriesUnder(const std::filesystem::path& folder);

// The regular files at any depth under the folder; none when it cannot be read.
std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder);

}  // namespace goods::test
