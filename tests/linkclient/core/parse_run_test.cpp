#include "linkclient/core/parse_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "linkclient/core/link_list.h"
#include "linkclient/http/web_request.h"
#include "linkclient/service/service_client.h"
#include "linkclient/service/service_replies.h"
#include "tests/linkclient/core/recording_window.h"
#include "tests/support/simulated_service.h"

namespace goods {
namespace {

using namespace std::chrono_literals;
using test::RecordingWindow;
using test::SimulatedService;

// A short pause keeps the tests fast; the product's pause is kRowPause.
constexpr auto kShortPause = 1ms;

std::vector<std::string> statuses(const MemoryLinkList& list) {
    std::vector<std::string> result;
    for (const LinkRow& row : list.rows()) result.push_back(row.status);
    return result;
}

std::string submitted(const std::string& goodsId) { return utf8ToLocal("提交成功 " + goodsId); }

void appendLinks(MemoryLinkList& list, std::initializer_list<const char*> ids) {
    for (const char* id : ids) appendLink(list, id);
}

SubmitLink through(const ServiceClient& client) {
    return [&client](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
        return client.submitLink(goodsId, batchNumber, std::move(stop));
    };
}

TEST(ParseRun, EmptyListShowsOnlyTheNotice) {
    RecordingWindow window;
    MemoryLinkList list;
    std::atomic<int> calls{0};
    ParseRun run(list, window, [&](auto, auto, auto) {
        ++calls;
        return std::string();
    });
    window.setClipboardText("untouched");

    EXPECT_FALSE(run.start());
    run.waitUntilFinished();

    EXPECT_EQ(window.notices(), (std::vector<std::string>{utf8ToLocal("请先导入链接")}));
    EXPECT_EQ(run.batchNumber(), "");
    EXPECT_EQ(window.clipboard(), "untouched");
    EXPECT_TRUE(window.messages().empty());
    EXPECT_TRUE(window.startEnabled().empty());
    EXPECT_EQ(calls, 0);
}

TEST(ParseRun, SubmitsEveryRowInOrderUnderOneBatchNumber) {
    SimulatedService service;
    const ServiceClient client = service.client();
    RecordingWindow window;
    MemoryLinkList list;
    appendLinks(list, {"101", "102", "103"});
    list.writeCell(1, kStatusColumn, "old status");
    // What each row showed while its own request was under way.
    std::mutex mutex;
    std::vector<std::vector<std::string>> seenDuringRequests;
    ParseRun run(
        list, window,
        [&](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
            {
                std::lock_guard lock(mutex);
                seenDuringRequests.push_back(statuses(list));
            }
            return client.submitLink(goodsId, batchNumber, std::move(stop));
        },
        kShortPause);

    ASSERT_TRUE(run.start());
    run.waitUntilFinished();

    const std::string batch = run.batchNumber();
    ASSERT_EQ(batch.size(), 13u);
    EXPECT_EQ(window.clipboard(), batch);
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0].first, utf8ToLocal("温馨提醒"));
    EXPECT_EQ(window.messages()[0].second,
              utf8ToLocal("本次 批次编号 为：") + batch +
                  utf8ToLocal("\r\n已自动复制\r\n用于提取本次导入链接的数据 建议您保存 当然你也可以在记录查看"));

    const std::vector<sim::Submission> submissions = service.simulator.submissions();
    ASSERT_EQ(submissions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(submissions[i].goodsId, std::to_string(101 + i));
        EXPECT_EQ(submissions[i].batchNumber, batch);
    }
    const std::string busy = rowInProgressStatus();
    EXPECT_EQ(busy, "....._");
    EXPECT_EQ(seenDuringRequests,
              (std::vector<std::vector<std::string>>{
                  {busy, "", ""}, {submitted("101"), busy, ""}, {submitted("101"), submitted("102"), busy}}));
    EXPECT_EQ(statuses(list), (std::vector<std::string>{submitted("101"), submitted("102"), submitted("103")}));
    EXPECT_EQ(list.shownRows(), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
}

TEST(ParseRun, StopDuringTheSecondRequest) {
    SimulatedService service;
    // The second row's request is held far longer than the test waits.
    service.simulator.setBehaviour({.delay = 60s, .delayedGoodsIds = {"202"}});
    const ServiceClient client = service.client();
    RecordingWindow window;
    MemoryLinkList list;
    appendLinks(list, {"201", "202", "203"});
    ParseRun run(list, window, through(client), kShortPause);

    ASSERT_TRUE(run.start());
    ASSERT_TRUE(service.simulator.waitForRequests(2));
    run.stop();
    run.waitUntilFinished();

    EXPECT_EQ(statuses(list), (std::vector<std::string>{submitted("201"), "....._", ""}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
    EXPECT_EQ(service.simulator.requests().size(), 2u);
}

TEST(ParseRun, StopDuringThePauseAndStopWithoutARun) {
    RecordingWindow window;
    MemoryLinkList list;
    appendLinks(list, {"1", "2"});
    std::atomic<int> calls{0};
    ParseRun run(
        list, window,
        [&](auto, auto, auto) {
            ++calls;
            return std::string("reply");
        },
        60s);
    run.stop();
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{true}));

    ASSERT_TRUE(run.start());
    while (list.readCell(0, kStatusColumn) != "reply") std::this_thread::sleep_for(1ms);
    run.stop();
    run.waitUntilFinished();
    EXPECT_EQ(statuses(list), (std::vector<std::string>{"reply", ""}));
    EXPECT_EQ(calls, 1);
}

TEST(ParseRun, SecondStartClearsEveryStatusAndDrawsANewBatchNumber) {
    SimulatedService service;
    const ServiceClient client = service.client();
    RecordingWindow window;
    MemoryLinkList list;
    appendLinks(list, {"301", "302", "303"});
    ParseRun run(list, window, through(client), kShortPause);
    ASSERT_TRUE(run.start());
    run.waitUntilFinished();
    const std::string firstBatch = run.batchNumber();

    std::vector<std::string> seenAtFirstRequest;
    ParseRun again(
        list, window,
        [&](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
            if (seenAtFirstRequest.empty()) seenAtFirstRequest = statuses(list);
            return client.submitLink(goodsId, batchNumber, std::move(stop));
        },
        kShortPause);
    ASSERT_TRUE(again.start());
    again.waitUntilFinished();

    EXPECT_EQ(seenAtFirstRequest, (std::vector<std::string>{"....._", "", ""}));
    EXPECT_NE(again.batchNumber(), firstBatch);
    const std::vector<sim::Submission> submissions = service.simulator.submissions();
    ASSERT_EQ(submissions.size(), 6u);
    EXPECT_EQ(submissions[3].batchNumber, again.batchNumber());
    EXPECT_EQ(statuses(list), (std::vector<std::string>{submitted("301"), submitted("302"), submitted("303")}));
}

TEST(ParseRun, RowsDeletedDuringTheRunAreNeverRequested) {
    const struct {
        const char* what;
        std::size_t deleteAt;  // the row removed, once, during the first request
        int deletions;
        std::vector<std::string> requested;
        std::vector<std::string> statuses;
    } cases[] = {
        // The last two rows go: the run stops at the end of the list.
        {"the rows after the one in flight", 1, 2, {"1"}, {"r1"}},
        // The first row goes: the rest move up under the running index, as in the list view.
        {"the row in flight", 0, 1, {"1", "3"}, {"r1", "r3"}},
    };
    for (const auto& c : cases) {
        RecordingWindow window;
        MemoryLinkList list;
        appendLinks(list, {"1", "2", "3"});
        std::vector<std::string> requested;
        ParseRun run(
            list, window,
            [&](std::string_view goodsId, std::string_view, std::stop_token) {
                if (requested.empty()) {
                    for (int i = 0; i < c.deletions; ++i) list.deleteRow(c.deleteAt);
                }
                requested.emplace_back(goodsId);
                return "r" + std::string(goodsId);
            },
            kShortPause);
        ASSERT_TRUE(run.start());
        run.waitUntilFinished();
        EXPECT_EQ(requested, c.requested) << c.what;
        EXPECT_EQ(statuses(list), c.statuses) << c.what;
        EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true})) << c.what;
    }
}

TEST(ParseRun, RowsAppendedDuringTheRunWaitForTheNext) {
    RecordingWindow window;
    MemoryLinkList list;
    appendLinks(list, {"1"});
    std::vector<std::string> requested;
    ParseRun run(
        list, window,
        [&](std::string_view goodsId, std::string_view, std::stop_token) {
            appendLink(list, "later");
            requested.emplace_back(goodsId);
            return std::string("ok");
        },
        kShortPause);
    ASSERT_TRUE(run.start());
    run.waitUntilFinished();
    EXPECT_EQ(requested, (std::vector<std::string>{"1"}));
    EXPECT_EQ(statuses(list), (std::vector<std::string>{"ok", ""}));
}

TEST(ParseRun, ServerThatDoesNotAnswerLeavesTheRowEmptyAndGoesOn) {
    SimulatedService service;
    service.simulator.setBehaviour({.delay = 60s, .delayedGoodsIds = {"402"}});
    const ServiceClient client = service.client();
    RecordingWindow window;
    MemoryLinkList list;
    appendLinks(list, {"401", "402", "403"});
    // The product waits 15 s for an answer; the same request with a 1 s time-out keeps the test short.
    ParseRun run(
        list, window,
        [&](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
            return decodeTextReply(
                sendWebRequest({.url = client.submitLinkUrl(goodsId, batchNumber), .timeoutSeconds = 1}, stop).body);
        },
        kShortPause);
    ASSERT_TRUE(run.start());
    run.waitUntilFinished();
    EXPECT_EQ(statuses(list), (std::vector<std::string>{submitted("401"), "", submitted("403")}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
}

TEST(ParseRun, NoServerAtAllGivesEmptyStatuses) {
    int port = 0;
    {
        SimulatedService gone;
        port = gone.simulator.port();
    }
    const ServiceClient client({"127.0.0.1", port}, "a", "b");
    RecordingWindow window;
    MemoryLinkList list;
    appendLinks(list, {"1", "2"});
    list.writeCell(0, kStatusColumn, "stale");
    ParseRun run(list, window, through(client), kShortPause);
    ASSERT_TRUE(run.start());
    run.waitUntilFinished();
    EXPECT_EQ(statuses(list), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace goods
