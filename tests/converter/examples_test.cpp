/*
 * Converts the bundled example texts as rows and writes them out as files. Each layout with an
 * example is run through convertRow under its own index, and the record left in the workspace is
 * then looked into. The second test writes the examples to a temporary folder and compares the
 * bytes on disk with exampleText.
 */
#include "converter/core/examples.h"

#include "common/file_system.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "converter_test_support.h"

#include <gtest/gtest.h>

namespace goods::converter {
namespace {

TEST(Examples, EachBundledExampleConvertsWithItsOwnLayoutButTheComponentPage) {
    int examples = 0;
    for (const Layout& layout : layouts()) {
        // Number 0 marks a drop-down entry without an example, which the count of ten at the end
        // leaves out.
        if (layout.exampleNumber == 0) continue;
        const std::string text = exampleText(layout.exampleNumber);
        ASSERT_FALSE(text.empty()) << layout.dropDownText;
        ReaderWorkspace workspace;
        const RowConversion row = convertRow(text, layout.index, workspace);
        ++examples;
        if (layout.exampleNumber == 5) {
            // A goods id mapped to the page as JSON text: the item reader finds no pictures in it.
            EXPECT_EQ(localToUtf8(row.status), "无主图|可能转换格式选择错误");
            continue;
        }
        EXPECT_EQ(row.outcome, RowConversion::Outcome::Record)
            << layout.dropDownText << ": " << localToUtf8(row.status);
        EXPECT_FALSE(workspace.record.textAt("goodsName").empty()) << layout.dropDownText;
        EXPECT_GT(workspace.record.sizeAt("skus"), 0u) << layout.dropDownText;
    }
    // Without this count an empty table would pass, as no check in the loop would run.
    EXPECT_EQ(examples, 10);
}

TEST(Examples, AreWrittenAsGbkUnderTheirNumberedNames) {
    testing::TemporaryFolder folder;
    ASSERT_TRUE(writeExamples(pathToLocal(folder.path())));
    EXPECT_EQ(localToUtf8(exampleFileName(10)), "格式10示例.txt");
    const std::string first = testing::fileBytes(folder.path() / pathFromLocal(exampleFileName(1)));
    EXPECT_EQ(first, exampleText(1));
    EXPECT_NE(first.find(testing::gbk("拼多多商品详情")), std::string::npos) << "pdd格式1 names its platform";
    EXPECT_EQ(detectTextEncoding(first), TextEncoding::Ansi);
}

}  // namespace
}  // namespace goods::converter
