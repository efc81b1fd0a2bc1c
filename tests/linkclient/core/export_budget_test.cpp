// An export reply past the client's size budget is abandoned with a clear notice, never shown as
// an empty refusal, and nothing is written; the reply and its items, decompressed, share the budget.

#include "linkclient/core/export_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/compression.h"
#include "common/encoding.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/service/service_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/simulated_service.h"
#include "tests/support/temporary_folder.h"

namespace goods::linkclient {
namespace {

// Plays the export window: it offers one fixed folder and records what the worker asks of it.
// Progress calls are dropped because no test here looks at them.
class FolderView final : public ExportView {
public:
    explicit FolderView(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> chooseFolder(std::string_view) override {
        // Counted so that a test can tell a reply given up before the folder was chosen (0) from
        // one that reached the choice (1).
        ++browsed;
        return folder_;
    }
    void setProgressMaximum(std::size_t) override {}
    void setProgressPosition(std::size_t) override {}
    void showNotice(std::string_view text) override { notices.emplace_back(text); }
    void enableExport(bool enabled) override { exportEnabled.push_back(enabled); }

    int browsed = 0;
    std::vector<std::string> notices;
    std::vector<bool> exportEnabled;

private:
    std::filesystem::path folder_;
};

TEST(ExportBudget, AReplyPastTheBudgetIsAbandonedAndSaidSo) {
    // The budget is 3145728 bytes, a whole number of MiB, so the notice checked below can say
    // exactly "3 MB".
    constexpr std::size_t kBudget = 3u << 20;  // 3 MiB
    const std::string within = gzipCompress(R"({"code":"200","data":[]})");
    // One byte past the budget, and neither gzip nor JSON: the length has to end it, or the worker
    // would report a refusal instead of TooLarge.
    const std::string beyond(kBudget + 1, 'x');
    for (const bool tooLarge : {false, true}) {
        test::RawHttpServer server([&](const std::string&) {
            return test::RawHttpServer::response("HTTP/1.1 200 OK", "", tooLarge ? beyond : within);
        });
        const ServiceClient client({"127.0.0.1", server.port()}, "a", "b", kBudget);
        test::TemporaryFolder folder;
        FolderView view(folder.path());
        // A pause of zero keeps the worker from waiting between items.
        const ExportOutcome outcome = exportWorker(client, "B", view, ExportSettings{std::chrono::milliseconds(0)});
        EXPECT_EQ(outcome.result, tooLarge ? ExportOutcome::Result::TooLarge : ExportOutcome::Result::Written);
        EXPECT_EQ(view.browsed, tooLarge ? 0 : 1);
        // ASSERT, because notices[0] is read next and would be out of range if nothing was shown.
        ASSERT_EQ(view.notices.size(), 1u);
        if (tooLarge) {
            EXPECT_EQ(view.notices[0], utf8ToLocal("服务器回复超过 3 MB，已停止接收"));
        }
        // The button goes off once and comes back once, also when the reply is abandoned.
        EXPECT_EQ(view.exportEnabled, (std::vector<bool>{false, true}));
        // Holds for both rounds: the accepted reply has an empty data list, so Written here means
        // success with no file.
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

TEST(ExportBudget, AReplyThatInflatesPastTheBudgetIsAbandoned) {
    constexpr std::size_t kBudget = 64u << 10;
    // A few hundred bytes on the wire that would inflate to four times the budget.
    const std::string inflating = gzipCompress(R"({"code":"200","data":[],"pad":")" + std::string(4 * kBudget, 'x') + "\"}");
    // Guards the test itself: if the compressed body were already over 65536 bytes, the limit on
    // received bytes could stop it and decompression would not be tested.
    ASSERT_LT(inflating.size(), kBudget);
    test::RawHttpServer server(
        [&](const std::string&) { return test::RawHttpServer::response("HTTP/1.1 200 OK", "", inflating); });
    const ServiceClient client({"127.0.0.1", server.port()}, "a", "b", kBudget);
    test::TemporaryFolder folder;
    FolderView view(folder.path());
    const ExportOutcome outcome = exportWorker(client, "B", view, ExportSettings{std::chrono::milliseconds(0)});
    EXPECT_EQ(outcome.result, ExportOutcome::Result::TooLarge);
    EXPECT_EQ(view.browsed, 0);
    // The reply itself was too large, so no folder had been chosen and this notice names none. The
    // limit of 65536 bytes is shown as 64 KB.
    EXPECT_EQ(view.notices, (std::vector<std::string>{utf8ToLocal("服务器回复超过 64 KB，已停止接收")}));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ExportBudget, TheReplyAndItsItemsShareOneBudget) {
    const std::string batch = "ABC0123456789";
    // The decompressed size of each item. It is what the budget is charged, although the item
    // takes up very little room in the reply.
    const std::size_t itemBytes = 20000;
    // Items that compress to almost nothing: the budget, not the wire, must stop them.
    std::string json = R"({"code":"200","data":[)";
    for (int i = 1; i <= 4; ++i) {
        // Item i is 20000 copies of one letter, 'b' for 1 up to 'e' for 4, so content written
        // under the wrong name would show.
        json += std::string(i == 1 ? "" : ",") + R"({"id":")" + std::to_string(i) + R"(","data":")" +
                base64Encode(gzipCompress(std::string(itemBytes, static_cast<char>('a' + i)))) + "\"}";
    }
    json += "]}";
    // The budget is charged with the JSON text, which includes the base64 of the items, and then
    // with each item's decompressed bytes: 80000 for the four.
    const std::size_t exactFit = json.size() + 4 * itemBytes;
    // Each budget runs out at a different point. With room for two and a half items, 10000 bytes
    // are left after the second; the third needs 20000, so two files remain.
    const struct {
        const char* what;
        std::size_t budget;
        ExportOutcome::Result result;
        std::size_t filesWritten;
    } cases[] = {
        {"everything fits exactly", exactFit, ExportOutcome::Result::Written, 4},
        {"one byte short of the last item", exactFit - 1, ExportOutcome::Result::TooLarge, 3},
        {"room for two items", json.size() + 2 * itemBytes + itemBytes / 2, ExportOutcome::Result::TooLarge, 2},
        {"room for the reply alone", json.size(), ExportOutcome::Result::TooLarge, 0},
    };
    for (const auto& c : cases) {
        test::SimulatedService service;
        service.simulator.setExportReplyJson(batch, json);
        test::TemporaryFolder folder;
        FolderView view(folder.path());
        const ExportOutcome outcome =
            exportWorker(service.clientWithBudget(c.budget), batch, view, ExportSettings{std::chrono::milliseconds(0)});

        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(outcome.filesWritten, c.filesWritten) << c.what;
        // Items are written in reply order, so the files on disk must be exactly the first
        // filesWritten. The item that breaks the budget leaves no file, not even a part of one.
        for (std::size_t i = 1; i <= 4; ++i) {
            const std::filesystem::path file = folder.path() / (std::to_string(i) + ".txt");
            EXPECT_EQ(std::filesystem::exists(file), i <= c.filesWritten) << c.what << " " << i;
            if (i <= c.filesWritten) {
                EXPECT_EQ(test::fileBytes(file), std::string(itemBytes, static_cast<char>('a' + i))) << c.what;
            }
        }
        // Here the folder was chosen before the budget ran out, so the notice names it, even in
        // the case where no file was written.
        const std::string expected = c.result == ExportOutcome::Result::Written
                                         ? utf8ToLocal("导出成功，已保存至[") + folder.localPath() + "]"
                                         : exportBudgetNotice(folder.localPath(), c.budget);
        EXPECT_EQ(view.notices, (std::vector<std::string>{expected})) << c.what;
        EXPECT_EQ(view.exportEnabled, (std::vector<bool>{false, true})) << c.what;
    }
}

}  // namespace
}  // namespace goods::linkclient
