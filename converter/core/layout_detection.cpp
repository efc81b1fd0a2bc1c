#include "converter/core/layout_detection.h"

#include "common/encoding.h"

#include <string>
#include <vector>

namespace goods::converter {
namespace {

enum class Test {
    IsObject,
    IsArray,
    IsString,
    IsNumber,
    IsPresent,
    DigitKeyHoldingText,  // some top-level member named by digits (a goods id) holds a text
};

struct MemberTest {
    std::string path;  // GBK
    Test test;
};

struct Rule {
    int layoutIndex;
    std::vector<MemberTest> tests;  // all must hold
};

// The most telling members first; the Pinduoduo page layouts 7 and 10 share their members and
// differ in how they write prices (fen as numbers, yuan as texts) and specs.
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
        {6, {{"goods", Test::IsObject}, {"sku/0/normal_price", Test::IsNumber}}},               // pdd格式7
        {9, {{"goods", Test::IsObject}, {"sku/0/normal_price", Test::IsString}}},               // pdd格式10
        {9, {{"goods", Test::IsObject}, {"sku/0/spec_keys", Test::IsPresent}}},                 // pdd格式10
        {6, {{"goods", Test::IsObject}, {"sku/0/specs", Test::IsPresent}}},                     // pdd格式7
        {9, {{"goods", Test::IsObject}, {"version", Test::IsPresent}}},                         // pdd格式10
        {6, {{"goods", Test::IsObject}}},                                                       // pdd格式7
        {4, {{"", Test::DigitKeyHoldingText}}},                                                 // ks格式5
    };
    return table;
}

bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Some member of the root object is named by digits and holds a text (a page as JSON text).
bool hasDigitKeyHoldingText(const JsonDoc& source) {
    const std::uint32_t count = source.sizeAt("");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = source.memberNameAt("", i);
        if (isDigits(name) && source.typeAt(name) == JsonValueType::String) return true;
    }
    return false;
}

bool holds(const JsonDoc& source, const MemberTest& test) {
    switch (test.test) {
        case Test::IsObject:
            return source.typeAt(test.path) == JsonValueType::Object;
        case Test::IsArray:
            return source.typeAt(test.path) == JsonValueType::Array;
        case Test::IsString:
            return source.typeAt(test.path) == JsonValueType::String;
        case Test::IsNumber:
            return source.typeAt(test.path) == JsonValueType::Number;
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
        if (all) return rule.layoutIndex;
    }
    return -1;
}

}  // namespace goods::converter
