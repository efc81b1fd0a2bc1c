#include "converter/core/layout_detection.h"

#include "common/encoding.h"
#include "converter/core/record_building.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace goods::converter {
namespace {

enum class Test {
    IsObject,
    IsArray,
    IsPresent,
    DigitKeyHoldingText,  // some top-level member named by digits (a goods id) holds a text
};

struct MemberTest {
    std::string path;  // GBK
    Test test;
};

// Stands for "pdd格式7 or pdd格式10, as the source's evidence says" in the table below.
constexpr int pinduoduoPageLayouts = -2;
constexpr int pinduoduo7 = 6;
constexpr int pinduoduo10 = 9;

struct Rule {
    int layoutIndex;
    std::vector<MemberTest> tests;  // all must hold
};

// The most telling members first.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> table = {
        {8, {{"data/item", Test::IsObject}, {"data/skuBase", Test::IsObject}}},                 // tb格式9
        {8, {{"data/item", Test::IsObject}, {"data/skuCore", Test::IsObject}}},                 // tb格式9
        {2, {{"productDetail", Test::IsObject}}},                                               // ks格式3
        {7, {{utf8ToLocal("标题"), Test::IsPresent}, {utf8ToLocal("主图"), Test::IsPresent}}},  // 天梯转8
        {7, {{utf8ToLocal("sku信息"), Test::IsPresent}}},                                       // 天梯转8
        {0, {{"main_figures", Test::IsPresent}}},                                               // pdd格式1
        {0, {{"sku_products", Test::IsPresent}}},                                               // pdd格式1
        {3, {{"relItemId", Test::IsPresent}}},                                                  // ks格式4
        {3, {{"imageUrls", Test::IsArray}}},                                                    // ks格式4
        {5, {{"topGallery", Test::IsPresent}, {"sku", Test::IsPresent}}},                       // pdd格式6
        {5, {{"goodsID", Test::IsPresent}, {"catID", Test::IsPresent}}},                        // pdd格式6
        {1, {{"result", Test::IsObject}}},                                                      // pdd格式2
        {pinduoduoPageLayouts, {{"goods", Test::IsObject}}},  // pdd格式7, pdd格式10
        {4, {{"", Test::DigitKeyHoldingText}}},               // ks格式5
    };
    return table;
}

// The Pinduoduo page layouts 7 and 10 share their members and differ in how they write prices (fen
// as numbers, yuan as texts) and specs (a copied list, or name and value lists), and in a few
// top-level members. Reading one as the other is silently wrong (prices 100 times too high, or
// escaped text left as UTF-8), so every SKU is asked, not only the first.
struct PageEvidence {
    bool pinduoduo7 = false;
    bool pinduoduo10 = false;
    bool disagrees() const { return pinduoduo7 && pinduoduo10; }
};

void weighPrice(JsonValueType type, const JsonDoc& source, std::string_view path, JsonValue sku,
                PageEvidence& evidence) {
    if (type == JsonValueType::Number) {
        evidence.pinduoduo7 = true;
    } else if (type == JsonValueType::String && !source.textAt(path, sku).empty()) {
        // An empty text names no price in either unit, so it tells nothing.
        evidence.pinduoduo10 = true;
    }
}

void weighSku(const JsonDoc& source, JsonValue sku, PageEvidence& evidence) {
    for (const std::string_view price : {"normal_price", "group_price"}) {
        weighPrice(source.typeAt(price, sku), source, price, sku, evidence);
    }
    if (source.typeAt("specs", sku) != JsonValueType::None) evidence.pinduoduo7 = true;
    if (source.typeAt("spec_keys", sku) != JsonValueType::None ||
        source.typeAt("spec_values", sku) != JsonValueType::None) {
        evidence.pinduoduo10 = true;
    }
}

// pdd格式7 or pdd格式10 when the evidence agrees, -1 when it disagrees. Without any evidence the
// choice stays what it always was: pdd格式10 for a first SKU whose normal_price is a (then empty)
// text, else pdd格式7.
int pinduoduoPageLayout(const JsonDoc& source) {
    PageEvidence evidence;
    for (const char* member : {"destination_url", "destination_type"}) {
        if (source.typeAt(member) != JsonValueType::None) evidence.pinduoduo7 = true;
    }
    if (source.typeAt("version") != JsonValueType::None) evidence.pinduoduo10 = true;
    const SourceList skus(source, source.valueAt("sku"));
    for (std::uint32_t k = 0; k < skus.size() && !evidence.disagrees(); ++k) weighSku(source, skus.at(k), evidence);
    if (evidence.disagrees()) return -1;
    if (evidence.pinduoduo7) return pinduoduo7;
    if (evidence.pinduoduo10) return pinduoduo10;
    return source.typeAt("sku/0/normal_price") == JsonValueType::String ? pinduoduo10 : pinduoduo7;
}

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Some member of the root object is named by digits and holds a text (a page as JSON text). A
// name given twice counts with its first value, the one a lookup by name finds. One pass finds the
// members that would do; only when there are some does a second pass check that each is the first
// of its name, so an ordinary root costs one walk and no memory.
bool hasDigitKeyHoldingText(const JsonDoc& source) {
    std::vector<std::pair<std::string_view, std::uint32_t>> candidates;  // name and position
    std::uint32_t position = 0;
    source.forEachMember("", [&](std::string_view name, JsonValue value) {
        if (isDigits(name) && source.typeAt("", value) == JsonValueType::String)
            candidates.emplace_back(name, position);
        ++position;
        return true;
    });
    if (candidates.empty()) return false;
    std::unordered_map<std::string_view, std::uint32_t> firstPosition;
    for (const auto& candidate : candidates) firstPosition.emplace(candidate.first, std::uint32_t(-1));
    position = 0;
    source.forEachMember("", [&](std::string_view name, JsonValue) {
        const auto entry = firstPosition.find(name);
        if (entry != firstPosition.end() && entry->second == std::uint32_t(-1)) entry->second = position;
        ++position;
        return true;
    });
    for (const auto& [name, at] : candidates) {
        if (firstPosition[name] == at) return true;
    }
    return false;
}

bool holds(const JsonDoc& source, const MemberTest& test) {
    switch (test.test) {
        case Test::IsObject:
            return source.typeAt(test.path) == JsonValueType::Object;
        case Test::IsArray:
            return source.typeAt(test.path) == JsonValueType::Array;
        case Test::IsPresent:
            return source.typeAt(test.path) != JsonValueType::None;
        case Test::DigitKeyHoldingText:
            return hasDigitKeyHoldingText(source);
    }
    return false;
}

}  // namespace

int detectLayout(const JsonDoc& source) {
    if (source.typeAt("") != JsonValueType::Object) return -1;
    for (const Rule& rule : rules()) {
        bool all = true;
        for (const MemberTest& test : rule.tests) all = all && holds(source, test);
        if (!all) continue;
        return rule.layoutIndex == pinduoduoPageLayouts ? pinduoduoPageLayout(source) : rule.layoutIndex;
    }
    return -1;
}

}  // namespace goods::converter
