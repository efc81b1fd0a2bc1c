/*
 * Writes the full set of example files into a temporary folder and holds the folder against what
 * the example functions return: file names, bytes, detected encoding, and the text a later import
 * would give. The numbers just outside the range, 0 and 11, have an empty text.
 */
#include "converter/core/examples.h"

#include "common/encoding.h"
#include "common/file_system.h"
#include "converter/core/source_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gbk_text.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;

// How each example converts is in the layout detection test, which runs every example under its
// own layout and detected.
TEST(Examples, AreWrittenAsGbkUnderTheirNumberedNames) {
    test::TemporaryFolder folder;
    ASSERT_TRUE(writeExamples(pathToLocal(folder.path())));
    EXPECT_EQ(localToUtf8(exampleFileName(10)), "格式10示例.txt");
    std::set<fs::path> expectedNames;
    for (int number = 1; number <= 10; ++number) {
        const fs::path name = pathFromLocal(exampleFileName(number));
        expectedNames.insert(name);
        const std::string written = test::fileBytes(folder.path() / name);
        EXPECT_FALSE(written.empty()) << number;
        EXPECT_EQ(written, exampleText(number)) << number;
        EXPECT_EQ(importedText(written), written) << number << " reads back unchanged on import";
    }
    // A directory listing comes in no fixed order, so both sides are sets. Comparing whole sets
    // also catches a file too many, which the loop above, looking up one expected name at a time,
    // would not notice.
    std::set<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, expectedNames);
    EXPECT_NE(exampleText(1).find(test::gbk("拼多多商品详情")), std::string::npos) << "pdd格式1 names its platform";
    EXPECT_EQ(detectTextEncoding(exampleText(1)), TextEncoding::Ansi);
    EXPECT_EQ(exampleText(0), "");
    EXPECT_EQ(exampleText(11), "");
}

}  // namespace
}  // namespace goods::converter
