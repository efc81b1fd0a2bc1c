// Converting files on worker threads: what a file that cannot be read and inputs that share a
// record name end with.

#include "converter/core/parallel_conversion.h"

#include "common/encoding.h"
#include "common/file_system.h"
#include "converter/core/converter_texts.h"
#include "converter/core/source_files.h"
#include "tests/converter/core/failing_row.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gbk_text.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::gbk;
using test::TemporaryFolder;
using test::writeBytes;

// A small source for the layout with index 1, which the settings below name by that number. The
// whole text is turned into GBK, so the goods name is given in UTF-8, and it must need no JSON
// escaping because it is pasted in as it is.
std::string pdd2Source(const std::string& goodsName) {
    return gbk(R"({"result":{"goods_name":")" + goodsName + R"(","gallery":[{"type":1},{"type":2}],"sku_list":[{}]}})");
}

// The statuses of the files (as UTF-8) and the record paths, for every thread count.
struct Outcomes {
    std::vector<std::string> statuses;
    std::vector<fs::path> records;
};

Outcomes convertAll(const std::vector<SourceFile>& files, const fs::path& out, int threads) {
    Outcomes outcomes;
    const ParallelSettings settings{1, out, RecordEncoding::Gbk, threads};
    // The callback appends without a lock and ignores the index it is given. The expectations in
    // the tests thus hold only as long as outcomes are reported one at a time and in the order of
    // the inputs, whatever the thread count.
    convertFiles(files, settings, [&](std::size_t, const FileOutcome& outcome) {
        outcomes.statuses.push_back(localToUtf8(outcome.status));
        outcomes.records.push_back(outcome.record);
    });
    return outcomes;
}

TEST(ParallelConversion, UnreadableFilesFailAsSuchAndOnlyThey) {
    const TemporaryFolder folder;
    const fs::path out = folder.path() / "out";
    fs::create_directory(out);
    writeBytes(folder.path() / "empty.txt", "");
    writeBytes(folder.path() / "broken.txt", "{");
    // The length is given explicitly: a plain "\0" literal read as a C string would end at once
    // and write an empty file, repeating the case above.
    writeBytes(folder.path() / "zero.txt", std::string(1, '\0'));
    fs::create_directory(folder.path() / "folder.txt");
    std::vector<SourceFile> files = {
        {folder.path() / "vanished.txt", "vanished.txt"},  // listed, then gone before it was read
        {folder.path() / "folder.txt", "folder.txt"},
    };
    std::vector<std::string> expected = {"读取失败", "读取失败"};
#ifndef _WIN32  // Windows has no FIFOs
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that did not refuse it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((folder.path() / "fifo.txt").c_str(), 0600), 0);
    files.push_back({folder.path() / "fifo.txt", "fifo.txt"});
    expected.push_back("读取失败");
    EXPECT_EQ(readWholeFile(folder.path() / "fifo.txt"), std::nullopt);
#endif
    files.insert(files.end(), {{folder.path() / "empty.txt", "empty.txt"},
                               {folder.path() / "broken.txt", "broken.txt"},
                               {folder.path() / "zero.txt", "zero.txt"}});
    expected.insert(expected.end(), {"json分析失败", "json分析失败", "json分析失败"});
    for (const int threads : {1, 3}) {
        const Outcomes outcomes = convertAll(files, out, threads);
        EXPECT_EQ(outcomes.statuses, expected) << threads;
        // A failed input still reports an outcome, with an empty record path, so the list is as
        // long as the input list.
        EXPECT_EQ(outcomes.records, std::vector<fs::path>(files.size())) << threads;
    }
    // An empty file is read successfully as an empty text, whereas an unreadable one gives
    // nullopt. That difference is why "empty.txt" ends with the JSON status and not the read
    // status.
    EXPECT_EQ(readWholeFile(folder.path() / "empty.txt"), std::string());
    EXPECT_TRUE(fs::is_empty(out));
}

TEST(ParallelConversion, NamesGbkCannotHoldKeepTheirOwnRecords) {
    const TemporaryFolder folder;
    const fs::path out = folder.path() / "out";
    fs::create_directory(out);
    // Both names are "e?.txt" in GBK; the records keep the real names, the statuses show GBK.
    const std::vector<std::pair<fs::path, std::string>> names = {{fs::path(u8"e\U0001F600.txt"), "一"},
                                                                 {fs::path(u8"e\U0001F601.txt"), "二"}};
    std::vector<SourceFile> files;
    for (const auto& [name, goodsName] : names) {
        writeBytes(folder.path() / name, pdd2Source(goodsName));
        files.push_back({folder.path() / name, name});
    }
    const Outcomes outcomes = convertAll(files, out, 2);
    // Both inputs show the same path, since the character that differs becomes "?" in either name.
    // The status text therefore cannot tell the records apart; the record paths below can.
    const std::string shown = "成功/保存成功→→[" + (out / "e?.txt").string() + "]";
    EXPECT_EQ(outcomes.statuses, (std::vector<std::string>{shown, shown}));
    EXPECT_EQ(outcomes.records, (std::vector<fs::path>{out / names[0].first, out / names[1].first}));
    // Finding each goods name in its own file shows that neither record overwrote the other and
    // that they were not swapped.
    for (const auto& [name, goodsName] : names) {
        EXPECT_NE(fileBytes(out / name).find(gbk(goodsName)), std::string::npos) << goodsName;
    }
    EXPECT_FALSE(fs::exists(out / "e?.txt"));
}

TEST(ParallelConversion, TheFirstSavedInputOfANameKeepsItsRecord) {
    const TemporaryFolder folder;
    const fs::path out = folder.path() / "out";
    fs::create_directories(out);
    for (const char* sub : {"a", "b", "c"}) fs::create_directory(folder.path() / sub);
    // This input comes first but does not convert, so it must not claim the name. "b/x.txt" gets
    // the record, and "c/x.txt" converts but is refused at saving. "y.txt" from the same folder is
    // not affected.
    writeBytes(folder.path() / "a" / "x.txt", "{broken");
    writeBytes(folder.path() / "b" / "x.txt", pdd2Source("第二"));
    writeBytes(folder.path() / "c" / "x.txt", pdd2Source("第三"));
    writeBytes(folder.path() / "c" / "y.txt", pdd2Source("别的"));
    const std::vector<SourceFile> files = {
        {folder.path() / "a" / "x.txt", "x.txt"},
        {folder.path() / "b" / "x.txt", "x.txt"},
        {folder.path() / "c" / "x.txt", "x.txt"},
        {folder.path() / "c" / "y.txt", "y.txt"},
    };
    const std::string x = (out / "x.txt").string();
    const std::string y = (out / "y.txt").string();
    // Both passes write to the same folder, so in the second one "x.txt" is already there from the
    // first. Only inputs of the same run compete for a name; a record left by an earlier run does
    // not block saving.
    for (const int threads : {1, 2}) {
        const Outcomes outcomes = convertAll(files, out, threads);
        EXPECT_EQ(outcomes.statuses,
                  (std::vector<std::string>{"json分析失败", "成功/保存成功→→[" + x + "]",
                                            "成功/保存失败|与前面的文件同名", "成功/保存成功→→[" + y + "]"}))
            << threads;
        EXPECT_EQ(outcomes.records, (std::vector<fs::path>{"", x, "", y})) << threads;
        // The statuses alone would not show whether the refused third input had still overwritten
        // the record, so its content is checked for the second input's name.
        EXPECT_NE(fileBytes(out / "x.txt").find(gbk("第二")), std::string::npos) << threads;
    }
}

TEST(ParallelConversion, ARowThatRunsOutOfMemoryFailsAloneAndTheOthersAreSaved) {
    const TemporaryFolder folder;
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt", "d.txt"};
    std::vector<SourceFile> files;
    for (const std::string& name : names) {
        // The second file carries the marker that makes its row fail.
        writeBytes(folder.path() / name, pdd2Source(name == "b.txt" ? "fails-here" : name));
        // Apart from the marked file, the file name doubles as the goods name, which lets the
        // check at the end tell whose data a record holds.
        files.push_back({folder.path() / name, name});
    }
    for (const test::MemoryFailure failure : {test::MemoryFailure::BadAlloc, test::MemoryFailure::LengthError}) {
        for (const int threads : {1, 2}) {
            const std::string label =
                "threads " + std::to_string(threads) + ", failure " + std::to_string(static_cast<int>(failure));
            // Each combination gets a folder of its own, because the listing below must show
            // exactly what this one run left.
            const fs::path out =
                folder.path() / ("out" + std::to_string(threads) + std::to_string(static_cast<int>(failure)));
            fs::create_directory(out);
            // Must be alive during the conversion and gone before the next pass sets its own
            // failure. As a local of the loop body it clears the hook at the end of each pass,
            // also when an assertion leaves the test early.
            const test::FailingRow failing("fails-here", failure);
            std::vector<std::string> statuses;
            const ParallelSettings settings{1, out, RecordEncoding::Gbk, threads};
            const ConversionSummary summary = convertFiles(
                files, settings,
                [&](std::size_t, const FileOutcome& outcome) { statuses.push_back(localToUtf8(outcome.status)); });
            std::vector<std::string> expected;
            for (const std::string& name : names) {
                expected.push_back(name == "b.txt" ? "内存不足|文件过大"
                                                   : "成功/保存成功→→[" + (out / name).string() + "]");
            }
            EXPECT_EQ(statuses, expected) << label;
            // The failed row counts as a row but not as converted, so 4 rows give 3 converted and
            // one failure under its status.
            EXPECT_EQ(summary.rows, 4) << label;
            EXPECT_EQ(summary.converted, 3) << label;
            EXPECT_EQ(summary.failures, (std::vector<std::pair<std::string, int>>{{converterTexts().outOfMemory, 1}}))
                << label;
            // Nothing of the failed row under its name, and no scratch file left behind.
            std::set<std::string> written;
            for (const auto& entry : fs::directory_iterator(out)) written.insert(entry.path().filename().string());
            EXPECT_EQ(written, (std::set<std::string>{"a.txt", "c.txt", "d.txt"})) << label;
            EXPECT_NE(fileBytes(out / "d.txt").find("d.txt"), std::string::npos) << label;
        }
    }
}

// A row of a large source gives its memory back before the worker's next row: the rows after it,
// in either encoding, come out byte for byte as from a worker that never saw the large one.
TEST(ParallelConversion, RowsAfterALargeSourceConvertAsOnTheirOwn) {
    const TemporaryFolder folder;
    // The name alone is longer than the large-source size, so the whole source is past it whatever
    // the text around the name adds.
    const std::string longName(kLargeSourceBytes + 100, 'n');
    writeBytes(folder.path() / "a.txt", pdd2Source("前面"));
    writeBytes(folder.path() / "large.txt", pdd2Source(longName));
    writeBytes(folder.path() / "b.txt", pdd2Source("后面"));
    std::vector<SourceFile> files;
    for (const char* name : {"a.txt", "large.txt", "b.txt"}) files.push_back({folder.path() / name, name});
    for (const RecordEncoding encoding : {RecordEncoding::Gbk, RecordEncoding::Utf8}) {
        const fs::path alone = folder.path() / ("alone-" + std::to_string(static_cast<int>(encoding)));
        fs::create_directories(alone);
        // The baseline: the two small files in the same order and encoding, on one thread and
        // without the large one between them.
        convertFiles({files[0], files[2]}, {1, alone, encoding, 1}, [](std::size_t, const FileOutcome&) {});
        // With one thread the same worker must take "b.txt" right after the large source, which is
        // the case that matters here. With two, the rows may be shared out differently, and the
        // bytes still have to match.
        for (const int threads : {1, 2}) {
            const fs::path out = alone.string() + "-with-large-" + std::to_string(threads);
            fs::create_directories(out);
            int saved = 0;
            // An outcome with a record path adds 1, so 3 means that the large source was saved as
            // well.
            convertFiles(files, {1, out, encoding, threads},
                         [&](std::size_t, const FileOutcome& outcome) { saved += !outcome.record.empty(); });
            EXPECT_EQ(saved, 3) << threads;
            EXPECT_EQ(fileBytes(out / "a.txt"), fileBytes(alone / "a.txt")) << threads;
            EXPECT_EQ(fileBytes(out / "b.txt"), fileBytes(alone / "b.txt")) << threads;
            // The name is plain ASCII and has the same bytes in GBK and UTF-8, so one search
            // serves both encodings. The quotes on both sides make sure that the long name was not
            // cut short.
            EXPECT_NE(fileBytes(out / "large.txt").find("\"goodsName\":\"" + longName + "\""), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace goods::converter
