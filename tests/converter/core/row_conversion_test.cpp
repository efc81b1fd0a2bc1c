/*
 * Checks convertRow, which runs one source text through the reader of a layout index, wraps the
 * record in the store/initDataObj/goods envelope and leaves it in workspace.output. The returned
 * outcome tells whether that output is a record, the layout has no reader, or the reader failed
 * with a status. The output must therefore be read before the next call with the same workspace.
 */
#include "converter/core/row_conversion.h"

#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"
#include "json/json_doc.h"
#include "tests/support/gbk_text.h"

#include <gtest/gtest.h>

#include <string>

namespace goods::converter {
namespace {

using test::gbk;

// Indexes of the drop-down.
constexpr int pdd1 = 0, pdd2 = 1;

TEST(RowConversion, WrapsTheRecordAndHonoursTheEncoding) {
    ReaderWorkspace workspace;
    const std::string source =
        gbk(R"({"goods_name":"杯","main_figures":["a"],"detail_figuers":["b"],"sku_products":[{"id":1}]})");
    RowConversion row = convertRow(source, pdd1, workspace);
    ASSERT_EQ(row.outcome, RowConversion::Outcome::Record);
    const std::string record =
        R"({"mallID":0,"goodsID":0,"goodsName":"杯","goodsProperty":null,"topGallery":[{"url":"a"}],)"
        R"("detailGallery":[{"url":"b"}],"skus":[{"skuId":1,"thumbUrl":"","quantity":0,"normalPrice":"",)"
        R"("groupPrice":"","specs":[],"priceDisplay":null}]})";
    // Exact equality here and after the second call shows that the output is replaced, not
    // appended to. Without an encoding argument it is GBK.
    EXPECT_EQ(workspace.output, gbk(R"({"store":{"initDataObj":{"goods":)" + record + "}}}"));

    row = convertRow(source, pdd1, workspace, RecordEncoding::Utf8);
    ASSERT_EQ(row.outcome, RowConversion::Outcome::Record);
    EXPECT_EQ(workspace.output, R"({"store":{"initDataObj":{"goods":)" + record + "}}}");

    // An index outside the table is answered like the empty layout, with NoReader, so callers need
    // no range check of their own.
    EXPECT_EQ(convertRow(source, emptyLayoutIndex, workspace).outcome, RowConversion::Outcome::NoReader);
    EXPECT_EQ(convertRow(source, -1, workspace).outcome, RowConversion::Outcome::NoReader);
    EXPECT_EQ(convertRow(source, 42, workspace).outcome, RowConversion::Outcome::NoReader);
    row = convertRow("", pdd2, workspace);
    EXPECT_EQ(row.outcome, RowConversion::Outcome::Failed);
    EXPECT_EQ(row.status, converterTexts().jsonFailed);
}

TEST(RowConversion, GbkSecondByteBackslashIsWrittenUnescapedAndReadsBack) {
    ReaderWorkspace workspace;
    const std::string title = gbk("乗嘰标题");
    // Without a 0x5C byte in the title the rest would prove nothing. A writer that works byte by
    // byte would double it, and the search for the unchanged title would fail.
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

}  // namespace
}  // namespace goods::converter
