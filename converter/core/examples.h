#pragma once
// The example source files, one per layout, built into the program: "格式1示例.txt" to
// "格式10示例.txt", written as GBK.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace goods::converter {

struct EmbeddedFile {
    std::string_view name;   // the data file's own name in the source tree
    std::string_view bytes;  // UTF-8
};
std::span<const EmbeddedFile> embeddedFiles();

// "格式N示例.txt" (GBK) for example number 1..10.
std::string exampleFileName(int number);
// The example's text as GBK; "" when there is none for that number.
std::string exampleText(int number);
// Writes every example into folder (GBK path), replacing files of the same names. False when one
// could not be written.
bool writeExamples(const std::string& folder);

// What "示例" shows for a drop-down index: one layout's example file in the program folder, or for
// "自动识别" the program folder itself, once all ten examples have been written into it anew (a
// user may have changed or removed them since the start).
struct ExampleToShow {
    enum class Kind { nothing, file, allExamples };
    Kind kind = Kind::nothing;   // nothing for the empty entry and unknown indexes
    std::filesystem::path path;  // the file, or the folder holding the ten
    bool written = true;         // allExamples: false when one of the ten could not be written
};
ExampleToShow exampleToShow(int layoutIndex, const std::filesystem::path& programFolder);

}  // namespace goods::converter
