/*
 * Converts single source texts with convertRow and checks both what it returns and what it leaves
 * in the workspace. The returned row carries the outcome and, for a failure, the status text; the
 * record itself is in workspace.output, which the next conversion with the same workspace
 * replaces. Sources are GBK or plain ASCII, and records are compared byte for byte or parsed again
 * in the encoding they were written in.
 */
#include "converter/core/row_conversion.h"

#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"
#include "json/json_doc.h"
#include "tests/support/gbk_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace goods::converter {
namespace {

using test::gbk;

// Indexes of the drop-down.
constexpr int pdd1 = 0, pdd2 = 1;

TEST(RowConversion, WrapsTheRecordAndHonoursTheEncoding) {
    ReaderWorkspace workspace;
    // Only a name, two pictures and a SKU id are given, so the expected record also pins what
    // absent members become: 0 for the ids and the quantity, "" for the SKU's picture and prices,
    // null for goodsProperty and priceDisplay.
    const std::string source =
        gbk(R"({"goods_name":"杯","main_figures":["a"],"detail_figuers":["b"],"sku_products":[{"id":1}]})");
    RowConversion row = convertRow(source, pdd1, workspace);
    ASSERT_EQ(row.outcome, RowConversion::Outcome::Record);
    const std::string record =
        R"({"mallID":0,"goodsID":0,"goodsName":"杯","goodsProperty":null,"topGallery":[{"url":"a"}],)"
        R"("detailGallery":[{"url":"b"}],"skus":[{"skuId":1,"thumbUrl":"","quantity":0,"normalPrice":"",)"
        R"("groupPrice":"","specs":[],"priceDisplay":null}]})";
    EXPECT_EQ(workspace.output, gbk(R"({"store":{"initDataObj":{"goods":)" + record + "}}}"));

    row = convertRow(source, pdd1, workspace, RecordEncoding::Utf8);
    ASSERT_EQ(row.outcome, RowConversion::Outcome::Record);
    EXPECT_EQ(workspace.output, R"({"store":{"initDataObj":{"goods":)" + record + "}}}");

    EXPECT_EQ(convertRow(source, emptyLayoutIndex, workspace).outcome, RowConversion::Outcome::NoReader);
    EXPECT_EQ(convertRow(source, -1, workspace).outcome, RowConversion::Outcome::NoReader);
    EXPECT_EQ(convertRow(source, 42, workspace).outcome, RowConversion::Outcome::NoReader);
    // An empty text under a layout that has a reader is a failed row with a status, not a row
    // without a reader.
    row = convertRow("", pdd2, workspace);
    EXPECT_EQ(row.outcome, RowConversion::Outcome::Failed);
    EXPECT_EQ(row.status, converterTexts().jsonFailed);
}

TEST(RowConversion, GbkSecondByteBackslashIsWrittenUnescapedAndReadsBack) {
    ReaderWorkspace workspace;
    const std::string title = gbk("乗嘰标题");
    // A two-byte GBK character may end in 0x5C, the code of a backslash. Without such a byte in
    // the title the checks below would pass and prove nothing.
    ASSERT_NE(title.find('\\'), std::string::npos);
    const std::string source = gbk(R"({"goods_name":")") + title +
                               R"(","main_figures":["a"],"detail_figuers":["b"],"sku_products":[{"id":1}]})";
    const RowConversion row = convertRow(source, pdd1, workspace);
    ASSERT_EQ(row.outcome, RowConversion::Outcome::Record);
    EXPECT_NE(workspace.output.find("\"goodsName\":\"" + title + "\""), std::string::npos);
    JsonDoc reread;
    ASSERT_TRUE(reread.parse(workspace.output, JSON_ANSI_TEXT));
    EXPECT_EQ(reread.textAt("store/initDataObj/goods/goodsName"), title);
}

// Arrays nested levels deep: "[[...]]".
std::string nestedArrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(RowConversion, NoRecordIsWrittenThatTheJsonLayerCannotReadBack) {
    constexpr std::size_t limit = JsonDoc::maxNestingDepth;
    // pdd格式2 copies "property" (two levels deep in the source) to four levels deep in the
    // record, inside its three wrapping objects: a record is nested two levels deeper than its source.
    const auto propertySource = [](std::size_t levels) {
        return R"({"result":{"goods_name":"cup","property":)" + nestedArrays(levels) +
               R"(,"gallery":[{"url":"m","type":1},{"url":"d","type":2}],"sku_list":[{"sku_id":9}]}})";
    };
    // pdd格式6 reads a SKU's specs from a text: a shallow source whose record is deep all the same.
    const auto specsTextSource = [](std::size_t levels) {
        return R"({"goodsName":"cup","topGallery":[{"url":"m","type":1},{"url":"d","type":2}],)"
               R"("sku":[{"spec":")" +
               nestedArrays(levels) + R"("}]})";
    };
    // Indexes count from 0, so pdd格式6 is 5.
    const int pdd6 = 5;
    // The nesting adds up as follows. A property of limit - 4 levels makes a source of limit - 2
    // and a record of exactly limit; limit - 3 puts the record one level over. At limit - 1 the
    // source itself is limit + 1 deep, so parsing fails first, with another status. Specs sit
    // inside six levels of the record (four objects, the SKU array and the SKU), so limit - 6 is
    // the deepest text that fits.
    const struct {
        const char* what;
        std::string source;
        int layout;
        std::optional<std::string> failure;  // none: the record is written
    } cases[] = {
        {"a record at the limit", propertySource(limit - 4), pdd2, std::nullopt},
        {"a record a level past it", propertySource(limit - 3), pdd2, converterTexts().nestedTooDeep},
        {"a source at the limit", propertySource(limit - 2), pdd2, converterTexts().nestedTooDeep},
        {"a source past the limit", propertySource(limit - 1), pdd2, converterTexts().jsonFailed},
        {"detected, a source at the limit", propertySource(limit - 2), automaticLayoutIndex,
         converterTexts().nestedTooDeep},
        {"specs text, a record at the limit", specsTextSource(limit - 6), pdd6, std::nullopt},
        {"specs text at the limit", specsTextSource(limit), pdd6, converterTexts().nestedTooDeep},
    };
    for (const auto& c : cases) {
        for (const RecordEncoding encoding : {RecordEncoding::Gbk, RecordEncoding::Utf8}) {
            // A fresh workspace for each run keeps an earlier case's record from passing as this
            // one's.
            ReaderWorkspace workspace;
            const RowConversion row = convertRow(c.source, c.layout, workspace, encoding);
            if (c.failure) {
                EXPECT_EQ(row.outcome, RowConversion::Outcome::Failed) << c.what;
                EXPECT_EQ(row.status, *c.failure) << c.what;
                continue;
            }
            ASSERT_EQ(row.outcome, RowConversion::Outcome::Record) << c.what << ": " << row.status;
            JsonDoc reread;
            // The parser refuses nesting past the limit, so reading the record back proves its
            // depth; the flag has to match the encoding just written.
            EXPECT_TRUE(reread.parse(workspace.output, encoding == RecordEncoding::Gbk ? JSON_ANSI_TEXT : 0)) << c.what;
            EXPECT_EQ(reread.textAt("store/initDataObj/goods/goodsName"), "cup") << c.what;
        }
    }
}

}  // namespace
}  // namespace goods::converter
