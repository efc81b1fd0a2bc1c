/*
 * Drives whole conversion runs against an in-memory window and checks what each run left in the
 * rows, on disk and in the returned summary. A test fills the view's rows, takes settings that
 * point into its own temporary folder, and calls run(), which reads cells and writes statuses
 * through the view. Tests that must interfere at a fixed point hook onStatus, since it fires
 * inside the run's own status write. Texts go in and are compared in the local encoding, with
 * readable UTF-8 literals converted by gbk(). The last test needs no view or folder: it feeds
 * hand-made summaries to runSummaryText.
 */
#include "converter/core/conversion_run.h"

#include "common/file_system.h"
#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"
#include "tests/converter/core/failing_row.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gbk_text.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

using test::fileBytes;
using test::gbk;
using test::TemporaryFolder;

// Tests fill this by position as name, data, status. All three are strings, so reordering the
// fields would still compile but would feed names or statuses to the run as records.
struct Row {
    std::string name;
    std::string data;
    std::string status;
};

// The file list and controls of the window, in memory, with a record of what the run did.
class MemoryView : public ConversionView {
public:
    std::vector<Row> rows;
    int layout = 0;
    // These records only grow, also across several runs on one view. That is why tests that run in
    // a loop look at openedFolders.back() and not at the whole list.
    std::vector<std::string> notices;
    std::vector<std::string> openedFolders;
    std::vector<bool> startEnabled;
    int layoutReads = 0;
    std::function<void(int row, const std::string& status)> onStatus;  // called after each status write

    // Taken from the vector on each call, so a row list cleared in the middle of a run is seen at
    // once.
    int rowCount() override { return static_cast<int>(rows.size()); }
    std::string readCell(int row, int column) override {
        // A row past the end reads as empty text, which keeps the fake usable after a test has
        // cleared the rows.
        if (row >= rowCount()) return {};
        const Row& r = rows[static_cast<std::size_t>(row)];
        return column == nameColumn ? r.name : column == dataColumn ? r.data : column == statusColumn ? r.status : "";
    }
    void writeCell(int row, int column, const std::string& text) override {
        // A write to any column but the status fails the test and leaves the row as it was.
        // ASSERT_EQ returns from this function only, so the run itself carries on.
        ASSERT_EQ(column, statusColumn);
        if (row >= rowCount()) return;
        rows[static_cast<std::size_t>(row)].status = text;
        // The callback comes last because a handler may clear rows. Nothing here touches the row
        // afterwards, and a write to a row that is already gone returns above without calling it.
        if (onStatus) onStatus(row, text);
    }
    void showRow(int) override {}
    int layoutIndex() override {
        // Counting the reads shows how many rows got as far as asking for a layout.
        ++layoutReads;
        return layout;
    }
    void enableStart(bool enabled) override { startEnabled.push_back(enabled); }
    void showNotice(const std::string& text) override { notices.push_back(text); }
    void openFolder(const std::string& folder) override { openedFolders.push_back(folder); }
};

// A record that converts with layout 0. Other rows vary it, for instance with an empty
// main_figures list to provoke the missing-images status.
const std::string goodRecordSource =
    R"({"goods_name":"杯子","main_figures":["a"],"detail_figuers":["b"],"sku_products":[{"id":1}]})";

class ConversionRunTest : public ::testing::Test {
protected:
    TemporaryFolder home;
    MemoryView view;

    // outputFolder stays at its default here, so the run makes its own dated folder below
    // programFolder. Tests that need a known path set outputFolder on the returned copy.
    ConversionRunSettings settings() const {
        ConversionRunSettings s;
        s.programFolder = pathToLocal(home.path());
        return s;
    }
};

TEST_F(ConversionRunTest, ConvertsEveryRowIntoTheDatedFolderAndReportsEachOutcome) {
    // One row for each outcome: a good record, text that is not JSON, and JSON without main
    // images. The status "old" must be replaced, so a leftover text cannot pass for a result.
    view.rows = {{"a.txt", gbk(goodRecordSource), ""},
                 {"bad.txt", "{not json", "old"},
                 {"c.txt.bak", gbk(R"({"main_figures":[]})"), ""}};
    const ConversionSummary summary = ConversionRun(view, settings()).run();

    ASSERT_TRUE(summary.folderCreated);
    const std::filesystem::path folder = pathFromLocal(summary.outputFolder);
    EXPECT_EQ(folder.parent_path(), home.path() / pathFromLocal(converterTexts().resultFolderName));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The folder is named after the start time: "2024年05月06日 15时04分05秒".
    EXPECT_EQ(localToUtf8(pathToLocal(folder.filename())).size(), std::string("2024年05月06日 15时04分05秒").size());

    const std::string path = pathToLocal(folder / "a.txt");
    EXPECT_EQ(view.rows[0].status, savedStatus(path));
    // Spells the text out, since comparing with savedStatus alone would also pass if that
    // function's wording changed.
    EXPECT_EQ(localToUtf8(view.rows[0].status), "成功/保存成功→→[" + localToUtf8(path) + "]");
    EXPECT_EQ(view.rows[1].status, converterTexts().jsonFailed);
    EXPECT_EQ(view.rows[2].status, converterTexts().noMainImages);
    // The input key is goods_name and the output key goodsName, so a plain copy of the record
    // would not match.
    EXPECT_NE(fileBytes(folder / "a.txt").find(gbk("\"goodsName\":\"杯子\"")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "c.txt.bak"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no temporary files are left behind";

    EXPECT_EQ(summary.converted, 1);
    EXPECT_EQ(summary.failed(), 2);
    EXPECT_EQ(view.startEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(view.openedFolders, std::vector<std::string>{summary.outputFolder});
    EXPECT_TRUE(view.notices.empty());
    EXPECT_EQ(view.layoutReads, 3) << "the layout is read once per row";
}

TEST_F(ConversionRunTest, ARowThatRunsOutOfMemoryFailsAloneAndTheRunGoesOn) {
    // Plain ASCII, so it needs no gbk(). The marker fails-here appears in this row only, which
    // leaves a.txt and c.txt to convert normally.
    const std::string failing =
        R"({"goods_name":"fails-here","main_figures":["a"],"detail_figuers":["b"],"sku_products":[{"id":1}]})";
    // Runs once with a fixed layout and once with the automatic choice, as both must confine the
    // failure to its row.
    for (const int layout : {0, automaticLayoutIndex}) {
        view.rows = {
            {"a.txt", gbk(goodRecordSource), ""}, {"b.txt", failing, ""}, {"c.txt", gbk(goodRecordSource), ""}};
        view.layout = layout;
        // Needs a name to live until the end of the iteration; an unnamed temporary would be
        // destroyed before the run starts.
        const test::FailingRow failingRow("fails-here");
        const ConversionSummary summary = ConversionRun(view, settings()).run();

        const std::filesystem::path folder = pathFromLocal(summary.outputFolder);
        EXPECT_EQ(view.rows[0].status, savedStatus(pathToLocal(folder / "a.txt"))) << layout;
        EXPECT_EQ(localToUtf8(view.rows[1].status), "内存不足|文件过大") << layout;
        EXPECT_EQ(view.rows[2].status, savedStatus(pathToLocal(folder / "c.txt"))) << layout;
        EXPECT_FALSE(std::filesystem::exists(folder / "b.txt")) << layout;
        EXPECT_EQ(summary.converted, 2) << layout;
        EXPECT_EQ(summary.failures, (std::vector<std::pair<std::string, int>>{{converterTexts().outOfMemory, 1}}))
            << layout;
        EXPECT_EQ(view.openedFolders.back(), summary.outputFolder) << "the run ends as it always does";
    }
}

TEST_F(ConversionRunTest, StopMidRunStartsNoFurtherRowAndWritesNothingMore) {
    view.rows = {{"1.txt", gbk(goodRecordSource), ""},
                 {"2.txt", gbk(goodRecordSource), ""},
                 {"3.txt", gbk(goodRecordSource), "earlier"}};
    std::stop_source stop;
    view.onStatus = [&](int row, const std::string& status) {
        // Asks for the stop once row 1 is marked as converting and before its result is written.
        // Row 0 is finished by then and row 2 not yet begun, so the three rows show three
        // different states afterwards.
        if (row == 1 && status == converterTexts().converting) stop.request_stop();
    };
    const ConversionSummary summary = ConversionRun(view, settings()).run(stop.get_token());

    EXPECT_TRUE(summary.stopped);
    EXPECT_TRUE(isSavedStatus(view.rows[0].status));
    // The interrupted row keeps its in-progress text: it gets neither a result nor a file.
    EXPECT_EQ(view.rows[1].status, converterTexts().converting);
    EXPECT_EQ(view.rows[2].status, "earlier");
    const std::filesystem::path folder = pathFromLocal(summary.outputFolder);
    EXPECT_TRUE(std::filesystem::exists(folder / "1.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "2.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "3.txt"));
    EXPECT_TRUE(view.openedFolders.empty()) << "a stopped run does not open its folder";
    EXPECT_EQ(view.startEnabled, std::vector<bool>{false}) << "the stop itself enables start, not the run";
}

TEST_F(ConversionRunTest, EmptyListStillMakesAndOpensTheFolder) {
    const ConversionSummary summary = ConversionRun(view, settings()).run();
    EXPECT_TRUE(summary.folderCreated);
    EXPECT_TRUE(directoryExists(summary.outputFolder));
    EXPECT_EQ(view.openedFolders, std::vector<std::string>{summary.outputFolder});
    EXPECT_EQ(view.startEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(summary.rows, 0);
}

TEST_F(ConversionRunTest, WithoutALayoutEveryRowKeepsConvertingAndNothingIsWritten) {
    for (const int layout : {-1, 10}) {
        // The second record is empty, yet it must also end as converting and not with a data
        // error, so the missing layout decides the outcome for both rows.
        view.rows = {{"a.txt", gbk(goodRecordSource), ""}, {"b.txt", "", "x"}};
        view.layout = layout;
        const ConversionSummary summary = ConversionRun(view, settings()).run();
        EXPECT_EQ(view.rows[0].status, converterTexts().converting) << layout;
        EXPECT_EQ(view.rows[1].status, converterTexts().converting) << layout;
        EXPECT_TRUE(std::filesystem::is_empty(pathFromLocal(summary.outputFolder))) << layout;
        EXPECT_EQ(view.openedFolders.back(), summary.outputFolder);
        EXPECT_EQ(summary.converted, 0);
    }
}

TEST_F(ConversionRunTest, TwoRowsWithTheSameNameWriteTheSamePathAndTheLaterWins) {
    view.rows = {{"same.txt", gbk(goodRecordSource), ""},
                 {"same.txt",
                  gbk(R"({"goods_name":"第二","main_figures":["a"],"detail_figuers":["b"],"sku_products":[{}]})"), ""}};
    const ConversionSummary summary = ConversionRun(view, settings()).run();
    // A saved status contains the full path, so equal statuses mean that both rows were written to
    // the same file.
    EXPECT_EQ(view.rows[0].status, view.rows[1].status);
    EXPECT_TRUE(isSavedStatus(view.rows[1].status));
    const std::string written = fileBytes(pathFromLocal(summary.outputFolder) / "same.txt");
    EXPECT_NE(written.find(gbk("第二")), std::string::npos);
    // Counts rows and not files: two conversions, although one file remains.
    EXPECT_EQ(summary.converted, 2);
}

TEST_F(ConversionRunTest, FolderThatCannotBeCreatedEndsTheRunWithANoticeAndTouchesNoRow) {
    // A regular file stands where the program folder should be, so no folder can be created
    // beneath it.
    test::writeBytes(home.path() / "not-a-folder", "x");
    ConversionRunSettings s = settings();
    s.programFolder = pathToLocal(home.path() / "not-a-folder");
    view.rows = {{"a.txt", gbk(goodRecordSource), "before"}};
    const ConversionSummary summary = ConversionRun(view, s).run();

    EXPECT_FALSE(summary.folderCreated);
    EXPECT_EQ(view.notices, std::vector<std::string>{converterTexts().folderFailedNotice});
    EXPECT_EQ(view.rows[0].status, "before");
    EXPECT_EQ(view.startEnabled, (std::vector<bool>{false, true}));
    EXPECT_TRUE(view.openedFolders.empty());
}

TEST_F(ConversionRunTest, RecordThatCannotBeWrittenIsReportedAsSuchAndNamesCannotLeaveTheFolder) {
    // Joined to the output folder, the first name needs a subfolder that does not exist, ".." is
    // the parent folder and the empty name is the output folder itself. None can be written as a
    // file, and the missing subfolder must not be created to make the first one work.
    view.rows = {{"sub/escape.txt", gbk(goodRecordSource), ""},
                 {"..", gbk(goodRecordSource), ""},
                 {"", gbk(goodRecordSource), ""}};
    ConversionRunSettings s = settings();
    s.outputFolder = pathToLocal(home.path() / "out");
    ConversionRun(view, s).run();
    for (const Row& row : view.rows) EXPECT_EQ(row.status, converterTexts().saveFailed) << row.name;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "out" / "sub"));
}

TEST_F(ConversionRunTest, ANewRunUsesItsOwnFolderAndStartsAtTheFirstRow) {
    view.rows = {{"a.txt", gbk(goodRecordSource), ""}};
    ConversionRunSettings s = settings();
    s.outputFolder = pathToLocal(home.path() / "first");
    ConversionRun(view, s).run();
    // Cleared so that the saved status checked below can only come from the second run.
    view.rows[0].status = "";
    s.outputFolder = pathToLocal(home.path() / "second");
    ConversionRun(view, s).run();
    EXPECT_TRUE(std::filesystem::exists(home.path() / "second" / "a.txt"));
    EXPECT_TRUE(isSavedStatus(view.rows[0].status));
}

TEST_F(ConversionRunTest, RowsClearedDuringTheRunEndItWithoutAskingPastTheEnd) {
    view.rows = {{"1.txt", gbk(goodRecordSource), ""},
                 {"2.txt", gbk(goodRecordSource), ""},
                 {"3.txt", gbk(goodRecordSource), ""}};
    view.onStatus = [&](int row, const std::string& status) {
        // Empties the list while row 0 is in progress. The row's later status writes are then
        // dropped by the view, and the run must still finish in the normal way, enabling start and
        // opening its folder, rather than count as stopped.
        if (row == 0 && status == converterTexts().converting) view.rows.clear();
    };
    const ConversionSummary summary = ConversionRun(view, settings()).run();
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(view.layoutReads, 1) << "only the first row was converted";
    EXPECT_EQ(view.startEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(view.openedFolders.size(), 1u);
}

TEST(RunSummaryText, SaysWhatTheRunCameToInTheConvertersWords) {
    const std::string noSkus = gbk("无sku|可能转换格式选择错误");
    const std::string jsonFailed = gbk("json分析失败");
    // Designated initializers must follow the order in which ConversionSummary declares its
    // fields, and the fields left out keep their defaults. The failure total is the sum of the
    // listed counts, so 2 and 1 give 3, and without failures the list after the colon is dropped.
    // In the last case the missing folder outweighs the 4 converted rows.
    const struct {
        ConversionSummary summary;
        std::string summaryUtf8;
    } cases[] = {
        {{.folderCreated = true}, "转换成功 0 条，失败 0 条"},
        {{.folderCreated = true, .converted = 12}, "转换成功 12 条，失败 0 条"},
        {{.folderCreated = true, .converted = 1, .failures = {{jsonFailed, 2}, {noSkus, 1}}},
         "转换成功 1 条，失败 3 条：json分析失败 2 条；无sku|可能转换格式选择错误 1 条"},
        {{.folderCreated = true, .stopped = true, .converted = 4, .failures = {{noSkus, 1}}},
         "已暂停，转换成功 4 条，失败 1 条：无sku|可能转换格式选择错误 1 条"},
        {{.folderCreated = false, .converted = 4}, "创建保存目录失败 可尝试右键管理员重新打开"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runSummaryText(c.summary), gbk(c.summaryUtf8)) << c.summaryUtf8;
    }
}

}  // namespace
}  // namespace goods::converter
