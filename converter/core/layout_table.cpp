/*
 * Keeps the constant list of source layouts and finds entries in it. A drop-down index leads
 * straight to an array slot, while a command-line name is searched for and turned into an index.
 * The pointers and spans handed out stay valid for the whole run.
 */
#include "converter/core/layout_table.h"

#include "common/encoding.h"
#include "converter/core/kuaishou_readers.h"
#include "converter/core/pinduoduo_readers.h"
#include "converter/core/taobao_reader.h"

#include <array>
#include <charconv>

namespace goods::converter {
namespace {

// Each index must equal the entry's position, because layoutAt() subscripts with it and never
// compares the field.
constexpr std::array<Layout, 11> table{{
    {0, "pdd格式1", 1, readPinduoduo1, false},
    {1, "pdd格式2", 2, readPinduoduo2, false},
    {2, "ks格式3", 3, readKuaishouDetail, false},
    {3, "ks格式4", 4, readKuaishouItem, false},
    {4, "ks格式5", 5, readKuaishouItem, false},
    {5, "pdd格式6", 6, readPinduoduo6, true},
    {6, "pdd格式7", 7, readPinduoduo7, false},
    {7, "天梯转8", 8, readChineseKeyExport, false},
    {8, "tb格式9", 9, readTaobaoDetail, false},
    {9, "pdd格式10", 10, readPinduoduo10, true},
    {emptyLayoutIndex, "", 0, nullptr, false},
}};

}  // namespace

std::span<const Layout> layouts() { return table; }

const Layout* layoutAt(int index) {
    if (index < 0 || index >= static_cast<int>(table.size())) return nullptr;
    return &table[static_cast<std::size_t>(index)];
}

std::string dropDownTextLocal(const Layout& layout) { return utf8ToLocal(layout.dropDownText); }

std::string_view layoutName(int index) {
    // Index 11 lies past the last slot, 10, so layoutAt() would turn it down.
    if (index == automaticLayoutIndex) return "auto";
    const Layout* layout = layoutAt(index);
    return layout != nullptr ? layout->dropDownText : std::string_view();
}

std::optional<int> layoutIndexFromName(std::string_view name) {
    if (name == "auto") return automaticLayoutIndex;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole name must be a number: "10" gives index 9, while "10x" goes on to the text search.
    if (error == std::errc() && end == name.data() + name.size()) {
        for (const Layout& layout : table) {
            // Zero is refused because it is the empty entry's example number.
            if (layout.exampleNumber == number && number != 0) return layout.index;
        }
        return std::nullopt;
    }
    for (const Layout& layout : table) {
        if (!layout.dropDownText.empty() && layout.dropDownText == name) return layout.index;
    }
    return std::nullopt;
}

}  // namespace goods::converter
