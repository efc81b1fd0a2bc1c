/*
 * Checks that the files an export has just written, and no others in the folder, are turned into
 * converter records in a subfolder of the export folder. exportAndConvert fetches a batch from the
 * simulated service, writes its files, shows the export's notice and only then converts; several
 * tests end it early at one of these steps. Others call convertExportedFiles directly on files
 * made by hand, to stop it midway or give it names and folders it cannot use. Expected records
 * come from running the converter itself, and the last test checks the sample goods content that
 * the others feed it.
 */
#include "linkclient/core/export_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/file_system.h"
#include "converter/core/converter_texts.h"
#include "converter/core/examples.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "linkclient/core/client_texts.h"
#include "tests/linkclient/core/recording_export_view.h"
#include "tests/support/file_bytes.h"
#include "tests/support/folder_listing.h"
#include "tests/support/no_pause.h"
#include "tests/support/simulated_service.h"
#include "tests/support/temporary_folder.h"

namespace goods::linkclient {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::filesIn;
using test::kNoPause;
using test::RecordingExportView;
using test::SimulatedService;
using test::TemporaryFolder;

const std::string kBatch = "ABC0123456789";

// Written out here rather than asked of the code under test.
fs::path recordsFolderOf(const fs::path& exportFolder) { return exportFolder / pathFromLocal(utf8ToLocal("转换成功目录")); }

// The record file the converter itself makes of a GBK source.
std::string convertersRecord(const std::string& source) {
    // The converter leaves its result in the workspace, which dies with this function, so the text
    // is returned as a copy.
    converter::ReaderWorkspace workspace;
    const converter::RowConversion row = converter::convertRow(source, converter::automaticLayoutIndex, workspace);
    // ASSERT cannot be used in a function that returns a value. After a failure the test goes on
    // and compares whatever the output holds.
    EXPECT_EQ(row.outcome, converter::RowConversion::Outcome::Record) << localToUtf8(row.status);
    return workspace.output;
}

// Five items are exported and two become records. "not json" and the empty file fail to parse, and
// {"a":1} parses but matches no layout, which gives the 2 and 1 in the notice below.
TEST(ExportAndConvert, OnlyThisExportsFilesBecomeTheConvertersRecords) {
    SimulatedService service;
    const std::string sample = sim::sampleGoodsContent("1001");
    const std::string ks4 = converter::exampleText(4);
    service.simulator.setExportItems(kBatch, {{"1001", sample},
                                              {"broken", "not json"},
                                              {"ks4", ks4},
                                              {"odd", "{\"a\":1}"},
                                              {"empty", ""}});
    TemporaryFolder folder;
    // A file of an earlier export, in a layout the converter reads: it is not this export's.
    test::writeBytes(folder.path() / "stale.txt", sim::sampleGoodsContent("999"));
    RecordingExportView view(folder.path());

    const ExportThenConversion result = exportAndConvert(service.client(), kBatch, view, kNoPause);

    ASSERT_TRUE(result.conversionRan);
    EXPECT_EQ(result.exported.filesWritten, 5u);
    const fs::path records = recordsFolderOf(folder.path());
    EXPECT_EQ(result.conversion.recordsFolder, records);
    // An exact set: a conversion that listed the folder instead of using the export's own list
    // would add stale.txt here.
    EXPECT_EQ(filesIn(records), (std::set<std::string>{"1001.txt", "ks4.txt"}));
    // The record must equal, byte for byte, what the converter makes of the same source without
    // any export around it.
    EXPECT_EQ(fileBytes(records / "1001.txt"), convertersRecord(sample));
    EXPECT_EQ(fileBytes(records / "ks4.txt"), convertersRecord(ks4));
    EXPECT_EQ(result.conversion.summary.converted, 2);
    // Items that fail to convert were still exported, so 5 files written go with 2 converted and 3
    // failed.
    EXPECT_EQ(result.conversion.summary.failed(), 3);

    // The export's notice, then the conversion's; the button comes back only after both.
    ASSERT_EQ(view.notices.size(), 2u);
    EXPECT_EQ(view.notices[0], utf8ToLocal("导出成功，已保存至[") + folder.localPath() + "]");
    // Failures are grouped by reason, each with its count, and the folder named is the records
    // folder, not the export folder.
    EXPECT_EQ(view.notices[1],
              utf8ToLocal("转换成功 2 条，失败 3 条：json分析失败 2 条；未识别格式|请手动选择转换格式 1 条\r\n已保存至[") +
                  pathToLocal(records) + "]");
    EXPECT_EQ(view.exportEnabled, (std::vector<bool>{false, true}));
    // The line: cleared at the start, the export's result while converting, then both results.
    EXPECT_EQ(view.results, (std::vector<std::string>{"", utf8ToLocal("导出成功 5 个文件，转换中_"),
                                                      utf8ToLocal("导出成功 5 个文件，转换成功 2 条，失败 3 条")}));
    // The reset to 0 and the five exported items. The conversion sets no maximum of its own.
    EXPECT_EQ(view.maximums, (std::vector<std::size_t>{0, 5}));
}

// Goes through the ways an export can end without finishing: refused, over budget, no folder
// chosen, and stopped. In each, conversionRan must stay false.
TEST(ExportAndConvert, NothingIsConvertedUnlessTheExportWroteItsFiles) {
    SimulatedService service;
    service.simulator.setExportItems(kBatch, {{"1", sim::sampleGoodsContent("1")}});
    TemporaryFolder folder;

    RecordingExportView refused(folder.path());
    // A batch the simulator does not know. The service's own message becomes both the notice and
    // the result line.
    EXPECT_FALSE(exportAndConvert(service.client(), "NOPE", refused, kNoPause).conversionRan);
    EXPECT_EQ(refused.notices, (std::vector<std::string>{utf8ToLocal("批次不存在")}));
    EXPECT_EQ(refused.results, (std::vector<std::string>{"", utf8ToLocal("批次不存在")}));
    EXPECT_EQ(refused.exportEnabled, (std::vector<bool>{false, true}));

    // Items past the client's reply budget: the export stops writing, says so, and converts nothing.
    {
        const std::string bigBatch = "BIG0000000000";
        // 4096 equal bytes compress to far less than 1024, so the reply fits the budget and it is
        // the decompressed item that goes over.
        service.simulator.setExportItems(bigBatch, {{"1", std::string(4096, 'x')}});
        TemporaryFolder small;
        RecordingExportView tooLarge(small.path());
        const ExportThenConversion result =
            exportAndConvert(service.clientWithBudget(1024), bigBatch, tooLarge, kNoPause);
        EXPECT_FALSE(result.conversionRan);
        EXPECT_EQ(result.exported.result, ExportOutcome::Result::TooLarge);
        EXPECT_EQ(tooLarge.notices, (std::vector<std::string>{exportBudgetNotice(small.localPath(), 1024)}));
        EXPECT_EQ(tooLarge.results, (std::vector<std::string>{"", exportBudgetNotice(small.localPath(), 1024)}));
        EXPECT_FALSE(fs::exists(recordsFolderOf(small.path())));
    }

    // An empty optional is what the view returns when the user closes the folder dialog without
    // choosing.
    RecordingExportView cancelled(std::nullopt);
    EXPECT_FALSE(exportAndConvert(service.client(), kBatch, cancelled, kNoPause).conversionRan);
    EXPECT_EQ(cancelled.notices, (std::vector<std::string>{utf8ToLocal("请选择保存的文件夹")}));
    EXPECT_EQ(cancelled.results, (std::vector<std::string>{"", utf8ToLocal("请选择保存的文件夹")}));
    // Checked before the next case writes into this folder, so it speaks for the refused export
    // above.
    EXPECT_FALSE(fs::exists(recordsFolderOf(folder.path())));

    // The window closes while the export's notice shows: the conversion never starts.
    class StoppingView : public RecordingExportView {
    public:
        // Keeps a reference to the stop source, which therefore has to outlive the view.
        StoppingView(fs::path folder, std::stop_source& stop) : RecordingExportView(std::move(folder)), stop_(stop) {}
        void showNotice(std::string_view text) override {
            // The notice is recorded before the stop is requested, so the test can count it.
            RecordingExportView::showNotice(text);
            stop_.request_stop();
        }

    private:
        std::stop_source& stop_;
    };
    std::stop_source stop;
    StoppingView closing(folder.path(), stop);
    // The token is what links the view to the worker: the stop requested inside showNotice must be
    // seen after that call returns and before the first file is converted.
    EXPECT_FALSE(exportAndConvert(service.client(), kBatch, closing, kNoPause, stop.get_token()).conversionRan);
    EXPECT_EQ(closing.notices.size(), 1u);
    // A stopped run leaves the button off, unlike the refused and cancelled ones, which end with
    // true.
    EXPECT_EQ(closing.exportEnabled, (std::vector<bool>{false}));
    EXPECT_EQ(closing.results, (std::vector<std::string>{""}));  // stopped: no line either
    // The files were written before the notice was shown, so a stop at that point keeps them. The
    // earlier runs wrote nothing here, so 1.txt is from this one.
    EXPECT_TRUE(fs::exists(folder.path() / "1.txt"));
    EXPECT_FALSE(fs::exists(recordsFolderOf(folder.path())));
}

// The stop is requested from the callback for the first file. That file is finished and counted,
// and the second is never begun.
TEST(ExportConversion, StopsBetweenFiles) {
    TemporaryFolder folder;
    std::vector<fs::path> files;
    for (const char* id : {"1", "2", "3"}) {
        files.push_back(folder.path() / (std::string(id) + ".txt"));
        test::writeBytes(files.back(), sim::sampleGoodsContent(id));
    }

    std::stop_source stop;
    std::vector<std::string> reported;
    const ExportConversion conversion =
        convertExportedFiles(folder.path(), files, stop.get_token(), [&](const ConvertedFile& file) {
            // The callback runs once a file's outcome is known. The names collected show both the
            // order and where the run ended.
            reported.push_back(file.file.filename().string());
            EXPECT_TRUE(file.converted) << localToUtf8(file.status);
            stop.request_stop();
        });

    EXPECT_TRUE(conversion.summary.stopped);
    EXPECT_EQ(conversion.summary.converted, 1);
    EXPECT_EQ(reported, (std::vector<std::string>{"1.txt"}));
    EXPECT_EQ(filesIn(recordsFolderOf(folder.path())), (std::set<std::string>{"1.txt"}));
    // A stopped run gets its own opening words in the summary, followed by the counts reached so
    // far.
    EXPECT_EQ(converter::runSummaryText(conversion.summary), utf8ToLocal("已暂停，转换成功 1 条，失败 0 条"));

    // Stopped before it starts: not a file.
    const ExportConversion early = convertExportedFiles(folder.path() / "other", files, stop.get_token());
    EXPECT_TRUE(early.summary.stopped);
    // Files that were not reached count neither as converted nor as failed.
    EXPECT_EQ(early.summary.converted + early.summary.failed(), 0);
    EXPECT_TRUE(filesIn(recordsFolderOf(folder.path() / "other")).empty());
}

TEST(ExportConversion, NothingIsWrittenWhereItCannotBeNamedOrMade) {
    TemporaryFolder folder;
    const fs::path source = folder.path() / "1.txt";
    test::writeBytes(source, sim::sampleGoodsContent("1"));
    const std::string folderNotice = utf8ToLocal("创建保存目录失败 可尝试右键管理员重新打开");

    // A file already holds the folder's name.
    test::writeBytes(recordsFolderOf(folder.path()), "in the way");
    const ExportConversion blocked = convertExportedFiles(folder.path(), {source});
    EXPECT_FALSE(blocked.summary.folderCreated);
    // Without a folder no source is tried, so the three-way outcome is "no folder", not one failed
    // file.
    EXPECT_EQ(blocked.summary.converted + blocked.summary.failed(), 0);
    EXPECT_EQ(exportConversionNotice(blocked), folderNotice);

    // A folder whose name GBK cannot hold: the converter would write into a "?" folder instead.
    const fs::path unnamed = folder.path() / fs::path(u8"\U0001F600");
    fs::create_directory(unnamed);
    // The source lies in an ordinary folder, so only the target's name can be the reason for
    // failure.
    const ExportConversion unnameable = convertExportedFiles(unnamed, {source});
    EXPECT_FALSE(unnameable.summary.folderCreated);
    EXPECT_EQ(converter::runSummaryText(unnameable.summary), folderNotice);
    // Not even the records subfolder may be left behind.
    EXPECT_TRUE(filesIn(unnamed).empty());
    EXPECT_FALSE(fs::exists(folder.path() / "?"));

    // No folder at all.
    EXPECT_FALSE(convertExportedFiles({}, {source}).summary.folderCreated);

    // A source whose name GBK cannot hold: its record is not saved under a "?" name.
    TemporaryFolder other;
    const fs::path odd = other.path() / fs::path(u8"\U0001F600.txt");
    test::writeBytes(odd, sim::sampleGoodsContent("1"));
    // Here the folder is fine and only the file name is the trouble, so the run goes ahead and
    // counts one failure. Its status says that the conversion succeeded and the saving failed.
    const ExportConversion oddName = convertExportedFiles(other.path(), {odd});
    EXPECT_TRUE(oddName.summary.folderCreated);
    EXPECT_EQ(oddName.summary.converted, 0);
    EXPECT_EQ(converter::runSummaryText(oddName.summary), utf8ToLocal("转换成功 0 条，失败 1 条：成功/保存失败 1 条"));
    EXPECT_TRUE(filesIn(recordsFolderOf(other.path())).empty());
}

// The simulator's goods files are what the demo converts: whatever the id, the converter detects
// the Kuaishou goods-detail layout and builds a record with the id and its title.
TEST(SimulatorGoods, EveryIdGivesARecordInTheKuaishouDetailLayout) {
    // Ids beside the number the record should carry. Leading zeros drop out, so "007" gives 7, and
    // 922337203685477580 still fits a signed 64-bit integer. Ids that are too long, empty or not
    // numeric have 0 here.
    const struct {
        std::string id;
        std::int64_t goodsId;  // as the record carries it
    } cases[] = {
        {"1", 1},
        {"0", 0},
        {"21483647001", 21483647001},
        {"922337203685477580", 922337203685477580},
        {"007", 7},
        {"123456789012345678901234", 0},
        {"a\"b\\c", 0},
        {"", 0},
    };
    // The layout is looked up by name so that the test does not depend on its place in the table.
    // ASSERT guards the dereference in the loop.
    const std::optional<int> kuaishouDetail = converter::layoutIndexFromName("ks格式3");
    ASSERT_TRUE(kuaishouDetail.has_value());
    // One workspace serves all cases, so text left over from the previous row would show up in the
    // checks of the title or the number.
    converter::ReaderWorkspace workspace;
    for (const auto& c : cases) {
        // The layout is left to automatic detection, and row.layoutIndex then tells which one was
        // picked.
        const converter::RowConversion row =
            converter::convertRow(sim::sampleGoodsContent(c.id), converter::automaticLayoutIndex, workspace);
        ASSERT_EQ(row.outcome, converter::RowConversion::Outcome::Record) << c.id << ": " << localToUtf8(row.status);
        EXPECT_EQ(row.layoutIndex, *kuaishouDetail) << c.id;
        JsonDoc saved;
        ASSERT_TRUE(saved.parse(workspace.output, JSON_ANSI_TEXT)) << c.id;
        // The whole id must come back in the title. For a"b\c that means the sample content has to
        // escape the quote and the backslash.
        EXPECT_EQ(saved.textAt("store/initDataObj/goods/goodsName"), utf8ToLocal("示例商品 " + c.id)) << c.id;
        // Zero means the number is not checked, which also covers the id "0" itself.
        if (c.goodsId != 0) {
            EXPECT_EQ(saved.int64At("store/initDataObj/goods/goodsID"), c.goodsId) << c.id;
        }
        EXPECT_EQ(saved.sizeAt("store/initDataObj/goods/skus"), 2u) << c.id;
    }
}

}  // namespace
}  // namespace goods::linkclient
