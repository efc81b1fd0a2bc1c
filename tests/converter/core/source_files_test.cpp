#include "converter/core/source_files.h"

#include "common/encoding.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::TemporaryFolder;
using test::writeBytes;

TEST(ImportedText, GbkThatOnlyStartsLikeUtf8StaysGbk) {
    // 涓啊标题 in GBK: its first bytes form a valid three-byte UTF-8 sequence, the rest does not.
    const std::string gbkTitle = "\xE4\xB8\xB0\xA1\xB1\xEA\xCC\xE2";
    const std::string source = "{\"goods_name\":\"" + gbkTitle + "\"}";
    ASSERT_EQ(detectTextEncoding(source), TextEncoding::Utf8) << "the detection rule alone is fooled";
    EXPECT_EQ(importedText(source), source);
    EXPECT_EQ(importedText("{\"t\":\"\xE4\xB8\xAD\"}"), "{\"t\":\"\xD6\xD0\"}") << "real UTF-8 is converted";
    EXPECT_EQ(importedText(std::string("ab\0cd", 5)), "ab");
}

TEST(ImportedText, EveryEncodingOfASourceFileBecomesGbk) {
    const std::string zhong = "\xD6\xD0";  // 中 in GBK
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF{\"t\":\"\xE4\xB8\xAD\"}", "{\"t\":\"" + zhong + "\"}"},
        {"UTF-16 little-endian", std::string("\xFF\xFE{\0\x2D\x4E}\0", 8), "{" + zhong + "}"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0{\x4E\x2D\0}", 8), "{" + zhong + "}"},
        {"GBK", "{\"t\":\"" + zhong + "\"}", "{\"t\":\"" + zhong + "\"}"},
        {"ASCII", "{}", "{}"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(importedText(c.bytes), c.expected) << c.name;
}

TEST(ImportFileName, AnyDotTxtInTheNameInAnyLetterCase) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a.txt", true},   {"a.TXT", true}, {"a.TxT", true},  {"a.txt.bak", true}, {".txt", true}, {"a.txtx", true},
        {"a.json", false}, {"txt", false},  {"a_txt", false}, {"a.tx", false},     {"", false},
    };
    for (const auto& [name, imported] : cases) EXPECT_EQ(isImportFileName(name), imported) << name;
}

TEST(ImportFiles, OnlyRegularFilesWithImportNamesAreListed) {
    const TemporaryFolder folder;
    writeBytes(folder.path() / "a.txt", "a");
    writeBytes(folder.path() / "b.TXT.bak", "b");
    writeBytes(folder.path() / "c.json", "c");
    fs::create_directory(folder.path() / "folder.txt");
    std::vector<fs::path> names = listImportFiles(folder.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<fs::path>{"a.txt", "b.TXT.bak"}));
    EXPECT_TRUE(listImportFiles(folder.path() / "missing").empty());
}

TEST(SourceFileBytes, ReadWholeAndWrittenByReplacingWithNothingLeftBehind) {
    const TemporaryFolder folder;
    const fs::path file = folder.path() / "record.txt";
    const std::string bytes("{\"a\":1}\0\xD6\xD0", 10);
    ASSERT_TRUE(writeFileReplacing(file, bytes));
    EXPECT_EQ(readWholeFile(file), bytes);
    ASSERT_TRUE(writeFileReplacing(file, "new"));
    EXPECT_EQ(fileBytes(file), "new");
    EXPECT_FALSE(writeFileReplacing(folder.path() / "missing" / "record.txt", "x"));
    fs::create_directory(folder.path() / "folder.txt");
    EXPECT_FALSE(writeFileReplacing(folder.path() / "folder.txt", "x")) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(folder.path() / "folder.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
    EXPECT_EQ(readWholeFile(folder.path() / "missing.txt"), std::nullopt);
}

}  // namespace
}  // namespace goods::converter
