// An export reply past the client's size budget is abandoned with a clear notice, never shown as
// an empty refusal, and nothing is written.

#include "linkclient/core/export_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/compression.h"
#include "common/encoding.h"
#include "linkclient/service/service_client.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/temporary_folder.h"

namespace goods {
namespace {

class FolderView final : public ExportView {
public:
    explicit FolderView(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> chooseFolder(std::string_view) override {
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
    constexpr std::size_t kBudget = 3u << 20;  // 3 MiB
    const std::string within = gzipCompress(R"({"code":"200","data":[]})");
    const std::string beyond(kBudget + 1, 'x');
    for (const bool tooLarge : {false, true}) {
        test::RawHttpServer server([&](const std::string&) {
            return test::RawHttpServer::response("HTTP/1.1 200 OK", "", tooLarge ? beyond : within);
        });
        const ServiceClient client({"127.0.0.1", server.port()}, "a", "b", kBudget);
        test::TemporaryFolder folder;
        FolderView view(folder.path());
        const ExportOutcome outcome = exportWorker(client, "B", view, ExportSettings{std::chrono::milliseconds(0)});
        EXPECT_EQ(outcome.result, tooLarge ? ExportOutcome::Result::TooLarge : ExportOutcome::Result::Written);
        EXPECT_EQ(view.browsed, tooLarge ? 0 : 1);
        ASSERT_EQ(view.notices.size(), 1u);
        if (tooLarge) {
            EXPECT_EQ(view.notices[0], utf8ToLocal("服务器回复超过 3 MB，已停止接收"));
        }
        EXPECT_EQ(view.exportEnabled, (std::vector<bool>{false, true}));
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

}  // namespace
}  // namespace goods
