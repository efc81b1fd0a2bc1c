/*
 * Follows an export from the request to the files on disk. A simulated service or a raw HTTP
 * server supplies the reply, exportWorker decodes each item from base64 and gzip and writes it as
 * a file named after its id, and the view stands in for the window: it supplies the folder and
 * records what it is told. The tests compare those records, the returned outcome and the folder's
 * real contents. Stopping is tested with the worker on a thread of its own and a view that locks
 * its records, and the making of file names is also tested directly.
 */
#include "linkclient/core/export_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "common/compression.h"
#include "common/encoding.h"
#include "common/file_system.h"
#include "linkclient/service/service_client.h"
#include "tests/linkclient/core/recording_export_view.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/folder_listing.h"
#include "tests/support/no_pause.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/simulated_service.h"
#include "tests/support/temporary_folder.h"

namespace goods::linkclient {
namespace {

namespace fs = std::filesystem;
using test::entriesUnder;
using test::fileBytes;
using test::kNoPause;
using test::RecordingExportView;
using test::SimulatedService;
using test::TemporaryFolder;

const std::string kBatch = "ABC0123456789";

// The folder must already be in the local encoding. Only the fixed words are converted, as
// converting the folder a second time would garble names beyond ASCII.
std::string successNotice(const std::string& folderGbk) { return utf8ToLocal("导出成功，已保存至[") + folderGbk + "]"; }

TEST(ExportWorker, WritesEveryItemByteForByte) {
    SimulatedService service;
    // The length is given because the content holds a zero byte, where a plain literal would end.
    // The first two bytes are those that begin gzip data, so content that was unpacked once too
    // often would be noticed.
    const std::string binary("\x1F\x8B\0\xFF\xD6\xD0\r\n", 8);
    // The third item has no content and must still leave a file.
    service.simulator.setExportItems(kBatch, {{"1", "first"}, {"2", binary}, {"3", ""}});
    TemporaryFolder folder;
    RecordingExportView view(folder.path());

    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);

    EXPECT_EQ(outcome.result, ExportOutcome::Result::Written);
    EXPECT_EQ(outcome.itemCount, 3u);
    EXPECT_EQ(outcome.filesWritten, 3u);
    EXPECT_EQ(entriesUnder(folder.path()), (std::set<std::string>{"1.txt", "2.txt", "3.txt"}));
    EXPECT_EQ(fileBytes(folder.path() / "1.txt"), "first");
    EXPECT_EQ(fileBytes(folder.path() / "2.txt"), binary);
    EXPECT_EQ(fileBytes(folder.path() / "3.txt"), "");
    EXPECT_EQ(outcome.folder, folder.path());
    // The written files are listed in the order of the reply.
    EXPECT_EQ(outcome.writtenFiles,
              (std::vector<fs::path>{folder.path() / "1.txt", folder.path() / "2.txt", folder.path() / "3.txt"}));
    EXPECT_EQ(view.prompts, (std::vector<std::string>{utf8ToLocal("请选择储存数据的文件夹")}));
    // The bar starts again from 0/0, then counts this export's items.
    EXPECT_EQ(view.maximums, (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(view.positions, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(view.notices, (std::vector<std::string>{successNotice(folder.localPath())}));
    // The first, empty result clears the line left by an earlier export.
    EXPECT_EQ(view.results, (std::vector<std::string>{"", utf8ToLocal("导出成功 3 个文件")}));
    // The export button is off while the worker runs and on again at its end.
    EXPECT_EQ(view.exportEnabled, (std::vector<bool>{false, true}));
}

TEST(ExportWorker, CodeTwoHundredAsNumberOrStringOnly) {
    SimulatedService service;
    // The item is built by hand so that the code around it can be varied. Its data has the form a
    // real item has: gzip first, then base64.
    const std::string item = "{\"id\":\"9\",\"data\":\"" + base64Encode(gzipCompress("nine")) + "\"}";
    const struct {
        std::string json;
        bool accepted;
        std::string shown;  // the notice of a refusal: its "msg", else the whole reply
    } cases[] = {
        {"{\"code\":200,\"data\":[" + item + "]}", true, ""},
        {"{\"code\":\"200\",\"data\":[" + item + "]}", true, ""},
        {"{\"code\":\"0\",\"data\":[" + item + "]}", false, "{\"code\":\"0\",\"data\":[" + item + "]}"},
        {"{\"code\":200.5,\"data\":[" + item + "]}", false, "{\"code\":200.5,\"data\":[" + item + "]}"},
        {"{\"data\":[" + item + "]}", false, "{\"data\":[" + item + "]}"},
        {utf8ToLocal("{\"code\":404,\"msg\":\"批次不存在\"}"), false, utf8ToLocal("批次不存在")},
        // A "msg" that says nothing, or is no text, leaves the reply whole.
        {"{\"code\":500,\"msg\":\"\"}", false, "{\"code\":500,\"msg\":\"\"}"},
        {"{\"code\":500,\"msg\":7}", false, "{\"code\":500,\"msg\":7}"},
        {"{\"code\":500,\"msg\":{\"text\":\"x\"}}", false, "{\"code\":500,\"msg\":{\"text\":\"x\"}}"},
        // Not JSON at all: shown as it came.
        {utf8ToLocal("服务器维护中"), false, utf8ToLocal("服务器维护中")},
    };
    for (const auto& c : cases) {
        // One service serves every case, and each reply replaces the one before. The folder and
        // the view are new each round, so the file of an accepted case cannot be taken for output
        // of a refused one.
        service.simulator.setExportReplyJson(kBatch, c.json);
        TemporaryFolder folder;
        RecordingExportView view(folder.path());
        const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);
        if (c.accepted) {
            EXPECT_EQ(outcome.result, ExportOutcome::Result::Written) << c.json;
            EXPECT_EQ(fileBytes(folder.path() / "9.txt"), "nine");
        } else {
            // The notice and the result line say why; the folder browser never opens and nothing
            // is written. The reply itself stays whole for callers that print it.
            EXPECT_EQ(outcome.result, ExportOutcome::Result::Refused) << c.json;
            EXPECT_EQ(view.notices, (std::vector<std::string>{c.shown}));
            EXPECT_EQ(view.results, (std::vector<std::string>{"", c.shown}));
            EXPECT_EQ(outcome.refusedReply, c.json);
            EXPECT_TRUE(view.prompts.empty());
            EXPECT_TRUE(entriesUnder(folder.path()).empty());
        }
    }
}

// A refusal longer than a message could be is shown by its start, in whole characters, and its
// length (the export reads a reply where it stands, so it keeps no copy of a large one).
TEST(ExportWorker, ALongRefusalShowsItsStartAndLength) {
    // Each character after these 19 bytes takes two, so characters end at odd offsets. The limit
    // is even and falls between the two bytes of one, which is why one byte less than the limit is
    // shown.
    const std::string start = "{\"code\":500,\"pad\":\"";  // 19 bytes: the limit falls inside a character
    std::string reply = start;
    // The whole reply has 19 + 80000 + 2 = 80021 bytes.
    for (int i = 0; i < 40000; ++i) reply += utf8ToLocal("中");
    reply += "\"}";
    // The folder does not exist and need not: a refused reply ends before a folder is asked for.
    RecordingExportView view(fs::path("/unused"));
    // The reply goes straight to the step after the request, so no service is needed.
    const ExportOutcome outcome = writeExportReply(reply, view, kNoPause);

    EXPECT_EQ(outcome.result, ExportOutcome::Result::Refused);
    // The size is settled first because the next line compares with a part of that length.
    ASSERT_EQ(outcome.refusedReply.size(), kShownRefusalBytes - 1);
    EXPECT_EQ(outcome.refusedReply, reply.substr(0, kShownRefusalBytes - 1));
    // The full length is kept apart from the shortened text, and the notice takes its number from
    // there.
    EXPECT_EQ(outcome.refusedReplyBytes, reply.size());
    EXPECT_EQ(view.notices,
              (std::vector<std::string>{outcome.refusedReply + utf8ToLocal("\r\n……（回复共 ") +
                                        std::to_string(reply.size()) + utf8ToLocal(" 字节，只显示开头）")}));
}

TEST(ExportWorker, UnknownBatchWrongAccountAndNoServerShowTheReply) {
    SimulatedService service;
    RecordingExportView unknown(fs::path("/unused"));
    // An empty batch number is not turned away by the client: it is sent as it is, and the
    // service's answer is shown.
    EXPECT_EQ(exportWorker(service.client(), "", unknown, kNoPause).result, ExportOutcome::Result::Refused);
    EXPECT_EQ(unknown.notices, (std::vector<std::string>{utf8ToLocal("批次不存在")}));
    EXPECT_EQ(service.simulator.requests().back().values.at("number"), "");

    RecordingExportView wrong(fs::path("/unused"));
    exportWorker(service.clientWithPassword("x"), kBatch, wrong, kNoPause);
    EXPECT_EQ(wrong.notices, (std::vector<std::string>{utf8ToLocal("账号或密码错误")}));

    // The client takes the port while the service still runs. After the stop below, nothing
    // answers there any more.
    const ServiceClient nowhere({"127.0.0.1", service.simulator.port()}, "a", "b");
    service.simulator.stop();
    RecordingExportView silent(fs::path("/unused"));
    EXPECT_EQ(exportWorker(nowhere, kBatch, silent, kNoPause).result, ExportOutcome::Result::Refused);
    // Without a server there is no reply, so the refusal shown is an empty text.
    EXPECT_EQ(silent.notices, (std::vector<std::string>{""}));
    // A failed export gives the button back too, so the user can try again.
    EXPECT_EQ(silent.exportEnabled, (std::vector<bool>{false, true}));
}

TEST(ExportWorker, CancelledFolderWritesNothing) {
    SimulatedService service;
    service.simulator.setExportItems(kBatch, {{"1", "x"}});
    // No folder stands for a user who closes the folder browser without choosing. The batch does
    // hold an item, so nothing but the missing folder can keep it from being written.
    RecordingExportView view(std::nullopt);
    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);
    EXPECT_EQ(outcome.result, ExportOutcome::Result::NoFolder);
    EXPECT_EQ(view.notices, (std::vector<std::string>{utf8ToLocal("请选择保存的文件夹")}));
    EXPECT_EQ(view.results, (std::vector<std::string>{"", utf8ToLocal("请选择保存的文件夹")}));
    // Only the reset at the start: no items were counted.
    EXPECT_EQ(view.maximums, (std::vector<std::size_t>{0}));
    EXPECT_TRUE(outcome.writtenFiles.empty());
}

TEST(ExportWorker, EmptyDataStillSucceeds) {
    SimulatedService service;
    // A batch without items is a success with nothing in it, not a refusal.
    service.simulator.setExportItems(kBatch, {});
    TemporaryFolder folder;
    RecordingExportView view(folder.path());
    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);
    EXPECT_EQ(outcome.result, ExportOutcome::Result::Written);
    // The first 0 is the reset at the start, the second the number of items.
    EXPECT_EQ(view.maximums, (std::vector<std::size_t>{0, 0}));
    EXPECT_TRUE(view.positions.empty());
    EXPECT_EQ(view.notices, (std::vector<std::string>{successNotice(folder.localPath())}));
}

TEST(ExportWorker, OddItemsStayInsideTheFolder) {
    SimulatedService service;
    const std::string good = base64Encode(gzipCompress("good"));
    // The reply is written out by hand because it needs items a normal service would not send: ids
    // with path parts, an item without an id, an id that is a number, data that does not decode
    // and one id used twice.
    service.simulator.setExportReplyJson(kBatch,
                                         "{\"code\":200,\"data\":["
                                         "{\"id\":\"../escape\",\"data\":\"" +
                                             good +
                                             "\"},"
                                             "{\"id\":\"../../escape2\",\"data\":\"" +
                                             good +
                                             "\"},"
                                             "{\"id\":\"sub/file\",\"data\":\"" +
                                             good +
                                             "\"},"
                                             "{\"id\":\"..\",\"data\":\"" +
                                             good +
                                             "\"},"
                                             "{\"data\":\"" +
                                             good +
                                             "\"},"
                                             "{\"id\":\"bad64\",\"data\":\"!!!\"},"
                                             "{\"id\":\"notgzip\",\"data\":\"" +
                                             base64Encode("plain") +
                                             "\"},"
                                             "{\"id\":\"twice\",\"data\":\"" +
                                             base64Encode(gzipCompress("first")) +
                                             "\"},"
                                             "{\"id\":\"twice\",\"data\":\"" +
                                             base64Encode(gzipCompress("second")) +
                                             "\"},"
                                             "{\"id\":123,\"data\":\"" +
                                             good +
                                             "\"}"
                                             "]}");
    // The chosen folder lies two levels down, so that even "../../escape2" would land in the outer
    // folder, where the listing below would show it.
    TemporaryFolder outer;
    const fs::path folder = outer.path() / "inner" / "chosen";
    fs::create_directories(folder);
    RecordingExportView view(folder);

    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);

    EXPECT_EQ(outcome.itemCount, 10u);
    // Ten writes went to nine files: the two items named "twice" both count, the later one over
    // the earlier.
    EXPECT_EQ(outcome.filesWritten, 10u);
    EXPECT_EQ(outcome.damagedItems, 2u);  // bad64 and notgzip
    // Nothing lands beside or above the chosen folder.
    EXPECT_EQ(entriesUnder(outer.path()),
              (std::set<std::string>{"inner", "inner/chosen", "inner/chosen/.._escape.txt",
                                     "inner/chosen/.._.._escape2.txt", "inner/chosen/sub_file.txt",
                                     "inner/chosen/...txt", "inner/chosen/.txt", "inner/chosen/bad64.txt",
                                     "inner/chosen/notgzip.txt", "inner/chosen/twice.txt", "inner/chosen/123.txt"}));
    // The id ".." gets ".txt" added like any other and becomes "...txt", an ordinary name that no
    // longer points to the parent folder.
    EXPECT_EQ(fileBytes(folder / "...txt"), "good");
    EXPECT_EQ(fileBytes(folder / "bad64.txt"), "");
    EXPECT_EQ(fileBytes(folder / "notgzip.txt"), "");
    EXPECT_EQ(fileBytes(folder / "twice.txt"), "second");
    // Each file once, where it was first written: "twice" is one file.
    EXPECT_EQ(outcome.writtenFiles,
              (std::vector<fs::path>{folder / ".._escape.txt", folder / ".._.._escape2.txt", folder / "sub_file.txt",
                                     folder / "...txt", folder / ".txt", folder / "bad64.txt", folder / "notgzip.txt",
                                     folder / "twice.txt", folder / "123.txt"}));
}

TEST(ExportWorker, NoticeCountsFilesThatCouldNotBeWritten) {
    SimulatedService service;
    service.simulator.setExportItems(kBatch, {{"1", "one"}, {"blocked", "x"}, {"3", "three"}});
    TemporaryFolder folder;
    // A folder where the file should go: the write fails, and the loop goes on.
    fs::create_directory(folder.path() / "blocked.txt");
    RecordingExportView view(folder.path());

    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);

    // Two of three: the counter takes in the writes that succeeded, not the items.
    EXPECT_EQ(outcome.filesWritten, 2u);
    // The file that could not be written is none of this export's files.
    EXPECT_EQ(outcome.writtenFiles, (std::vector<fs::path>{folder.path() / "1.txt", folder.path() / "3.txt"}));
    EXPECT_EQ(fileBytes(folder.path() / "3.txt"), "three");
    // The bar moves on for the failed file as well, or it would not reach its maximum.
    EXPECT_EQ(view.positions, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(view.notices, (std::vector<std::string>{utf8ToLocal("导出完成，已保存至[") + folder.localPath() +
                                                      utf8ToLocal("]，有 1 个文件未能写入")}));

    // A folder that is gone: every file fails, and the notice says so.
    RecordingExportView gone(folder.path() / "missing");
    EXPECT_EQ(exportWorker(service.client(), kBatch, gone, kNoPause).filesWritten, 0u);
    EXPECT_EQ(gone.notices, (std::vector<std::string>{utf8ToLocal("导出完成，已保存至[") + pathToLocal(folder.path() / "missing") +
                                                      utf8ToLocal("]，有 3 个文件未能写入")}));
}

TEST(ExportWorker, SubmittedLinksComeBackAsGoodsFiles) {
    SimulatedService service;
    const ServiceClient client = service.client();
    // The batch is filled through the client's own submit call, so this covers the whole way from
    // a submitted link to its file.
    client.submitLink("1001", kBatch);
    client.submitLink("1002", kBatch);
    TemporaryFolder folder;
    RecordingExportView view(folder.path());
    exportWorker(client, kBatch, view, kNoPause);
    EXPECT_EQ(entriesUnder(folder.path()), (std::set<std::string>{"1001.txt", "1002.txt"}));
    EXPECT_EQ(fileBytes(folder.path() / "1002.txt"), sim::sampleGoodsContent("1002"));
}

// Both arguments are raw JSON, so the caller puts the quotes around a string. An empty argument
// leaves its member out altogether, which differs from passing null: itemJson("\"1\"", "null")
// gives {"id":"1","data":null}, and itemJson("\"1\"", "") gives {"id":"1"}.
std::string itemJson(const std::string& idMember, const std::string& dataMember) {
    std::string json = "{";
    if (!idMember.empty()) json += "\"id\":" + idMember;
    if (!idMember.empty() && !dataMember.empty()) json += ",";
    if (!dataMember.empty()) json += "\"data\":" + dataMember;
    return json + "}";
}

// The quotes are part of the result, so it can be passed to itemJson as it is.
std::string gzipData(const std::string& content) { return "\"" + base64Encode(gzipCompress(content)) + "\""; }

TEST(ExportWorker, ItemsWhoseDataDoesNotDecodeAreFailures) {
    // The base64 is valid and the gzip data begins properly, but it stops shortly after its
    // 10-byte header. The damage shows only while unpacking.
    const std::string cutShort = "\"" + base64Encode(gzipCompress("cut short").substr(0, 12)) + "\"";
    const std::string partly = utf8ToLocal("导出完成，已保存至[");
    // In the first case "2.txt" is empty without being damaged, as its data unpacks to nothing. An
    // empty file alone is therefore no sign of damage; the counter is.
    const struct {
        const char* what;
        std::vector<std::string> items;
        std::size_t damaged;
        std::vector<std::string> emptyFiles;
        std::string noticeEndUtf8;  // after the folder
        std::string lineUtf8;       // the result line
    } cases[] = {
        {"every item decodes",
         {itemJson("\"1\"", gzipData("one")), itemJson("\"2\"", gzipData(""))},
         0,
         {"2.txt"},
         "",
         "导出成功 2 个文件"},
        {"only broken items",
         {itemJson("\"b64\"", "\"!!!\""), itemJson("\"plain\"", "\"" + base64Encode("plain") + "\""),
          itemJson("\"cut\"", cutShort), itemJson("\"nodata\"", ""), itemJson("\"null\"", "null")},
         5,
         {"b64.txt", "plain.txt", "cut.txt", "nodata.txt", "null.txt"},
         "]，有 5 个文件数据损坏",
         "导出 5 个文件，5 个数据损坏"},
        {"one broken among good ones",
         {itemJson("\"1\"", gzipData("one")), itemJson("\"b64\"", "\"@@@@\""), itemJson("\"3\"", gzipData("three"))},
         1,
         {"b64.txt"},
         "]，有 1 个文件数据损坏",
         "导出 3 个文件，1 个数据损坏"},
    };
    for (const auto& c : cases) {
        SimulatedService service;
        std::string json = "{\"code\":200,\"data\":[";
        // The comma goes before each item but the first, as JSON allows none after the last.
        for (std::size_t i = 0; i < c.items.size(); ++i) json += (i == 0 ? "" : ",") + c.items[i];
        service.simulator.setExportReplyJson(kBatch, json + "]}");
        TemporaryFolder folder;
        RecordingExportView view(folder.path());

        const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);

        EXPECT_EQ(outcome.result, ExportOutcome::Result::Written) << c.what;
        EXPECT_EQ(outcome.damagedItems, c.damaged) << c.what;
        // The content rule still holds: a broken item leaves an empty file under its name.
        EXPECT_EQ(outcome.filesWritten, c.items.size()) << c.what;
        for (const std::string& name : c.emptyFiles) EXPECT_EQ(fileBytes(folder.path() / name), "") << c.what << name;
        // The ending in the table is used only for cases with damage; the success notice closes
        // its own bracket.
        const std::string expected = c.damaged == 0 ? successNotice(folder.localPath())
                                                    : partly + folder.localPath() + utf8ToLocal(c.noticeEndUtf8);
        EXPECT_EQ(view.notices, (std::vector<std::string>{expected})) << c.what;
        EXPECT_EQ(view.results, (std::vector<std::string>{"", utf8ToLocal(c.lineUtf8)})) << c.what;
    }
}

// The items of a batch, id "1" to "10", each content its id and a fill to the given length.
std::vector<sim::ExportItem> tenItems(char fill, std::size_t length) {
    std::vector<sim::ExportItem> items;
    for (int i = 1; i <= 10; ++i) {
        std::string id = std::to_string(i);
        // The content is put together before the id is moved into the item below, since the move
        // leaves the id without a dependable value.
        std::string content = id + ":" + std::string(length, fill);
        items.push_back({std::move(id), std::move(content)});
    }
    return items;
}

// The listing to expect after an export of these items: one file for each and nothing else, so a
// leftover temporary file would break the comparison.
std::set<std::string> tenNames() {
    std::set<std::string> names;
    for (int i = 1; i <= 10; ++i) names.insert(std::to_string(i) + ".txt");
    return names;
}

// A second export of a batch on a disk that fills up on the way: the files it could not write
// keep the first export's bytes whole, the ones it could are whole, and nothing else is left.
TEST(ExportWorker, AFailedWriteNeverSpoilsTheFileThatWasThere) {
    SimulatedService service;
    // Each content is 302 or 303 bytes here, well past the limit set later, but no limit is in
    // force yet.
    service.simulator.setExportItems(kBatch, tenItems('a', 300));
    TemporaryFolder folder;
    RecordingExportView first(folder.path());
    ASSERT_EQ(exportWorker(service.client(), kBatch, first, kNoPause).filesWritten, 10u);

    // Odd ids now fit under the limit, even ids pass it halfway through their write.
    std::vector<sim::ExportItem> second = tenItems('b', 400);
    // Index 0 holds id "1", so steps of two reach the odd ids. "1:short" is 7 bytes and fits under
    // the limit of 200, while the 402 bytes of id "2" do not.
    for (std::size_t i = 0; i < second.size(); i += 2) second[i].content = second[i].id + ":short";
    service.simulator.setExportItems(kBatch, second);
    RecordingExportView view(folder.path());
    ExportOutcome outcome;
    {
        // The limit lasts for this block alone, so the checks and the clean-up run without it. The
        // outcome is declared outside to be there afterwards.
        const test::FileSizeLimit fullDisk(200);
        if (!fullDisk.works()) GTEST_SKIP() << "no file size limit on this system";
        outcome = exportWorker(service.client(), kBatch, view, kNoPause);
    }

    EXPECT_EQ(outcome.filesWritten, 5u);
    EXPECT_EQ(entriesUnder(folder.path()), tenNames());
    for (int i = 1; i <= 10; ++i) {
        const std::string id = std::to_string(i);
        // The odd ids show the second export's content, the even ones the 300 bytes of the first.
        // A file cut at 200 bytes would match neither.
        const std::string expected = i % 2 == 1 ? id + ":short" : id + ":" + std::string(300, 'a');
        EXPECT_EQ(fileBytes(folder.path() / (id + ".txt")), expected) << id;
    }
    EXPECT_EQ(view.notices, (std::vector<std::string>{utf8ToLocal("导出完成，已保存至[") + folder.localPath() +
                                                      utf8ToLocal("]，有 5 个文件未能写入")}));
}

// Files kept by name in memory; the write numbered failingWrite (from 1) and every later one fail.
class MemoryFileSink final : public ExportFileSink {
public:
    explicit MemoryFileSink(std::size_t failingWrite) : failingWrite_(failingWrite) {}
    bool writeFile(const fs::path& file, std::string_view bytes) override {
        // The counter goes up before it is compared, and for refused writes too. With failingWrite
        // 3, writes 1 and 2 succeed and writes 3 and 4 fail.
        if (++writes_ >= failingWrite_) return false;
        files[file] = std::string(bytes);
        return true;
    }
    // A refused write leaves no entry, so the answer for its file stays false.
    bool holdsFile(const fs::path& file) override { return files.count(file) != 0; }

    // Open to the tests, which compare the whole map.
    std::map<fs::path, std::string> files;

private:
    std::size_t failingWrite_;
    std::size_t writes_ = 0;
};

// The export writes nothing but through its file sink, and counts what the sink could not take.
TEST(ExportWorker, WritesThroughTheGivenFileSink) {
    SimulatedService service;
    service.simulator.setExportItems(kBatch, {{"1", "one"}, {"2", "two"}, {"3", "three"}, {"4", "four"}});
    TemporaryFolder folder;
    RecordingExportView view(folder.path());
    MemoryFileSink sink(3);
    // A copy of the shared settings, so the sink set here does not reach other tests.
    ExportSettings settings = kNoPause;
    // The settings hold only a pointer. The sink must live until the export returns, as it does
    // here on the stack.
    settings.fileSink = &sink;

    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, settings);

    EXPECT_EQ(sink.files,
              (std::map<fs::path, std::string>{{folder.path() / "1.txt", "one"}, {folder.path() / "2.txt", "two"}}));
    // The folder is real and was chosen, yet nothing is in it: the files went to the sink alone.
    EXPECT_TRUE(entriesUnder(folder.path()).empty());
    EXPECT_EQ(outcome.filesWritten, 2u);
    EXPECT_EQ(outcome.writtenFiles, (std::vector<fs::path>{folder.path() / "1.txt", folder.path() / "2.txt"}));
    EXPECT_EQ(view.notices, (std::vector<std::string>{utf8ToLocal("导出完成，已保存至[") + folder.localPath() +
                                                      utf8ToLocal("]，有 2 个文件未能写入")}));
}

// A damaged item marks itself with an empty file, but never in the place of a file that is there.
TEST(ExportWorker, DamagedItemsNeverReplaceAFileThatIsThere) {
    SimulatedService service;
    service.simulator.setExportItems(kBatch, {{"1", "one"}, {"2", "two"}, {"3", "three"}});
    TemporaryFolder folder;
    RecordingExportView first(folder.path());
    ASSERT_EQ(exportWorker(service.client(), kBatch, first, kNoPause).filesWritten, 3u);

    // In order: a good item 1, a damaged 2, a null 3, a damaged 4 and item 1 again, damaged this
    // time. Items 1 to 3 have files from the first export, 4 has none.
    service.simulator.setExportReplyJson(kBatch, "{\"code\":200,\"data\":[" + itemJson("\"1\"", gzipData("one again")) +
                                                     "," + itemJson("\"2\"", "\"!!!\"") + "," +
                                                     itemJson("\"3\"", "null") + "," + itemJson("\"4\"", "\"!!!\"") +
                                                     "," + itemJson("\"1\"", "\"@@@@\"") + "]}");
    RecordingExportView view(folder.path());
    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);

    EXPECT_EQ(fileBytes(folder.path() / "1.txt"), "one again");  // this export's good item, not its damaged repeat
    EXPECT_EQ(fileBytes(folder.path() / "2.txt"), "two");
    EXPECT_EQ(fileBytes(folder.path() / "3.txt"), "three");
    EXPECT_EQ(fileBytes(folder.path() / "4.txt"), "");  // no file was there: the empty one marks the item
    EXPECT_EQ(outcome.damagedItems, 4u);
    // Items 2 and 3 are not listed, as their files come from the export before. File 1 is listed
    // for its good item and 4 for its empty mark.
    EXPECT_EQ(outcome.writtenFiles, (std::vector<fs::path>{folder.path() / "1.txt", folder.path() / "4.txt"}));
    EXPECT_EQ(view.notices, (std::vector<std::string>{utf8ToLocal("导出完成，已保存至[") + folder.localPath() +
                                                      utf8ToLocal("]，有 4 个文件数据损坏")}));
    // The files left alone count as damaged, not as files that could not be written.
    EXPECT_EQ(view.results, (std::vector<std::string>{"", utf8ToLocal("导出 5 个文件，4 个数据损坏")}));
}

TEST(ExportFileNamer, CollidingNamesStayApartAndRepeatedIdsShareTheirFile) {
    using Id = std::optional<std::string>;
    // Names are compared without regard to ASCII case, as some file systems do. In the case that
    // starts with "x/", the third id takes "x_ (3)" for itself, so "x*" skips to 4 and "X?" goes
    // on to 5. A repeated id gets its earlier name back, but a missing id has nothing to be
    // recognised by, so each one gets a new name.
    const struct {
        const char* what;
        std::vector<Id> ids;
        std::vector<std::string> names;
    } cases[] = {
        {"plain ids", {"1", "2", "3"}, {"1.txt", "2.txt", "3.txt"}},
        {"a repeated id keeps its file", {"1", "2", "1"}, {"1.txt", "2.txt", "1.txt"}},
        {"control characters", {"a\nb", "a\tb", "a_b", "a\nb", "a\tb"}, {"a_b.txt", "a_b (2).txt", "a_b (3).txt", "a_b.txt", "a_b (2).txt"}},
        {"empty and missing ids", {"", std::nullopt, std::nullopt, ""}, {".txt", " (2).txt", " (3).txt", ".txt"}},
        {"missing first", {std::nullopt, ""}, {".txt", " (2).txt"}},
        {"many missing ids are numbered on", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         {".txt", " (2).txt", " (3).txt", " (4).txt", " (5).txt"}},
        // A numbered name an id took first is skipped, also once the numbering has moved past 2.
        {"numbered names taken by ids", {std::nullopt, " (3)", std::nullopt, std::nullopt},
         {".txt", " (3).txt", " (2).txt", " (4).txt"}},
        {"a taken number after the numbering started", {"x/", "x:", "x_ (3)", "x*", "X?"},
         {"x_.txt", "x_ (2).txt", "x_ (3).txt", "x_ (4).txt", "X_ (5).txt"}},
        {"a later id that looks numbered", {"x/y", "x:y", "x_y (2)"}, {"x_y.txt", "x_y (2).txt", "x_y (2) (2).txt"}},
        {"device names", {"con", "_con"}, {"_con.txt", "_con (2).txt"}},
        {"case only", {"Ab", "aB", "ab", "Ab"}, {"Ab.txt", "aB (2).txt", "ab (3).txt", "Ab.txt"}},
        // Double-byte characters are not folded: their second byte may look like an ASCII letter.
        {"GBK characters", {"\x81\x41", "\x81\x61"}, {"\x81\x41.txt", "\x81\x61.txt"}},
    };
    for (const auto& c : cases) {
        // The namer remembers the names it has given, so each case needs a fresh one, and the ids
        // must go in one after the other in the order of the table.
        ExportFileNamer namer;
        std::vector<std::string> names;
        for (const Id& id : c.ids) names.push_back(namer.nameFor(id));
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(ExportWorker, CollidingNamesGetFilesOfTheirOwn) {
    SimulatedService service;
    // The escapes \\n and \\t reach the reply as JSON escapes, and only parsing turns them into a
    // line break and a tab. Both become "_" in a file name, which makes the two ids collide.
    service.simulator.setExportReplyJson(
        kBatch, "{\"code\":200,\"data\":[" + itemJson("\"a\\nb\"", gzipData("newline")) + "," +
                    itemJson("\"a\\tb\"", gzipData("tab")) + "," + itemJson("\"\"", gzipData("empty")) + "," +
                    itemJson("", gzipData("missing")) + "," + itemJson("\"a\\nb\"", gzipData("newline again")) +
                    "]}");
    TemporaryFolder folder;
    RecordingExportView view(folder.path());

    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);

    // Five writes but four files: the second "a\nb" goes over the first, since the same id shares
    // its file.
    EXPECT_EQ(outcome.filesWritten, 5u);
    EXPECT_EQ(entriesUnder(folder.path()), (std::set<std::string>{"a_b.txt", "a_b (2).txt", ".txt", " (2).txt"}));
    EXPECT_EQ(fileBytes(folder.path() / "a_b.txt"), "newline again");
    EXPECT_EQ(fileBytes(folder.path() / "a_b (2).txt"), "tab");
    EXPECT_EQ(fileBytes(folder.path() / ".txt"), "empty");
    EXPECT_EQ(fileBytes(folder.path() / " (2).txt"), "missing");
    EXPECT_EQ(view.notices, (std::vector<std::string>{successNotice(folder.localPath())}));
}

TEST(ExportFileName, KeepsEveryNameInsideTheFolder) {
    // Characters that separate paths or are reserved on Windows become "_", each on its own.
    // Device names get a "_" in front, also when an extension follows, as in "LPT1.x", but not
    // when they merely begin a longer word, as in "console". In "\x81/.." the slash cannot be a
    // second byte, so both bytes are replaced and the dots stay.
    const struct {
        std::string id;
        std::string name;
    } cases[] = {
        {"123456", "123456.txt"},
        {"", ".txt"},
        {"..", "...txt"},
        {"../../etc/passwd", ".._.._etc_passwd.txt"},
        {"..\\..\\x", ".._.._x.txt"},
        {"/abs", "_abs.txt"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h.txt"},
        {std::string("a\0b\x1F\x7F", 5), "a_b__.txt"},
        {"con", "_con.txt"},
        {"LPT1.x", "_LPT1.x.txt"},
        {"com0", "com0.txt"},
        {"console", "console.txt"},
        // GBK characters stay whole, also those whose second byte is '\\' or '|'.
        {"\xD6\xD0\x81\x5C\x81\x7C", "\xD6\xD0\x81\x5C\x81\x7C.txt"},
        // A lead byte with no proper second byte is no character.
        {"\x81/..", "__...txt"},
        {"\xFF", "_.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(exportFileName(c.id), c.name) << c.id;
}

// The export window as a worker on another thread sees it: it records under a lock and lets the test
// wait for a progress position.
class WatchedExportView : public ExportView {
public:
    // No folder makes the view act like a user who cancels.
    explicit WatchedExportView(std::optional<fs::path> folder) : folder_(std::move(folder)) {}

    std::optional<fs::path> chooseFolder(std::string_view) override { return folder_; }
    void setProgressMaximum(std::size_t) override {}
    void setProgressPosition(std::size_t position) override {
        {
            // The lock is held just for the record and released before the notification, so a
            // thread that wakes up can take it at once.
            std::lock_guard lock(mutex_);
            positions_.push_back(position);
        }
        changed_.notify_all();
    }
    void showNotice(std::string_view text) override {
        std::lock_guard lock(mutex_);
        notices_.emplace_back(text);
    }
    void enableExport(bool enabled) override {
        std::lock_guard lock(mutex_);
        exportEnabled_.push_back(enabled);
    }

    // Looks through all positions recorded so far, so one that passed before the call counts as
    // well and cannot be missed. Returns false when the position has not come within the bound,
    // which keeps a stuck worker from hanging the test here.
    bool waitForPosition(std::size_t position, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] {
            return std::find(positions_.begin(), positions_.end(), position) != positions_.end();
        });
    }
    // Returns a copy made under the lock, so the caller can go through it while the worker records
    // more.
    std::vector<std::string> notices() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }
    std::vector<bool> exportEnabled() const {
        std::lock_guard lock(mutex_);
        return exportEnabled_;
    }

private:
    std::optional<fs::path> folder_;
    // Mutable because the const getters lock it as well. It guards the three records below; the
    // folder is set once and not changed, so it needs no lock.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> positions_;
    std::vector<std::string> notices_;
    std::vector<bool> exportEnabled_;
};

TEST(ExportWorker, StopEndsARequestTheServerNeverAnswers) {
    // The handler refers to the very server it is passed to. That works because it runs when a
    // request arrives, and the client that sends one is made only after the server.
    test::RawHttpServer server([&server](const std::string&) {
        server.holdUntilReleased(std::chrono::hours(1));
        return test::RawHttpServer::response("HTTP/1.1 200 OK", "", "");
    });
    const ServiceClient client({"127.0.0.1", server.port()}, "a", "b");
    TemporaryFolder folder;
    WatchedExportView view(folder.path());
    // Declared before the worker, as are the view and the client: a jthread joins when it is
    // destroyed, and that must happen while everything it refers to still exists.
    ExportOutcome outcome;
    std::jthread worker([&](std::stop_token stop) { outcome = exportWorker(client, kBatch, view, {}, stop); });

    // Waits until the request has arrived, so that the stop meets a worker waiting for its reply
    // and not one that has yet to ask. Should this fail, the jthread's destructor still asks for
    // the stop and joins.
    ASSERT_TRUE(server.waitForRequests(1));
    worker.request_stop();
    // The server still holds its reply: only the stop can end the worker.
    worker.join();

    // The outcome is read after the join, so the worker can no longer be writing to it.
    EXPECT_EQ(outcome.result, ExportOutcome::Result::Stopped);
    EXPECT_TRUE(view.notices().empty());
    // A stopped export shows no notice and leaves the button off, unlike one that fails or
    // finishes.
    EXPECT_EQ(view.exportEnabled(), (std::vector<bool>{false}));
    EXPECT_TRUE(entriesUnder(folder.path()).empty());
}

// An export reply that drips in is abandoned at the export's deadline, and the notice says why.
TEST(ExportWorker, AReplyThatNeverFinishesEndsAtTheDeadline) {
    // The reply would be well formed if it arrived whole. At 20 ms a byte, the 300 ms allowed let
    // about 15 bytes through, while gzip's header and trailer alone take 18.
    const std::string reply = gzipCompress(R"({"code":"200","data":[{"id":"1","data":"x"}]})");
    test::RawHttpServer dripping(
        [&](const std::string&) { return test::RawHttpServer::response("HTTP/1.1 200 OK", "", reply); },
        {.pauseBetweenBytes = std::chrono::milliseconds(20)});
    // The reply budget is the usual one and is named here only because the deadlines come after
    // it.
    const ServiceClient client({"127.0.0.1", dripping.port()}, "a", "b", kServiceReplyBudgetBytes,
                               {.exportBatch = std::chrono::milliseconds(300)});
    TemporaryFolder folder;
    RecordingExportView view(folder.path());

    const ExportOutcome outcome = exportWorker(client, kBatch, view, kNoPause);

    const std::string notice = utf8ToLocal("服务器回复在 300 毫秒内未完成，已停止接收");
    EXPECT_EQ(outcome.result, ExportOutcome::Result::DeadlinePassed);
    EXPECT_EQ(view.notices, (std::vector<std::string>{notice}));
    EXPECT_EQ(view.results, (std::vector<std::string>{"", notice}));
    // The deadline passes before there is a reply to write, so no folder is asked for.
    EXPECT_TRUE(view.prompts.empty());
    EXPECT_EQ(view.exportEnabled, (std::vector<bool>{false, true}));
    EXPECT_TRUE(entriesUnder(folder.path()).empty());
}

TEST(ExportWorker, StopDuringThePauseAfterTheFirstFile) {
    SimulatedService service;
    service.simulator.setExportItems(kBatch, {{"1", "one"}, {"2", "two"}, {"3", "three"}});
    const ServiceClient client = service.client();
    TemporaryFolder folder;
    WatchedExportView view(folder.path());
    ExportOutcome outcome;
    std::jthread worker([&](std::stop_token stop) {
        // The pause between files is an hour, so a worker that slept through the stop request
        // would hold up the join below.
        outcome = exportWorker(client, kBatch, view, ExportSettings{std::chrono::hours(1)}, stop);
    });

    // Position 1 is reported once the first file is dealt with, so the stop comes after that file
    // and before the second.
    ASSERT_TRUE(view.waitForPosition(1));
    worker.request_stop();
    worker.join();

    EXPECT_EQ(outcome.result, ExportOutcome::Result::Stopped);
    EXPECT_EQ(outcome.filesWritten, 1u);
    // The file already written stays whole after the stop, and the second was not begun.
    EXPECT_EQ(entriesUnder(folder.path()), (std::set<std::string>{"1.txt"}));
    EXPECT_EQ(fileBytes(folder.path() / "1.txt"), "one");
    EXPECT_TRUE(view.notices().empty());
    EXPECT_EQ(view.exportEnabled(), (std::vector<bool>{false}));
}

TEST(ExportWorker, FolderNameGbkCannotHoldIsWrittenIntoAsItIs) {
    SimulatedService service;
    service.simulator.setExportItems(kBatch, {{"1", "one"}, {"2", "two"}});
    TemporaryFolder outer;
    // The u8 literal gives the path its name from UTF-8 whatever the local encoding is, and the
    // emoji is the character that encoding cannot hold.
    const fs::path folder = outer.path() / fs::path(u8"导出😀");
    fs::create_directory(folder);
    RecordingExportView view(folder);

    const ExportOutcome outcome = exportWorker(service.client(), kBatch, view, kNoPause);

    EXPECT_EQ(outcome.result, ExportOutcome::Result::Written);
    // Both files arrive because the folder is used as a path all the way and is not rebuilt from
    // its local text.
    EXPECT_EQ(outcome.filesWritten, 2u);
    // No twin folder whose name has a "?" where the emoji was.
    EXPECT_EQ(entriesUnder(outer.path()), (std::set<std::string>{"导出😀", "导出😀/1.txt", "导出😀/2.txt"}));
    EXPECT_EQ(fileBytes(folder / "2.txt"), "two");
    // Only the notice shows the name as GBK text, the emoji as "?".
    EXPECT_EQ(view.notices,
              (std::vector<std::string>{successNotice(outer.localPath() + static_cast<char>(fs::path::preferred_separator) +
                                                      utf8ToLocal("导出") + "?")}));
}

}  // namespace
}  // namespace goods::linkclient
