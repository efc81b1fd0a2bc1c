/*
 * Lists folders through the standard directory iterators and returns names in sorted sets, or full
 * paths in the order found.
 */
#include "tests/support/folder_listing.h"

#include <system_error>

namespace goods::test {
namespace {

// In C++20 u8string() yields char8_t text, so the bytes are copied one by one into a plain string.
std::string utf8Of(const std::u8string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    // With the error-code overloads a missing folder does not throw: the loop body never runs and
    // the set stays empty.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.insert(utf8Of(entry->path().filename().u8string()));
    }
    return names;
}

std::set<std::string> entriesUnder(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // For the folder "t", the entry "t/a/1.txt" is stored as "a/1.txt", with '/' on Windows
        // too.
        names.insert(utf8Of(std::filesystem::relative(entry->path(), folder).generic_u8string()));
    }
    return names;
}

std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file()) files.push_back(entry->path());
    }
    return files;
}

}  // namespace goods::test
