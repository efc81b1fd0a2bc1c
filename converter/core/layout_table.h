#pragma once
// The source layouts, in drop-down order: index, drop-down text, example number and reader.
// The empty entry has no reader: its rows are left alone.

#include "converter/core/reader_workspace.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace goods::converter {

// What a reader makes of a row: the record as compact JSON text (GBK), or the status that stops
// the row.
struct RecordText {
    std::string json = {};
    std::string status;  // "" when json is the record
    std::size_t nesting = 0;  // the most arrays and objects open at once in json, its own object included
    bool streamed = false;    // the text went to the workspace's largeRecord, not into json
};
// Reads the data (consumed: released once parsed) and writes the record straight as text.
using Reader = RecordText (*)(std::string& data, ReaderWorkspace& workspace);

struct Layout {
    int index;                      // the drop-down index
    std::string_view dropDownText;  // UTF-8; dropDownTextLocal() gives the GBK the window shows
    int exampleNumber;              // "格式N示例.txt"; 0 for the empty entry
    Reader reader;                  // none for the empty entry
    bool unescapes;  // converts "\u"-escaped text to GBK before reading
};

inline constexpr int emptyLayoutIndex = 10;
// "自动识别": the window's extra drop-down entry after the empty one; each row's layout is detected
// from its data.
inline constexpr int automaticLayoutIndex = 11;

// Every drop-down entry, index 0 first ("自动识别" is not among them: it is no layout).
std::span<const Layout> layouts();
// The layout at a drop-down index; nullptr for -1 (nothing selected) and unknown indexes.
const Layout* layoutAt(int index);
std::string dropDownTextLocal(const Layout& layout);
// A layout named on the command line: its example number 1..10, its drop-down text (UTF-8), or
// "auto" for automaticLayoutIndex.
std::optional<int> layoutIndexFromName(std::string_view name);
// The drop-down text of a layout index (UTF-8), "auto" for the automatic one, "" otherwise.
std::string_view layoutName(int index);

}  // namespace goods::converter
