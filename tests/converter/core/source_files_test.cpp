#include "converter/core/source_files.h"

#include "common/encoding.h"
#include "common/file_system.h"
#include "common/program_start.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process_runner.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/thread_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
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
    // E4 B8 B0 is a complete UTF-8 character, but the A1 after it cannot start another. Read as
    // GBK the same bytes pair up as E4B8, B0A1, B1EA, CCE2, so the text must come back unchanged.
    const std::string source = "{\"goods_name\":\"" + gbkTitle + "\"}";
    ASSERT_EQ(detectTextEncoding(source), TextEncoding::Utf8) << "the detection rule alone is fooled";
    EXPECT_EQ(importedText(source), source);
    EXPECT_EQ(importedText("{\"t\":\"\xE4\xB8\xAD\"}"), "{\"t\":\"\xD6\xD0\"}") << "real UTF-8 is converted";
    // The text ends at the first zero byte. The length 5 is needed, since a string built from the
    // bare literal would stop there by itself.
    EXPECT_EQ(importedText(std::string("ab\0cd", 5)), "ab");
}

TEST(ImportedText, EveryEncodingOfASourceFileBecomesGbk) {
    const std::string zhong = "\xD6\xD0";  // 中 in GBK
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // The UTF-16 rows give their length, 8 bytes, because they contain zeros. 中 is U+4E2D, stored
    // as 2D 4E in little-endian and 4E 2D in big-endian order. The byte-order marks do not appear
    // in the expected text.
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
    // The dot is required, so "a_txt" is refused, but ".txt" need not be at the end: "a.txt.bak"
    // and "a.txtx" are imported.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a.txt", true},   {"a.TXT", true}, {"a.TxT", true},  {"a.txt.bak", true}, {".txt", true}, {"a.txtx", true},
        {"a.json", false}, {"txt", false},  {"a_txt", false}, {"a.tx", false},     {"", false},
    };
    for (const auto& [name, imported] : cases) EXPECT_EQ(isImportFileName(name), imported) << name;
}

TEST(RecordName, OnlyNamesThatStayInTheFolderArePlain) {
    // Control characters, a leading dot and characters outside the basic plane are accepted.
    // Refused are the empty name, the two dot names and whatever contains a slash, since joined to
    // a folder these could lead elsewhere.
    const std::vector<std::pair<fs::path, bool>> cases = {
        {"x.txt", true},     {"a\tb\nc.txt", true}, {fs::path(u8"e\U0001F600.txt"), true},
        {".~x", true},       {"", false},           {".", false},
        {"..", false},       {"a/x.txt", false},    {"/x.txt", false},
        {"../x.txt", false},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(isPlainFileName(name), plain) << name;
}

TEST(ImportFiles, OnlyRegularFilesWithImportNamesAreListedInNameOrder) {
    const TemporaryFolder folder;
    // Made out of name order, so that neither creation order nor its reverse is the name order.
    for (const char* name : {"m.txt", "b.TXT.bak", "z.txt", "a.txt", "c.json", "k.txt"})
        writeBytes(folder.path() / name, name);
    // This folder has an import name and must still be missing from the list.
    fs::create_directory(folder.path() / "folder.txt");
    EXPECT_EQ(listImportFiles(folder.path()), (std::vector<fs::path>{"a.txt", "b.TXT.bak", "k.txt", "m.txt", "z.txt"}));
    EXPECT_TRUE(listImportFiles(folder.path() / "missing").empty());
}

TEST(SourceFileBytes, ReadWholeAndWrittenByReplacingWithNothingLeftBehind) {
    const TemporaryFolder folder;
    const fs::path file = folder.path() / "record.txt";
    // Seven bytes of JSON, a zero byte and two GBK bytes make 10. The zero shows that neither
    // writing nor reading stops early.
    const std::string bytes("{\"a\":1}\0\xD6\xD0", 10);
    ASSERT_TRUE(writeFileReplacing(file, bytes));
    EXPECT_EQ(readWholeFile(file), bytes);
    ASSERT_TRUE(writeFileReplacing(file, "new"));
    EXPECT_EQ(fileBytes(file), "new");
    EXPECT_FALSE(writeFileReplacing(folder.path() / "missing" / "record.txt", "x"));
    fs::create_directory(folder.path() / "folder.txt");
    EXPECT_FALSE(writeFileReplacing(folder.path() / "folder.txt", "x")) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(folder.path() / "folder.txt"));
    // The two entries are record.txt and folder.txt, so the failed writes must have cleaned up as
    // well.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
    EXPECT_EQ(readWholeFile(folder.path() / "missing.txt"), std::nullopt);
}

// Written through the held folder, files come out as writeFileReplacing writes them by path: new,
// replacing, refused where a folder stands, and never leaving a temporary file. A name that is no
// plain name, and a folder that is gone from under its name, go by path.
TEST(SourceFileBytes, AHeldFolderWritesWhatWritingByPathWrites) {
    const TemporaryFolder folder;
    const fs::path held = folder.path() / "records";
    fs::create_directory(held);
    {
        const OpenFolder open(held);
        EXPECT_EQ(open.path(), held);
        const std::string bytes("{\"a\":1}\0\xD6\xD0", 10);
        ASSERT_TRUE(open.writeFileReplacing("record.txt", bytes));
        EXPECT_EQ(fileBytes(held / "record.txt"), bytes);
        ASSERT_TRUE(open.writeFileReplacing("record.txt", "new"));
        EXPECT_EQ(fileBytes(held / "record.txt"), "new");
        fs::create_directory(held / "folder.txt");
        EXPECT_FALSE(open.writeFileReplacing("folder.txt", "x")) << "a folder is not replaced";
        fs::create_directory(held / "inner");
        ASSERT_TRUE(open.writeFileReplacing(fs::path("inner") / "deeper.txt", "by path"));
        EXPECT_EQ(fileBytes(held / "inner" / "deeper.txt"), "by path");
        EXPECT_EQ(std::distance(fs::directory_iterator(held), fs::directory_iterator()), 3)
            << "no temporary file is left behind";

        // The folder removed and made again under its name: records go where the name leads.
        fs::remove_all(held);
        fs::create_directory(held);
        ASSERT_TRUE(open.writeFileReplacing("again.txt", "again"));
        EXPECT_EQ(fileBytes(held / "again.txt"), "again");
    }
    // A folder that is not there when it is held: by path, once it is there.
    const OpenFolder missing(folder.path() / "later");
    EXPECT_FALSE(missing.writeFileReplacing("x.txt", "x"));
    fs::create_directory(folder.path() / "later");
    ASSERT_TRUE(missing.writeFileReplacing("x.txt", "x"));
    EXPECT_EQ(fileBytes(folder.path() / "later" / "x.txt"), "x");
}

// Files are read in pieces: every byte value, at every piece's edge, comes back in its place.
TEST(SourceFileBytes, FilesLongerThanOnePieceComeBackWhole) {
    const TemporaryFolder folder;
    for (const std::size_t size : {std::size_t{1}, std::size_t{65536}, std::size_t{65537}, std::size_t{300007}}) {
        std::string bytes(size, '\0');
        // The i / 251 term keeps the pattern from repeating every 256 bytes. Bytes 65536 apart
        // differ by 5 or 6 (261 or 262 modulo 256), so a block of that size read twice or swapped
        // is noticed.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        const fs::path file = folder.path() / ("piece-" + std::to_string(size) + ".txt");
        writeBytes(file, bytes);
        EXPECT_EQ(readWholeFile(file), bytes) << size;
    }
}

// A temporary file lies in the record's folder for a moment, and with an import name a listing
// could pick it up as a source. Both numbers must shape the name: one separates processes, the
// other the writes within a process.
TEST(TemporaryRecordFile, NameIsShortAndNeverAnImportName) {
    const std::vector<std::pair<unsigned long long, unsigned long long>> cases = {
        {0, 0}, {1, 2}, {4194304, 99}, {~0ULL, ~0ULL}};
    for (const auto& [process, serial] : cases) {
        const std::string name = temporaryFileName(process, serial);
        EXPECT_FALSE(isImportFileName(name)) << name;
        EXPECT_LE(name.size(), 64u) << name;
    }
    EXPECT_NE(temporaryFileName(1, 2), temporaryFileName(2, 1));
    EXPECT_NE(temporaryFileName(1, 2), temporaryFileName(1, 3));
}

TEST(TemporaryRecordFile, LongestFileNamesAreWritten) {
    const TemporaryFolder folder;
    // 251 bytes: within the 255-byte limit, but not with a suffix added to it.
    const fs::path longName = folder.path() / (std::string(247, 'n') + ".txt");
    ASSERT_TRUE(writeFileReplacing(longName, "long"));
    EXPECT_EQ(fileBytes(longName), "long");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// Shared by both processes, so that their writes overlap for as long as possible.
constexpr int kRecordWrites = 100;
// Carries the record's path to the second process. Its absence makes the helper skip itself in a
// normal run.
constexpr const char* kOtherWriterRecord = "GOODS_OTHER_WRITER_RECORD";

// Not a test of its own: the other process of the test below, a second copy of this program.
// It says it is ready, then writes its record as often as the first process writes its own.
TEST(TemporaryRecordFileOtherWriter, WritesTheSharedRecord) {
    const std::optional<std::string> recordText = environmentVariable(kOtherWriterRecord);
    if (!recordText) GTEST_SKIP() << "runs only when the two-process test starts it";
    const fs::path record = pathFromUtf8(*recordText);
    writeBytes(record.parent_path() / "ready", "");
    const std::string theirs(256 * 1024, 'c');
    bool allWritten = true;
    // The &= operator does not short-circuit, so the remaining writes are still made after a
    // failure and the first process keeps its competitor.
    for (int i = 0; i < kRecordWrites; ++i) allWritten &= writeFileReplacing(record, theirs);
    // Ends the process at once, without gtest's closing work, and hands the result over as the
    // exit status.
    std::_Exit(allWritten ? 0 : 1);
}

TEST(TemporaryRecordFile, TwoProcessesWritingOneRecordNeverShareATemporaryFile) {
    const TemporaryFolder folder;
    const fs::path record = folder.path() / "x.txt";
    const std::string mine(256 * 1024, 'p');
    // Both processes count their temporary files from the same number, and they start together, as
    // two commands started at once would.
    test::ProcessResult other;
    // The call runs in a thread because it delivers the finished process's result, while this
    // thread has to write at the same time. The variable other may be read only after the join.
    std::thread otherProcess([&] {
        test::ProcessOptions options;
        options.environment = {{kOtherWriterRecord, pathToUtf8(record)}};
        other = test::runProcess(test::currentExecutable(),
                                 {"--gtest_filter=TemporaryRecordFileOtherWriter.*"}, options);
    });
    // The other process says it is ready through a file: there is nothing else to wait on.
    const bool otherReady = test::becomesTrue([&] { return fs::exists(folder.path() / "ready"); });
    int failures = 0;
    for (int i = 0; i < kRecordWrites; ++i) failures += writeFileReplacing(record, mine) ? 0 : 1;
    otherProcess.join();
    // Removed before the count below, which expects the record alone.
    fs::remove(folder.path() / "ready");
    EXPECT_TRUE(otherReady);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(other.exitStatus, 0) << "the other process failed a write\n" << other.out << other.err;
    const std::string last = fileBytes(record);
    EXPECT_TRUE(last == mine || last == std::string(256 * 1024, 'c')) << "one whole record, not a mixture";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

}  // namespace
}  // namespace goods::converter
