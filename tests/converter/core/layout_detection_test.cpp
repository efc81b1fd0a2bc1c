/*
 * Checks which layout a parsed source is taken for, and that an automatic conversion gives what
 * the same row gives under its fixed layout. The first tests hand documents straight to
 * detectLayout, which answers with a drop-down index or -1. The later ones go through convertRow
 * with the automatic index, where -1 becomes a failed row asking the user to choose. The last one
 * checks that the single parse made for detection still gives each reader its texts in the
 * encoding that reader expects.
 */
#include "converter/core/layout_detection.h"

#include "common/encoding.h"
#include "common/text.h"
#include "converter/core/examples.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "tests/converter/core/converted_row.h"
#include "tests/support/gbk_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

using test::gbk;

// Indexes of the drop-down.
constexpr int pdd1 = 0, pdd2 = 1, ks3 = 2, ks4 = 3, ks5 = 4, pdd6 = 5, pdd7 = 6, ladder8 = 7, tb9 = 8, pdd10 = 9;

TEST(LayoutDetection, TellsLayoutsApartByTheirMembers) {
    struct Case {
        std::string source;
        // Drop-down index, or -1 when the source is not recognized.
        int expected;
    };
    // Pages with "goods" and "sku" are split by the SKU: a price given as a number means pdd7, a
    // price given as text or a "spec_keys" member means pdd10, and "specs" means pdd7. The mapping
    // from a goods id to a page needs a name made of digits alone and a text as its value, so
    // "12ab" and an object under "123" are refused. Such a member may follow others, as "8" does
    // after "a" and "7".
    const std::vector<Case> cases = {
        {R"({"platform":"x","main_figures":[],"sku_products":[]})", pdd1},
        {R"({"server_time":1,"success":true,"result":{"gallery":[]}})", pdd2},
        {R"({"productDetail":{},"shopInfo":{}})", ks3},
        {R"({"title":"t","relItemId":1,"imageUrls":[]})", ks4},
        {R"({"21766500219":"{\"result\":1}"})", ks5},
        {R"({"catID":1,"goodsID":2,"topGallery":[],"sku":[]})", pdd6},
        {R"({"goods":{},"sku":[{"normal_price":2990}]})", pdd7},
        {R"({"goods":{},"sku":[{"normal_price":"29.9"}]})", pdd10},
        {R"({"goods":{},"sku":[{"spec_keys":"a"}]})", pdd10},
        {R"({"goods":{},"sku":[{"specs":[]}]})", pdd7},
        {R"({"goods":{},"version":"1","status":0})", pdd10},
        {R"({"goods":{},"destination_url":"x"})", pdd7},
        {gbk(R"({"id":"1","标题":"t","主图":[]})"), ladder8},
        {R"({"api":"x","data":{"item":{},"skuBase":{}},"ret":[]})", tb9},
        {R"({"data":{"item":{},"skuCore":{}}})", tb9},
        {R"({"something":"else"})", -1},
        {R"({"12ab":"{}"})", -1},
        {R"({"a":1,"7":0,"8":"{}"})", ks5},
        {R"({"7":0,"7":"{}"})", -1},  // a name given twice counts with its first value
        {R"({"123":{}})", -1},
        {"[1,2]", -1},
        {"{}", -1},
    };
    for (const Case& c : cases) {
        JsonDoc source;
        // A source that does not parse stops the test here. Otherwise a typing mistake in a table
        // row expecting -1 could pass for an unrecognized layout.
        ASSERT_TRUE(source.parse(c.source, JSON_ANSI_TEXT)) << c.source;
        EXPECT_EQ(detectLayout(source), c.expected) << c.source;
    }
}

TEST(LayoutDetection, PinduoduoPagesAreToldApartByEverySkuAndUnsureOnesAreLeftToTheUser) {
    struct Case {
        const char* what;
        std::string source;
        int expected;
    };
    // Number prices, "specs" and the destination members speak for pdd7; text prices, "spec_keys",
    // "spec_values" and "version" speak for pdd10. Evidence for both gives -1, whether it meets in
    // one SKU, in two, or between a SKU and the page. An empty price text gives way to other
    // evidence, but an empty "spec_keys" still counts. Null and true are prices of no kind, and a
    // page with no evidence at all is pdd7.
    const std::vector<Case> cases = {
        {"a first price left empty, fen after it",
         R"({"goods":{},"sku":[{"normal_price":"","group_price":""},{"normal_price":3990,"group_price":3590}]})", pdd7},
        {"a first price left empty, specs copied", R"({"goods":{},"sku":[{"normal_price":"","specs":[]}]})", pdd7},
        {"empty prices only: the first SKU decides as it always did",
         R"({"goods":{},"sku":[{"normal_price":""},{"normal_price":""}]})", pdd10},
        {"a first price in fen, yuan texts and spec lists after it",
         R"({"goods":{},"sku":[{"normal_price":3990},{"normal_price":"29.9","spec_keys":"a","spec_values":"b"}]})", -1},
        {"fen and yuan in one SKU", R"({"goods":{},"sku":[{"normal_price":3990,"group_price":"35.9"}]})", -1},
        {"fen prices with spec lists", R"({"goods":{},"sku":[{"normal_price":3990,"spec_keys":"a"}]})", -1},
        {"yuan prices with a copied spec list", R"({"goods":{},"sku":[{"normal_price":"39.9","specs":[]}]})", -1},
        {"fen everywhere", R"({"goods":{},"sku":[{"normal_price":3990,"specs":[]},{"group_price":0}]})", pdd7},
        {"yuan everywhere", R"({"goods":{},"sku":[{"normal_price":"39.9"},{"spec_values":"b"}]})", pdd10},
        {"a version beside fen prices", R"({"goods":{},"version":"1","sku":[{"normal_price":3990}]})", -1},
        {"a destination beside yuan prices", R"({"goods":{},"destination_url":"x","sku":[{"normal_price":"1"}]})", -1},
        {"a destination beside spec lists", R"({"goods":{},"destination_type":1,"sku":[{"spec_keys":""}]})", -1},
        {"a version and spec lists", R"({"goods":{},"version":"1","sku":[{"spec_keys":"a"}]})", pdd10},
        {"prices of no kind", R"({"goods":{},"sku":[{"normal_price":null,"group_price":true},{}]})", pdd7},
        {"no SKUs at all", R"({"goods":{},"sku":[]})", pdd7},
        {"a SKU list written as an object", R"({"goods":{},"sku":{"1":{"normal_price":"1"},"0":{"normal_price":100}}})",
         -1},
    };
    for (const Case& c : cases) {
        JsonDoc source;
        ASSERT_TRUE(source.parse(c.source, JSON_ANSI_TEXT)) << c.what;
        EXPECT_EQ(detectLayout(source), c.expected) << c.what;
    }
}

TEST(LayoutDetection, AnUnsurePinduoduoPageIsNeitherConvertedNorGuessedUnlessTheUserChooses) {
    // A number price beside spec lists is evidence for both layouts, so detection has to leave
    // this page undecided.
    const std::string unsure = R"({"goods":{"goods_name":"t","gallery":[{"type":1},{"type":2}]},)"
                               R"("sku":[{"normal_price":3990,"spec_keys":"a","spec_values":"b"}]})";
    ReaderWorkspace workspace;
    const RowConversion detected = convertRow(unsure, automaticLayoutIndex, workspace);
    EXPECT_EQ(detected.outcome, RowConversion::Outcome::Failed);
    EXPECT_EQ(localToUtf8(detected.status), "未识别格式|请手动选择转换格式");
    EXPECT_EQ(detected.layoutIndex, -1);
    // A layout the user picked is read as that layout, whatever the evidence.
    ASSERT_EQ(convertRow(unsure, pdd7, workspace).outcome, RowConversion::Outcome::Record);
    // The same 3990 is fen in pdd7 and gives "39.9", but is taken as yuan in pdd10 and gives
    // "3990". A wrong guess would be off by a factor of one hundred, with nothing in the status to
    // show it.
    EXPECT_EQ(test::savedRecord(workspace).textAt("skus/0/normalPrice"), "39.9");
    ASSERT_EQ(convertRow(unsure, pdd10, workspace).outcome, RowConversion::Outcome::Record);
    EXPECT_EQ(test::savedRecord(workspace).textAt("skus/0/normalPrice"), "3990");
}

TEST(LayoutDetection, EveryExamplePicksItsOwnLayoutAndGivesTheSameBytesAsTheFixedLayout) {
    struct ExampleCase {
        int exampleNumber;
        int layout;                 // the drop-down index the example belongs to, and is detected as
        std::string failureStatus;  // UTF-8; "" when the example converts
    };
    const std::vector<ExampleCase> cases = {
        {1, pdd1, ""},
        {2, pdd2, ""},
        {3, ks3, ""},
        {4, ks4, ""},
        // A goods id mapped to the page as JSON text: the item reader finds no pictures in it.
        {5, ks5, "无主图|可能转换格式选择错误"},
        {6, pdd6, ""},
        {7, pdd7, ""},
        {8, ladder8, ""},
        {9, tb9, ""},
        {10, pdd10, ""},
    };
    // Built from the layout table itself, where an example number of 0 means the layout has none.
    // A layout that gains an example therefore fails the comparison below until it gets a row in
    // the cases above.
    std::set<int> layoutsWithExamples;
    for (const Layout& layout : layouts()) {
        if (layout.exampleNumber != 0) layoutsWithExamples.insert(layout.index);
    }
    std::set<int> layoutsInTable;
    for (const ExampleCase& c : cases) layoutsInTable.insert(c.layout);
    ASSERT_EQ(layoutsInTable, layoutsWithExamples) << "one row per layout";

    // pdd格式6, 7 and 10 draw random stock for their SKUs without any: under the same seed the
    // automatic run must draw exactly what the fixed one draws.
    constexpr std::uint32_t seed = 7;
    // Shared on purpose, as a worker's are: a row must not see anything of the row before.
    ReaderWorkspace automatic;
    ReaderWorkspace fixed;
    for (const ExampleCase& c : cases) {
        const std::string name = "example " + std::to_string(c.exampleNumber);
        ASSERT_EQ(layoutAt(c.layout)->exampleNumber, c.exampleNumber) << name;
        const std::string text = exampleText(c.exampleNumber);
        ASSERT_FALSE(text.empty()) << name;

        // The seed is set again before the second run too, because the first may already have
        // drawn numbers. With a single seeding the two runs would draw different stock and the
        // outputs could not be equal.
        seedRandom(seed);
        const RowConversion given = convertRow(text, c.layout, fixed);
        seedRandom(seed);
        const RowConversion detected = convertRow(text, automaticLayoutIndex, automatic);

        // Checked before the failing example is set aside: example 5 must be detected as its own
        // layout even though the row then fails for want of pictures.
        EXPECT_EQ(detected.layoutIndex, c.layout) << name;
        EXPECT_EQ(localToUtf8(given.status), c.failureStatus) << name;
        EXPECT_EQ(detected.status, given.status) << name;
        // A failed row has no record to compare, so its outcome and status are all there is to
        // check.
        if (!c.failureStatus.empty()) {
            EXPECT_EQ(given.outcome, RowConversion::Outcome::Failed) << name;
            EXPECT_EQ(detected.outcome, RowConversion::Outcome::Failed) << name;
            continue;
        }
        ASSERT_EQ(given.outcome, RowConversion::Outcome::Record) << name;
        ASSERT_EQ(detected.outcome, RowConversion::Outcome::Record) << name;
        const JsonDoc saved = test::savedRecord(fixed);
        // Two runs that agree on an empty record would pass the byte comparison, so the fixed
        // run's record must first show a name and at least one SKU.
        EXPECT_FALSE(saved.textAt("goodsName").empty()) << name;
        EXPECT_GT(saved.sizeAt("skus"), 0u) << name;
        EXPECT_EQ(automatic.output, fixed.output) << name;
    }
}

TEST(LayoutDetection, UnknownOrBrokenDataGetsItsOwnStatus) {
    ReaderWorkspace workspace;
    RowConversion row = convertRow(R"({"something":"else"})", automaticLayoutIndex, workspace);
    EXPECT_EQ(row.outcome, RowConversion::Outcome::Failed);
    EXPECT_EQ(localToUtf8(row.status), "未识别格式|请手动选择转换格式");
    EXPECT_EQ(row.layoutIndex, -1);
    // Text that does not parse gets the JSON status rather than the one for an unknown layout, so
    // the user is not told to pick a layout for broken data.
    row = convertRow("{broken", automaticLayoutIndex, workspace);
    EXPECT_EQ(localToUtf8(row.status), "json分析失败");
}

TEST(LayoutDetection, EscapedTextIsParsedOnceForLayoutsThatUnescapeAndStaysCorrectForOthers) {
    // pdd格式10 converts its escaped title to GBK; ks格式4 takes the escapes as UTF-8 and converts
    // the title itself; pdd格式2 keeps the UTF-8 bytes. All through one automatic parse.
    ReaderWorkspace workspace;
    const std::string pdd10Source = R"({"goods":{"goods_name":"\u8033\u673a","gallery":[{"type":1},{"type":2}]},)"
                                    R"("sku":[{"normal_price":"31","spec_keys":"","spec_values":""}]})";
    ASSERT_EQ(convertRow(pdd10Source, automaticLayoutIndex, workspace).layoutIndex, pdd10);
    EXPECT_EQ(test::savedRecord(workspace).textAt("goodsName"), gbk("耳机"));

    const std::string ks4Source = R"({"relItemId":1,"title":"\u8033\u673a","imageUrls":["m"],"detailImageUrls":["d"],)"
                                  R"("skuList":[{}]})";
    ASSERT_EQ(convertRow(ks4Source, automaticLayoutIndex, workspace).layoutIndex, ks4);
    EXPECT_EQ(test::savedRecord(workspace).textAt("goodsName"), gbk("耳机"));

    const std::string pdd2Source = gbk(R"({"result":{"goods_name":"\u8033","gallery":[{"type":1},{"type":2}],)"
                                       R"("sku_list":[{"specs":[{"spec_key":"色"}]}]}})");
    ASSERT_EQ(convertRow(pdd2Source, automaticLayoutIndex, workspace).layoutIndex, pdd2);
    // These three bytes are U+8033 in UTF-8. The escape stays UTF-8 while the raw GBK of the spec
    // key below keeps its own bytes, so one record may hold both encodings.
    EXPECT_EQ(test::savedRecord(workspace).textAt("goodsName"), "\xE8\x80\xB3");
    EXPECT_EQ(test::savedRecord(workspace).textAt("skus/0/specs/0/spec_key"), gbk("色")) << "raw GBK next to escapes";

    // ASCII text is read in place, unless a low surrogate escape (alone, which only the GBK
    // reading takes, or in a pair) may be in it; either way with the results of reading a copy.
    const std::string lowSurrogates[] = {R"(\udc00)", R"(\uDFFF)", R"(\uD83D\uDE00)"};
    // A lone low surrogate in lower case, one in mixed case, and one as the second half of a pair.
    // The letters differ in case because hex digits may be written either way.
    for (const std::string& escape : lowSurrogates) {
        const std::string pdd2Ascii = R"({"result":{"goods_name":"\u8033)" + escape +
                                      R"(","gallery":[{"type":1},{"type":2}],"sku_list":[{"specs":[]}]}})";
        ASSERT_EQ(convertRow(pdd2Ascii, automaticLayoutIndex, workspace).layoutIndex, pdd2) << escape;
        // The expected name comes from a separate parse of the same text, not from a literal, so
        // the check is that both ways of reading agree.
        JsonDoc expected;
        ASSERT_TRUE(expected.parse(pdd2Ascii, JSON_ANSI_TEXT));
        EXPECT_EQ(test::savedRecord(workspace).textAt("goodsName"), expected.textAt("result/goods_name")) << escape;
    }
    const std::string pdd10Pair = R"({"goods":{"goods_name":"\u8033\ud83d\ude00","gallery":[{"type":1},{"type":2}]},)"
                                  R"("sku":[{"normal_price":"31","spec_keys":"","spec_values":""}]})";
    ASSERT_EQ(convertRow(pdd10Pair, automaticLayoutIndex, workspace).layoutIndex, pdd10);
    // The pair is one character that GBK does not have, so it leaves one "?" and not two.
    EXPECT_EQ(test::savedRecord(workspace).textAt("goodsName"), gbk("耳") + "?");
}

}  // namespace
}  // namespace goods::converter
