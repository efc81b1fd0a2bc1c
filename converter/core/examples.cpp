/*
 * Finds built-in examples by number, converts them from UTF-8 to the local encoding and writes
 * them to disk. exampleToShow maps a drop-down index to a path: the automatic entry rewrites the
 * whole set first, while a single layout just gets the path of its file.
 */
#include "converter/core/examples.h"

#include "common/encoding.h"
#include "common/file_system.h"
#include "converter/core/layout_table.h"
#include "converter/core/source_files.h"

namespace goods::converter {
namespace {
constexpr int exampleCount = 10;

// The data files are named "example-NN-....json" after their example number.
std::string_view embeddedExample(int number) {
    // Numbers below 10 are padded, so 3 looks for "example-03-" and 10 for "example-10-".
    const std::string prefix = std::string("example-") + (number < 10 ? "0" : "") + std::to_string(number) + "-";
    for (const EmbeddedFile& file : embeddedFiles()) {
        if (file.name.starts_with(prefix)) return file.bytes;
    }
    return {};
}
}  // namespace

std::string exampleFileName(int number) { return utf8ToLocal("格式" + std::to_string(number) + "示例.txt"); }

std::string exampleText(int number) { return utf8ToLocal(embeddedExample(number)); }

bool writeExamples(const std::string& folder) {
    bool allWritten = true;
    for (int number = 1; number <= exampleCount; ++number) {
        const std::string text = exampleText(number);
        // A number without text is skipped and does not count as a failed write.
        if (text.empty()) continue;
        // A failed write clears the result, but the remaining examples are still tried.
        allWritten &= writeFileReplacing(pathFromLocal(folder) / pathFromLocal(exampleFileName(number)), text);
    }
    return allWritten;
}

ExampleToShow exampleToShow(int layoutIndex, const std::filesystem::path& programFolder) {
    if (layoutIndex == automaticLayoutIndex) {
        // If the folder cannot be made, no example is written and written is false.
        const bool written = createFolders(programFolder) && writeExamples(pathToLocal(programFolder));
        return {ExampleToShow::Kind::allExamples, programFolder, written};
    }
    const Layout* layout = layoutAt(layoutIndex);
    // Unknown indexes and layouts without an example number end as Kind::nothing.
    if (layout == nullptr || layout->exampleNumber == 0) return {};
    return {ExampleToShow::Kind::file, programFolder / pathFromLocal(exampleFileName(layout->exampleNumber)), true};
}

}  // namespace goods::converter
