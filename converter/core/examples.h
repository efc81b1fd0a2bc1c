#pragma once
// The example source files, one per layout, built into the program: "格式1示例.txt" to
// "格式10示例.txt", written as GBK.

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

}  // namespace goods::converter
