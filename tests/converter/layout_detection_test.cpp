/*
 * Checks which drop-down index a source's members lead to, first with small objects given straight
 * to detectLayout, then through convertRow under automaticLayoutIndex. The bundled examples are
 * converted twice, once detected and once with the layout given, and both ways have to agree. The
 * last tests cover data that fits no layout or does not parse, and how escaped titles come out
 * under three detected layouts.
 */
#include "converter/core/layout_detection.h"

#include "converter/core/examples.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "converter_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace goods::converter {
namespace {

using testing::gbk;

TEST(LayoutDetection, TellsLayoutsApartByTheirMembers) {
    struct Case {
        std::string source;
        int expected;
    };
    // The expected numbers count from 0, so 0 is pdd格式1, and -1 means no layout. Several rows
    // differ in one detail that decides: a numeric normal_price of 2990 gives 6, while the text
    // "29.9" gives 9. A key of digits with a text value gives 4, but "12ab" as the key or an
    // object as the value gives -1.
    const std::vector<Case> cases = {
        {R"({"platform":"x","main_figures":[],"sku_products":[]})", 0},
        {R"({"server_time":1,"success":true,"result":{"gallery":[]}})", 1},
        {R"({"productDetail":{},"shopInfo":{}})", 2},
        {R"({"title":"t","relItemId":1,"imageUrls":[]})", 3},
        {R"({"21766500219":"{\"result\":1}"})", 4},
        {R"({"catID":1,"goodsID":2,"topGallery":[],"sku":[]})", 5},
        {R"({"goods":{},"sku":[{"normal_price":2990}]})", 6},
        {R"({"goods":{},"sku":[{"normal_price":"29.9"}]})", 9},
        {R"({"goods":{},"sku":[{"spec_keys":"a"}]})", 9},
        {R"({"goods":{},"sku":[{"specs":[]}]})", 6},
        {R"({"goods":{},"version":"1","status":0})", 9},
        {R"({"goods":{},"destination_url":"x"})", 6},
        {gbk(R"({"id":"1","标题":"t","主图":[]})"), 7},
        {R"({"api":"x","data":{"item":{},"skuBase":{}},"ret":[]})", 8},
        {R"({"data":{"item":{},"skuCore":{}}})", 8},
        {R"({"something":"else"})", -1},
        {R"({"12ab":"{}"})", -1},
        {R"({"123":{}})", -1},
        {"[1,2]", -1},
        {"{}", -1},
    };
    for (const Case& c : cases) {
        JsonDoc source;
        ASSERT_TRUE(source.parse(c.source, JSON_ANSI_TEXT)) << c.source;
        EXPECT_EQ(detectLayout(source), c.expected) << c.source;
    }
}

TEST(LayoutDetection, EveryExamplePicksItsOwnLayoutAndGivesTheSameBytesAsTheFixedLayout) {
    // Two workspaces, because both outputs are compared after the second conversion; with a shared
    // one the first output would be gone by then.
    ReaderWorkspace automatic;
    ReaderWorkspace fixed;
    for (const Layout& layout : layouts()) {
        if (layout.exampleNumber == 0) continue;
        const std::string text = exampleText(layout.exampleNumber);
        const RowConversion detected = convertRow(text, automaticLayoutIndex, automatic);
        // The row reports the layout that was detected, not the automaticLayoutIndex it was called
        // with.
        EXPECT_EQ(detected.layoutIndex, layout.index) << layout.dropDownText;
        const RowConversion given = convertRow(text, layout.index, fixed);
        EXPECT_EQ(detected.outcome, given.outcome) << layout.dropDownText;
        EXPECT_EQ(detected.status, given.status) << layout.dropDownText;
        if (given.outcome == RowConversion::Outcome::Record && layout.index != 5 && layout.index != 6 &&
            layout.index != 9) {
            // (pdd格式6/7/10 draw random stock for SKUs without any.)
            EXPECT_EQ(automatic.output, fixed.output) << layout.dropDownText;
        }
    }
}

TEST(LayoutDetection, UnknownOrBrokenDataGetsItsOwnStatus) {
    ReaderWorkspace workspace;
    RowConversion row = convertRow(R"({"something":"else"})", automaticLayoutIndex, workspace);
    EXPECT_EQ(row.outcome, RowConversion::Outcome::Failed);
    EXPECT_EQ(localToUtf8(row.status), "未识别格式|请手动选择转换格式");
    EXPECT_EQ(row.layoutIndex, -1);
    // Text that does not parse has no members to look at, so it gets the parse status and not the
    // one for an unknown layout.
    row = convertRow("{broken", automaticLayoutIndex, workspace);
    EXPECT_EQ(localToUtf8(row.status), "json分析失败");
}

TEST(LayoutDetection, EscapedTextIsParsedOnceForLayoutsThatUnescapeAndStaysCorrectForOthers) {
    // pdd格式10 converts its escaped title to GBK; ks格式4 takes the escapes as UTF-8 and converts
    // the title itself; pdd格式2 keeps the UTF-8 bytes. All through one automatic parse.
    ReaderWorkspace workspace;
    const std::string pdd10 = R"({"goods":{"goods_name":"\u8033\u673a","gallery":[{"type":1},{"type":2}]},)"
                              R"("sku":[{"normal_price":"31","spec_keys":"","spec_values":""}]})";
    // The text price "31" and the spec_keys member lead to index 9. ASSERT stops here on a wrong
    // layout, since the title below would then say nothing about the escapes.
    ASSERT_EQ(convertRow(pdd10, automaticLayoutIndex, workspace).layoutIndex, 9);
    EXPECT_EQ(workspace.record.textAt("goodsName"), gbk("耳机"));

    const std::string ks4 = R"({"relItemId":1,"title":"\u8033\u673a","imageUrls":["m"],"detailImageUrls":["d"],)"
                            R"("skuList":[{}]})";
    ASSERT_EQ(convertRow(ks4, automaticLayoutIndex, workspace).layoutIndex, 3);
    EXPECT_EQ(workspace.record.textAt("goodsName"), gbk("耳机"));

    const std::string pdd2 = gbk(R"({"result":{"goods_name":"\u8033","gallery":[{"type":1},{"type":2}],)"
                                 R"("sku_list":[{"specs":[{"spec_key":"色"}]}]}})");
    ASSERT_EQ(convertRow(pdd2, automaticLayoutIndex, workspace).layoutIndex, 1);
    // These three bytes are U+8033 in UTF-8, the character that the escape names.
    EXPECT_EQ(workspace.record.textAt("goodsName"), "\xE8\x80\xB3");
    EXPECT_EQ(workspace.record.textAt("skus/0/specs/0/spec_key"), gbk("色")) << "raw GBK next to escapes";
}

}  // namespace
}  // namespace goods::converter
