#include "linkclient/core/account_queries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/encoding.h"
#include "linkclient/service/service_client.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/simulated_service.h"

namespace goods::linkclient {
namespace {

using namespace std::chrono_literals;
using test::RawHttpServer;
using test::SimulatedService;

// The main window's points button and notices, as the points worker sees them.
class RecordingPointsView : public PointsView {
public:
    // Every call is kept instead of just the latest state, so a test can tell a finished run,
    // {false, true}, from one that ended after disabling, {false}.
    void enablePoints(bool enabled) override {
        std::lock_guard lock(mutex_);
        pointsEnabled_.push_back(enabled);
    }
    void showNotice(std::string_view text) override {
        std::lock_guard lock(mutex_);
        notices_.emplace_back(text);
    }
    // Returns a copy taken under the lock, so the caller can compare it while a worker may still
    // be adding entries.
    std::vector<bool> pointsEnabled() const {
        std::lock_guard lock(mutex_);
        return pointsEnabled_;
    }
    std::vector<std::string> notices() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<bool> pointsEnabled_;
    std::vector<std::string> notices_;
};

// The records window: what it was told, in order. The close handler runs on the test's thread
// while the worker runs on its own, so everything is kept under a lock.
class RecordingRecordsView : public RecordsView {
public:
    // One appendRecords call, kept as a unit so that the split into batches and the serial each
    // batch starts with can be checked, not only the rows.
    struct Append {
        std::size_t firstSerial = 0;
        std::vector<RecordRow> rows;
    };

    // All kinds of call leave a word in the one events_ list, which makes the order across kinds
    // visible, for example "loading", "rows", "shown".
    void showLoading(bool loading) override {
        std::lock_guard lock(mutex_);
        events_.push_back(loading ? "loading" : "shown");
    }
    // The span only refers to rows the caller owns, so they are copied here to stay valid after
    // the call returns.
    void appendRecords(std::span<const RecordRow> rows, std::size_t firstSerial) override {
        std::lock_guard lock(mutex_);
        events_.push_back("rows");
        appends_.push_back({firstSerial, std::vector<RecordRow>(rows.begin(), rows.end())});
    }
    void showNotice(std::string_view text) override {
        std::lock_guard lock(mutex_);
        events_.push_back("notice");
        notices_.emplace_back(text);
    }

    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<Append> appends() const {
        std::lock_guard lock(mutex_);
        return appends_;
    }
    // Joins the batches in the order they arrived, for checks that should not depend on how the
    // rows were divided.
    std::vector<RecordRow> rows() const {
        std::lock_guard lock(mutex_);
        std::vector<RecordRow> all;
        for (const Append& append : appends_) all.insert(all.end(), append.rows.begin(), append.rows.end());
        return all;
    }
    std::vector<std::string> notices() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<Append> appends_;
    std::vector<std::string> notices_;
};

// The port is asked of the server object, so the server must exist before its client is made.
ServiceClient clientOf(const RawHttpServer& server) { return ServiceClient({"127.0.0.1", server.port()}, "a", "b"); }

ServiceClient clientWithoutServer() { return ServiceClient({"127.0.0.1", test::closedPort()}, "a", "b"); }

// A server that answers every request with this UTF-8 body.
std::string utf8Reply(const std::string& body) {
    // The header text has to bring its own line end. The charset matches the UTF-8 literals in
    // this source.
    return RawHttpServer::response("HTTP/1.1 200 OK", "Content-Type: text/plain; charset=utf-8\r\n", body);
}

TEST(PointsWorker, ShowsTheReplyAfterTheLabelBetweenDisableAndEnable) {
    SimulatedService service(77);
    SimulatedService refusing;
    // The refusing mode is set on a second service because the first one must go on answering the
    // other cases.
    refusing.simulator.setBehaviour({.mode = sim::Mode::Refuse});
    const struct {
        const char* what;
        ServiceClient client;
        std::string noticeUtf8;
    } cases[] = {
        {"the account's points", service.client(), "剩余积分：77"},
        {"a wrong password", service.clientWithPassword("wrong"), "剩余积分：账号或密码错误"},
        {"a refusal", refusing.client(), "剩余积分：服务维护中，请稍后再试"},
        {"no server", clientWithoutServer(), "剩余积分："},
    };
    for (const auto& c : cases) {
        // A new view for each case keeps the recorded lists to a single run.
        RecordingPointsView view;
        queryPointsWorker(c.client, view);
        // Comparing with a one-element list also proves that exactly one notice was shown. Where
        // no server answers, that notice is the bare label.
        EXPECT_EQ(view.notices(), (std::vector<std::string>{utf8ToLocal(c.noticeUtf8)})) << c.what;
        EXPECT_EQ(view.pointsEnabled(), (std::vector<bool>{false, true})) << c.what;
    }
}

TEST(PointsWorker, StopDuringAHangingQueryShowsNothingMore) {
    // The handler refers to the server it is being passed to. That works because it is called only
    // once a request arrives, when the server has been constructed. The hour's hold is far longer
    // than the test, so the worker has to end through the stop request and not through a reply.
    RawHttpServer server([&server](const std::string&) {
        server.holdUntilReleased(1h);
        return utf8Reply("5");
    });
    const ServiceClient client = clientOf(server);
    RecordingPointsView view;
    // Declared after the server, client and view, so it is destroyed first. A jthread requests a
    // stop and joins in its destructor, so an early return from the ASSERT below still ends the
    // worker before the objects it uses are gone.
    std::jthread worker([&](std::stop_token stop) { queryPointsWorker(client, view, stop); });

    ASSERT_TRUE(server.waitForRequests(1));
    worker.request_stop();
    worker.join();

    EXPECT_TRUE(view.notices().empty());
    // The button was disabled at the start and, after a stop, is not enabled again.
    EXPECT_EQ(view.pointsEnabled(), (std::vector<bool>{false}));
}

// A points or records reply that drips in is given up at the query deadline, and the notice says
// so instead of showing an empty reply.
TEST(AccountQueries, RepliesThatNeverFinishEndAtTheDeadline) {
    RawHttpServer dripping([](const std::string&) { return utf8Reply("[]"); }, {.pauseBetweenBytes = 20ms});
    const ServiceClient client({"127.0.0.1", dripping.port()}, "a", "b", kServiceReplyBudgetBytes, {.query = 200ms});
    const std::string notice = utf8ToLocal("服务器回复在 200 毫秒内未完成，已停止接收");

    RecordingPointsView points;
    queryPointsWorker(client, points);
    EXPECT_EQ(points.notices(), (std::vector<std::string>{notice}));
    EXPECT_EQ(points.pointsEnabled(), (std::vector<bool>{false, true}));

    RecordingRecordsView records;
    RecordsQuery query;
    query.run(client, records);
    EXPECT_EQ(records.events(), (std::vector<std::string>{"loading", "notice", "shown"}));
    EXPECT_EQ(records.notices(), (std::vector<std::string>{notice}));
}

TEST(RecordsQuery, FillsTheListOrShowsTheReply) {
    const RecordRow listedFirst{"22", utf8ToLocal("解析成功"), "0", "2024-05-06 07:08:09", "XYZ9876543210"};
    const RecordRow listedSecond{"11", utf8ToLocal("排队中"), "3", "2024-05-06 07:08:10", "ABC0123456789"};
    const struct {
        const char* what;
        std::optional<std::string> replyUtf8;  // none: nothing listens
        std::vector<RecordRow> rows;
        std::vector<std::string> noticesUtf8;
    } cases[] = {
        {"no records", "[]", {}, {}},
        // Array order, not sorted; the queue number comes as a number and shows as text.
        {"two records",
         R"([{"id":"22","type":"解析成功","nuo":0,"times":"2024-05-06 07:08:09","number":"XYZ9876543210"},)"
         R"({"id":"11","type":"排队中","nuo":3,"times":"2024-05-06 07:08:10","number":"ABC0123456789"}])",
         {listedFirst, listedSecond},
         {}},
        {"a reply that is not JSON", "服务维护中 {not json", {}, {"服务维护中 {not json"}},
        {"rows that are no objects", "[{\"id\":\"22\"},3]", {}, {"[{\"id\":\"22\"},3]"}},
        {"no server", std::nullopt, {}, {""}},
    };
    for (const auto& c : cases) {
        std::optional<RawHttpServer> server;
        if (c.replyUtf8) server.emplace([reply = utf8Reply(*c.replyUtf8)](const std::string&) { return reply; });
        const ServiceClient client = server ? clientOf(*server) : clientWithoutServer();
        RecordsQuery query;
        RecordingRecordsView view;

        query.run(client, view);

        EXPECT_EQ(view.rows(), c.rows) << c.what;
        if (!c.rows.empty()) {
            ASSERT_EQ(view.appends().size(), 1u) << c.what;
            EXPECT_EQ(view.appends()[0].firstSerial, 1u) << c.what;
        }
        std::vector<std::string> notices;
        for (const std::string& notice : c.noticesUtf8) notices.push_back(utf8ToLocal(notice));
        EXPECT_EQ(view.notices(), notices) << c.what;
        const std::vector<std::string> events = view.events();
        ASSERT_GE(events.size(), 2u) << c.what;
        EXPECT_EQ(events.front(), "loading") << c.what;
        EXPECT_EQ(events.back(), "shown") << c.what;
        EXPECT_FALSE(query.loading()) << c.what;
    }
}

TEST(RecordsQuery, SubmittedLinksComeBackNumberedInOrder) {
    SimulatedService service;
    const ServiceClient client = service.client();
    // The results of the submissions are not looked at here; the rows read back below show that
    // both were stored.
    client.submitLink("1001", "ABC0000000001");
    client.submitLink("1002", "ABC0000000002");
    RecordsQuery query;
    RecordingRecordsView view;

    query.run(client, view);

    const std::vector<RecordingRecordsView::Append> appends = view.appends();
    ASSERT_EQ(appends.size(), 1u);
    EXPECT_EQ(appends[0].firstSerial, 1u);
    ASSERT_EQ(appends[0].rows.size(), 2u);
    EXPECT_EQ(appends[0].rows[0].id, "1001");
    EXPECT_EQ(appends[0].rows[0].number, "ABC0000000001");
    EXPECT_EQ(appends[0].rows[1].id, "1002");
    EXPECT_EQ(appends[0].rows[1].number, "ABC0000000002");
    EXPECT_TRUE(view.notices().empty());
}

TEST(RecordsQuery, ManyRecordsArriveInBatchesWithConsecutiveSerials) {
    constexpr std::size_t kRecords = 1234;
    std::string json = "[";
    for (std::size_t i = 0; i < kRecords; ++i) {
        if (i > 0) json += ',';
        // Ids run from 500000 to 501233. The records carry only an id and a number, so the query
        // must also accept objects that lack the other fields.
        json += R"({"id":")" + std::to_string(500000 + i) + R"(","number":"ABC0123456789"})";
    }
    json += "]";
    RawHttpServer server([reply = utf8Reply(json)](const std::string&) { return reply; });
    RecordsQuery query;
    RecordingRecordsView view;

    // The temporary client lives until the end of the full expression, which is after run has
    // returned.
    query.run(clientOf(server), view);

    const std::vector<RecordingRecordsView::Append> appends = view.appends();
    ASSERT_GT(appends.size(), 1u);
    // The serial the next batch must start with. Serial s belongs to id 500000 + s - 1, so serial
    // 1 is 500000 and serial 1234 is 501233; a gap, a repeat or a swap between batches breaks the
    // match.
    std::size_t nextSerial = 1;
    for (const RecordingRecordsView::Append& append : appends) {
        EXPECT_LE(append.rows.size(), kRecordsBatchRows);
        EXPECT_EQ(append.firstSerial, nextSerial);
        for (std::size_t i = 0; i < append.rows.size(); ++i) {
            EXPECT_EQ(append.rows[i].id, std::to_string(500000 + nextSerial - 1 + i)) << "serial " << nextSerial + i;
        }
        nextSerial += append.rows.size();
    }
    // nextSerial stands one past the last row, so this catches rows missing at the end, which the
    // loop could not notice.
    EXPECT_EQ(nextSerial - 1, kRecords);
}

TEST(RecordsQuery, CloseIsRefusedWhileLoading) {
    RawHttpServer server([&server](const std::string&) {
        server.holdUntilReleased(1h);
        return utf8Reply("[]");
    });
    const std::string loadingNotice = utf8ToLocal("数据加载中_");
    RecordsQuery query;
    RecordingRecordsView view;
    EXPECT_TRUE(query.allowClose(view));
    EXPECT_TRUE(view.notices().empty());

    // The window marks the query before its worker has even started.
    query.markStarting();
    EXPECT_FALSE(query.allowClose(view));
    EXPECT_EQ(view.notices(), (std::vector<std::string>{loadingNotice}));

    std::jthread worker([&](std::stop_token stop) { query.run(clientOf(server), view, stop); });
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(query.allowClose(view));
    EXPECT_EQ(view.notices(), (std::vector<std::string>{loadingNotice, loadingNotice}));

    // Lets the held handler answer "[]". That reply brings neither rows nor a notice, so the count
    // stays at the two refusals.
    server.release();
    worker.join();
    EXPECT_TRUE(query.allowClose(view));
    EXPECT_EQ(view.notices().size(), 2u);
}

TEST(RecordsQuery, StopEndsTheWorkerDuringAHangingQuery) {
    RawHttpServer server([&server](const std::string&) {
        server.holdUntilReleased(1h);
        // The held reply contains a row, so a worker that waited for it and showed it would fail
        // the check for empty rows.
        return utf8Reply(R"([{"id":"1"}])");
    });
    RecordsQuery query;
    RecordingRecordsView view;
    std::jthread worker([&](std::stop_token stop) { query.run(clientOf(server), view, stop); });

    ASSERT_TRUE(server.waitForRequests(1));
    worker.request_stop();
    worker.join();

    EXPECT_TRUE(view.rows().empty());
    EXPECT_TRUE(view.notices().empty());
    // A stopped query must leave the loading state as a finished one does; otherwise allowClose
    // would go on refusing.
    EXPECT_FALSE(query.loading());
    EXPECT_TRUE(query.allowClose(view));
}

TEST(RecordsList, CopyTheBatchNumberAndFilter) {
    const RecordRow record{"1234567", utf8ToLocal("解析成功"), utf8ToLocal("等待中"), "2024-05-06 07:08:09",
                           "ABC0123456789"};
    // With no record chosen the result is an empty string.
    EXPECT_EQ(batchNumberToCopy(std::nullopt), "");
    EXPECT_EQ(batchNumberToCopy(record), "ABC0123456789");

    const struct {
        std::string filter;
        bool matches;
    } cases[] = {
        {"", true},
        {"345", true},            // inside the goods id
        {"1234567", true},        // the whole goods id
        {"ABC", true},            // inside the batch number
        {"abc0123", true},        // letter case ignored
        {"bC01", true},
        {"9999", false},
        {utf8ToLocal("解析"), false},  // only in the status
        {"-05-", false},               // only in the time
        {utf8ToLocal("等待"), false},  // only in the queue status
        {"ABD", false},
    };
    // The filter is a substring search over the goods id and the batch number alone, ignoring
    // letter case: "bC01" is found in "ABC0123456789", while "-05-" occurs only in the time and
    // does not match.
    for (const auto& c : cases) EXPECT_EQ(recordMatchesFilter(record, c.filter), c.matches) << c.filter;
}

}  // namespace
}  // namespace goods::linkclient
