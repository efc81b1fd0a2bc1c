/*
 * These tests run the parse over a list of links and check what is requested, what each row's
 * status shows and what the window is told. Most start a ParseRun, which works on its own thread,
 * and call waitUntilFinished before looking at results; others call runParse directly and look
 * when it returns. Requests go to a simulated service or to a lambda that notes its arguments.
 * Gates and list hooks hold the run at a chosen point so that a stop or a deletion falls exactly
 * there. What a submit or hook refers to is declared before the run, so that the run is destroyed
 * first.
 */
#include "linkclient/core/parse_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "common/encoding.h"
#include "linkclient/core/link_list.h"
#include "linkclient/http/web_request.h"
#include "linkclient/service/service_client.h"
#include "linkclient/service/service_replies.h"
#include "tests/linkclient/core/hooked_list.h"
#include "tests/linkclient/core/recording_window.h"
#include "tests/support/thread_gate.h"
#include "tests/support/simulated_service.h"

namespace goods::linkclient {
namespace {

using namespace std::chrono_literals;
using test::EventGate;
using test::HookedList;
using test::RecordingWindow;
using test::ReleaseAtEnd;
using test::SimulatedService;

// A short pause keeps the tests fast; the product's pause is kRowPause.
constexpr auto kShortPause = 1ms;

// The simulated service's answer to an accepted link, in the local encoding in which the status
// cells hold it.
std::string submitted(const std::string& goodsId) { return utf8ToLocal("提交成功 " + goodsId); }

// The client is held by reference and must outlive the run. The stop token is handed on so that a
// stop can end a request already under way instead of waiting for its answer.
SubmitLink through(const ServiceClient& client) {
    return [&client](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
        return client.submitLink(goodsId, batchNumber, std::move(stop));
    };
}

// The client is held by reference here too, so it has to be declared before the run that asks for
// the records.
FetchRecords recordsThrough(const ServiceClient& client) {
    return [&client](std::stop_token stop) { return fetchAccountRecords(client, std::move(stop)); };
}

// Counts what the service accepted, not what was sent to it. The comparison adds 1 or 0, so a link
// charged twice gives 2.
std::size_t submissionsOf(const sim::ServiceSimulator& simulator, const std::string& goodsId) {
    std::size_t count = 0;
    for (const sim::Submission& submission : simulator.submissions()) count += submission.goodsId == goodsId;
    return count;
}

// Answers every request with reply and counts the requests.
SubmitLink answering(std::string reply, std::atomic<int>& calls) {
    // The reply is moved into the closure and lives as long as the run's submit does. The counter
    // stays with the test and is atomic because the run's thread raises it.
    return [reply = std::move(reply), &calls](std::string_view, std::string_view, std::stop_token) {
        ++calls;
        return reply;
    };
}

// The window and the list a run works on; the list is served as a window serves it, with hooks.
struct RunBench {
    RecordingWindow window;
    HookedList list;

    void appendLinks(std::initializer_list<const char*> ids) {
        for (const char* id : ids) appendLink(list, id);
    }
    // Goes to the stored rows and not through readCell, so looking at the statuses never sets off
    // the beforeRead hook, even when a submit does it in the middle of a run.
    std::vector<std::string> statuses() const {
        std::vector<std::string> result;
        for (const LinkRow& row : list.rows.rows()) result.push_back(row.status);
        return result;
    }
    // Kept by the test after what its submit reads, so that the run's worker is joined first.
    std::unique_ptr<ParseRun> makeRun(SubmitLink submit, std::chrono::milliseconds pause = kShortPause,
                                      FetchRecords fetchRecords = {}) {
        // An empty fetchRecords is enough for tests that never resume a stopped run.
        return std::make_unique<ParseRun>(list, window, std::move(submit), std::move(fetchRecords), pause);
    }
};

// Window and list are part of the fixture and outlive the locals of the test body, so a run held
// in a local is gone before the things it works on.
class ParseRunTest : public ::testing::Test, protected RunBench {};

TEST_F(ParseRunTest, EmptyListShowsOnlyTheNotice) {
    std::atomic<int> calls{0};
    const auto run = makeRun(answering("", calls));
    window.setClipboardText("untouched");

    // A start refused for want of rows leaves no trace but the notice: no batch number is drawn,
    // the clipboard is not overwritten and the buttons are not touched. Waiting afterwards returns
    // at once, since there is no run.
    EXPECT_FALSE(run->start());
    run->waitUntilFinished();

    EXPECT_EQ(window.notices(), (std::vector<std::string>{utf8ToLocal("请先导入链接")}));
    EXPECT_EQ(run->batchNumber(), "");
    EXPECT_EQ(window.clipboard(), "untouched");
    EXPECT_TRUE(window.messages().empty());
    EXPECT_TRUE(window.startEnabled().empty());
    EXPECT_EQ(calls, 0);
}

TEST_F(ParseRunTest, SubmitsEveryRowInOrderUnderOneBatchNumber) {
    SimulatedService service;
    const ServiceClient client = service.client();
    appendLinks({"101", "102", "103"});
    // Shows that the statuses are cleared before the first request: the second row must already be
    // empty while row 101 is being sent.
    list.writeCell(1, kStatusColumn, "old status");
    // What each row showed while its own request was under way.
    std::mutex mutex;
    std::vector<std::vector<std::string>> seenDuringRequests;
    const auto run = makeRun([&](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
        {
            // The submit runs on the run's thread. The snapshot is taken before the request is
            // passed on, so it shows the row's mark and not yet its answer.
            std::lock_guard lock(mutex);
            seenDuringRequests.push_back(statuses());
        }
        return client.submitLink(goodsId, batchNumber, std::move(stop));
    });

    ASSERT_TRUE(run->start());
    run->waitUntilFinished();

    const std::string batch = run->batchNumber();
    // The same length as the fixed numbers that are given to runParse further down.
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
    // The mark a row carries from just before its request until its answer is written. Resuming
    // depends on it: a row still showing it was sent but never answered.
    const std::string busy = rowInProgressStatus();
    EXPECT_EQ(busy, "....._");
    // One snapshot per request. At the second one, row 101 already has its answer, row 102 has the
    // mark and row 103 is still empty.
    EXPECT_EQ(seenDuringRequests,
              (std::vector<std::vector<std::string>>{
                  {busy, "", ""}, {submitted("101"), busy, ""}, {submitted("101"), submitted("102"), busy}}));
    EXPECT_EQ(statuses(), (std::vector<std::string>{submitted("101"), submitted("102"), submitted("103")}));
    EXPECT_EQ(list.rows.shownRows(), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
}

TEST_F(ParseRunTest, StopDuringTheSecondRequest) {
    SimulatedService service;
    // The second row's request is held far longer than the test waits.
    service.simulator.setBehaviour({.delay = 60s, .delayedGoodsIds = {"202"}});
    const ServiceClient client = service.client();
    appendLinks({"201", "202", "203"});
    const auto run = makeRun(through(client));

    ASSERT_TRUE(run->start());
    // Two requests at the service mean that the first row is answered and the second is under way.
    // Stopping earlier could catch the first row instead.
    ASSERT_TRUE(service.simulator.waitForRequests(2));
    run->stop();
    run->waitUntilFinished();

    // The stopped row keeps its mark and the third stays empty, which lets a later resume tell
    // "sent, answer unknown" from "never sent".
    EXPECT_EQ(statuses(), (std::vector<std::string>{submitted("201"), "....._", ""}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
    EXPECT_EQ(service.simulator.requests().size(), 2u);
}

TEST_F(ParseRunTest, StopDuringThePauseAndStopWithoutARun) {
    appendLinks({"1", "2"});
    // The run pauses after this write: the stop comes during the pause.
    EventGate firstReplyWritten;
    // The hook is called for each write to the list, the busy mark included, so it waits for this
    // text in the first row. It runs after the write, which is why the status is sure to be there
    // when the stop comes.
    list.afterWrite = [&](std::size_t row, int column, std::string_view text) {
        if (row == 0 && column == kStatusColumn && text == "reply") firstReplyWritten.release();
    };
    std::atomic<int> calls{0};
    // The pause is far longer than the test should take, so the test ends quickly only if the stop
    // breaks the pause off.
    const auto run = makeRun(answering("reply", calls), 60s);
    // With no run to stop, the start button is merely switched on; there is no "false" before it
    // as there is with a run.
    run->stop();
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{true}));

    ASSERT_TRUE(run->start());
    ASSERT_TRUE(firstReplyWritten.waitUntilReleased());
    run->stop();
    run->waitUntilFinished();
    EXPECT_EQ(statuses(), (std::vector<std::string>{"reply", ""}));
    EXPECT_EQ(calls, 1);
}

TEST_F(ParseRunTest, SecondStartClearsEveryStatusAndDrawsANewBatchNumber) {
    SimulatedService service;
    const ServiceClient client = service.client();
    appendLinks({"301", "302", "303"});
    const auto run = makeRun(through(client));
    ASSERT_TRUE(run->start());
    run->waitUntilFinished();
    const std::string firstBatch = run->batchNumber();

    std::vector<std::string> seenAtFirstRequest;
    // A second run over the same list, while the first still exists but has finished. The snapshot
    // is taken at the first request only, because the vector is no longer empty after that.
    const auto again = makeRun([&](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
        if (seenAtFirstRequest.empty()) seenAtFirstRequest = statuses();
        return client.submitLink(goodsId, batchNumber, std::move(stop));
    });
    ASSERT_TRUE(again->start());
    again->waitUntilFinished();

    // All three answers of the first run are gone before anything is sent again.
    EXPECT_EQ(seenAtFirstRequest, (std::vector<std::string>{"....._", "", ""}));
    EXPECT_NE(again->batchNumber(), firstBatch);
    const std::vector<sim::Submission> submissions = service.simulator.submissions();
    ASSERT_EQ(submissions.size(), 6u);
    // Submissions 0 to 2 belong to the first run, so index 3 is the first one under the new
    // number.
    EXPECT_EQ(submissions[3].batchNumber, again->batchNumber());
    EXPECT_EQ(statuses(), (std::vector<std::string>{submitted("301"), submitted("302"), submitted("303")}));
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
    // In the first case, deleting index 1 twice turns 1,2,3 into 1,3 and then 1; "r1" goes to row
    // 0 and index 1 is past the end. In the second, deleting index 0 leaves 2,3; "r1" is written
    // to row 0, which now holds "2", and the run goes on with index 1, which is "3".
    for (const auto& c : cases) {
        RunBench bench;
        bench.appendLinks({"1", "2", "3"});
        std::vector<std::string> requested;
        const auto run = bench.makeRun([&](std::string_view goodsId, std::string_view, std::stop_token) {
            // Nothing has been noted before the first request, so the deletion happens once, while
            // that request is under way.
            if (requested.empty()) {
                for (int i = 0; i < c.deletions; ++i) bench.list.deleteRow(c.deleteAt);
            }
            requested.emplace_back(goodsId);
            return "r" + std::string(goodsId);
        });
        ASSERT_TRUE(run->start());
        run->waitUntilFinished();
        EXPECT_EQ(requested, c.requested) << c.what;
        EXPECT_EQ(bench.statuses(), c.statuses) << c.what;
        EXPECT_EQ(bench.window.startEnabled(), (std::vector<bool>{false, true})) << c.what;
    }
}

TEST_F(ParseRunTest, RowsAppendedDuringTheRunWaitForTheNext) {
    appendLinks({"1"});
    std::vector<std::string> requested;
    const auto run = makeRun([&](std::string_view goodsId, std::string_view, std::stop_token) {
        // Each request adds a row, so a run that followed the growing list would never end. It
        // keeps to the count taken at its start: one request, one added row, and that row stays
        // empty.
        appendLink(list, "later");
        requested.emplace_back(goodsId);
        return std::string("ok");
    });
    ASSERT_TRUE(run->start());
    run->waitUntilFinished();
    EXPECT_EQ(requested, (std::vector<std::string>{"1"}));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"ok", ""}));
}

TEST_F(ParseRunTest, ServerThatDoesNotAnswerLeavesTheRowEmptyAndGoesOn) {
    SimulatedService service;
    // Only the request for 402 is held, and for far longer than the one-second time-out below.
    service.simulator.setBehaviour({.delay = 60s, .delayedGoodsIds = {"402"}});
    const ServiceClient client = service.client();
    appendLinks({"401", "402", "403"});
    // The product waits 15 s for an answer; the same request with a 1 s time-out keeps the test short.
    const auto run = makeRun([&](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
        // A request that times out has an empty body, which decodes to an empty status. That
        // overwrites the busy mark, so the row reads as unanswered and the run moves on to 403.
        return decodeTextReply(
            sendWebRequest({.url = client.submitLinkUrl(goodsId, batchNumber), .timeoutSeconds = 1}, stop).body);
    });
    ASSERT_TRUE(run->start());
    run->waitUntilFinished();
    EXPECT_EQ(statuses(), (std::vector<std::string>{submitted("401"), "", submitted("403")}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
}

TEST_F(ParseRunTest, NoServerAtAllGivesEmptyStatuses) {
    int port = 0;
    {
        // The service exists only long enough to give a port number. Once the block ends, nothing
        // listens there and each request fails.
        SimulatedService gone;
        port = gone.simulator.port();
    }
    const ServiceClient client({"127.0.0.1", port}, "a", "b");
    appendLinks({"1", "2"});
    list.writeCell(0, kStatusColumn, "stale");
    const auto run = makeRun(through(client));
    ASSERT_TRUE(run->start());
    run->waitUntilFinished();
    // A failed connection is treated like a missing answer: the status ends empty, with neither
    // the old text nor the busy mark left, and the second row is still tried.
    EXPECT_EQ(statuses(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(window.startEnabled(), (std::vector<bool>{false, true}));
}

TEST(RunParse, StopsAtARowDeletedUnderItAndNeverSendsAnEmptyId) {
    const struct {
        const char* what;
        bool deleteWhenFirstSubmitted;  // else just before the second goods id is read
    } cases[] = {
        // The run then finds the list shorter than it counted.
        {"the first submit deletes the last two rows", true},
        // The row was there when counted, its goods id reads empty: the window lost it meanwhile.
        {"the last two rows go while the second id is read", false},
    };
    for (const auto& c : cases) {
        RunBench bench;
        bench.appendLinks({"1", "2", "3"});
        const auto deleteLastTwo = [&bench] {
            // The higher index goes first. Deleting row 1 first would move the last row into its
            // place and leave nothing at index 2 to delete.
            bench.list.rows.deleteRow(2);
            bench.list.rows.deleteRow(1);
        };
        bool deleted = false;
        if (!c.deleteWhenFirstSubmitted) {
            // The hook runs before the stored cell is read, so the row is there when the run
            // counts the list and gone when its goods id is fetched: the read gives an empty
            // string. The exchange returns the old value, so the rows are deleted once however
            // often the cell is read.
            bench.list.beforeRead = [&](std::size_t row, int column) {
                if (row == 1 && column == kGoodsIdColumn && !std::exchange(deleted, true)) deleteLastTwo();
            };
        }
        std::vector<std::string> requested;
        const SubmitLink submit = [&](std::string_view goodsId, std::string_view, std::stop_token) {
            if (c.deleteWhenFirstSubmitted && !std::exchange(deleted, true)) deleteLastTwo();
            requested.emplace_back(goodsId);
            return "r" + std::string(goodsId);
        };

        runParse(bench.list, bench.window, submit, "ABC0123456789", kShortPause, {});

        EXPECT_TRUE(deleted) << c.what;
        // In both cases the run ends at index 1, and the empty goods id is not passed to submit.
        EXPECT_EQ(requested, (std::vector<std::string>{"1"})) << c.what;
        EXPECT_EQ(bench.statuses(), (std::vector<std::string>{"r1"})) << c.what;
        EXPECT_EQ(bench.window.startEnabled(), (std::vector<bool>{false, true})) << c.what;
        // The status line ends with the one row the run came to, not the three it counted.
        ASSERT_FALSE(bench.window.statuses().empty()) << c.what;
        EXPECT_EQ(bench.window.statuses().back(), utf8ToLocal("已提交 1/3")) << c.what;
    }
}

TEST(RunParse, StatusLineCountsTheRowsSubmittedAndTheTimeLeft) {
    // The time left is given only when there is a pause between rows, and it is dropped from the
    // last line, when nothing is left to wait for.
    const struct {
        const char* what;
        std::chrono::milliseconds pause;
        std::vector<std::string> expectedUtf8;  // at the start, after each row, at the end
    } cases[] = {
        {"the product's pause",
         kRowPause,
         {"已提交 0/3，剩余约 2 秒", "已提交 1/3，剩余约 1 秒", "已提交 2/3，剩余约 1 秒", "已提交 3/3"}},
        {"no pause", 0ms, {"已提交 0/3", "已提交 1/3", "已提交 2/3", "已提交 3/3"}},
    };
    for (const auto& c : cases) {
        RunBench bench;
        bench.appendLinks({"1", "2", "3"});
        // What the status line said while each request was under way.
        std::vector<std::string> seen;
        const SubmitLink submit = [&](std::string_view goodsId, std::string_view, std::stop_token) {
            // The newest status line during a request counts the rows finished before it, so the
            // first request sees 0/3 and the third 2/3.
            seen.push_back(bench.window.statuses().back());
            return "r" + std::string(goodsId);
        };
        runParse(bench.list, bench.window, submit, "ABC0123456789", c.pause, {});
        std::vector<std::string> expected;
        for (const std::string& text : c.expectedUtf8) expected.push_back(utf8ToLocal(text));
        EXPECT_EQ(bench.window.statuses(), expected) << c.what;
        // Three requests see the first three lines; the fourth is written after the last answer,
        // hence the range that ends one short.
        EXPECT_EQ(seen, std::vector<std::string>(expected.begin(), expected.end() - 1)) << c.what;
    }
}

// A stop that comes before the answer is in the list takes precedence, and the row keeps its busy
// mark. Either the answer arrives when the stop is already known, or its write has begun but still
// waits; the stop token passed with the write then keeps the text out of the cell.
TEST(ParseRun, StopWinsOverAReplyThatArrivesAfterIt) {
    const struct {
        const char* what;
        bool holdTheRequest;  // else the write of the reply is held, as if the window thread were busy
    } cases[] = {
        {"the second request answers after the stop", true},
        {"the second reply's write waits for the window while the stop comes", false},
    };
    for (const auto& c : cases) {
        RunBench bench;
        bench.appendLinks({"1", "2", "3"});
        EventGate gate;
        if (!c.holdTheRequest) {
            // Runs before the stored row is changed, so the gate holds the write at the point
            // where a window's list would be waiting for its thread.
            bench.list.beforeWrite = [&](std::size_t, int, std::string_view text) {
                if (text == "r2") gate.wait();
            };
        }
        std::vector<std::string> requested;
        const auto run = bench.makeRun([&](std::string_view goodsId, std::string_view, std::stop_token) {
            requested.emplace_back(goodsId);
            // The stop is not obeyed here: the reply comes back all the same.
            if (c.holdTheRequest && goodsId == "2") gate.wait();
            return "r" + std::string(goodsId);
        });
        // Declared after the run and so destroyed before it: if an assertion leaves the loop
        // early, the gate opens first and the run's thread can end. The other way round, the run
        // would wait for a thread that is still held at the gate.
        const ReleaseAtEnd releaseAtEnd{gate};

        ASSERT_TRUE(run->start());
        // Once the run's thread is at the gate, the stop is certain to fall between the request
        // and the stored answer. The stop must also come before the release, or "r2" could be
        // written first.
        ASSERT_TRUE(gate.waitUntilWaiting()) << c.what;
        run->stop();
        gate.release();
        run->waitUntilFinished();

        EXPECT_EQ(bench.statuses(), (std::vector<std::string>{"r1", "....._", ""})) << c.what;
        EXPECT_EQ(requested, (std::vector<std::string>{"1", "2"})) << c.what;
        EXPECT_EQ(bench.window.startEnabled(), (std::vector<bool>{false, true})) << c.what;
    }
}

TEST_F(ParseRunTest, ResumeNeedsAnEarlierStartAndRows) {
    appendLinks({"1", "2"});
    std::atomic<int> calls{0};
    const auto run = makeRun(answering("ok", calls));

    // Without an earlier start there is no batch number to go on with, so resume refuses and
    // leaves messages and buttons alone.
    EXPECT_FALSE(run->resume());
    run->waitUntilFinished();
    EXPECT_EQ(window.notices(), (std::vector<std::string>{utf8ToLocal("请先开始工作")}));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(run->batchNumber(), "");
    EXPECT_TRUE(window.messages().empty());
    EXPECT_TRUE(window.startEnabled().empty());

    ASSERT_TRUE(run->start());
    run->waitUntilFinished();
    ASSERT_EQ(calls, 2);
    list.deleteAllRows();
    // Now there is a batch number but no row, so the refusal is the one an empty list gets at a
    // start. The notices add up over the test, which is why both are expected below.
    EXPECT_FALSE(run->resume());
    run->waitUntilFinished();
    EXPECT_EQ(window.notices(), (std::vector<std::string>{utf8ToLocal("请先开始工作"), utf8ToLocal("请先导入链接")}));
    EXPECT_EQ(calls, 2);
}

TEST(ParseRun, ResumeAsksTheRecordsFirstAndNeverPaysTwice) {
    const std::string wrongAccount = utf8ToLocal("账号或密码错误");
    // The kinds of answer the records query gives: two are lists and two have no list, and those
    // two differ only in the text that comes with them.
    enum class Records { holdTheStoppedRow, holdItUnderAnotherBatch, cannotBeHad, refuseTheAccount };
    const struct {
        const char* what;
        Records records;
        std::vector<std::string> requested;  // goods ids, each under the start's batch number
        std::vector<std::string> statuses;
        std::vector<std::string> notices;
    } cases[] = {
        // The stopped request reached the service: the row shows what the records say of it.
        {"the records hold the stopped row", Records::holdTheStoppedRow, {"1", "2", "3"},
         {"r1", utf8ToLocal("解析成功"), "r3"}, {}},
        // Only what was charged under this batch counts.
        {"the records hold its goods id under another batch", Records::holdItUnderAnotherBatch,
         {"1", "2", "2", "3"}, {"r1", "r2", "r3"}, {}},
        // Unknown whether the stopped request was charged: it is not sent again, the row says why;
        // the row that was never sent is.
        {"the records cannot be had", Records::cannotBeHad, {"1", "2", "3"},
         {"r1", utf8ToLocal("未重发：停止时请求已发出，记录查询失败"), "r3"}, {}},
        {"the records query refuses the account", Records::refuseTheAccount, {"1", "2"}, {"r1", "....._", ""},
         {utf8ToLocal("账号或密码错误，已停止工作，请切换账号")}},
    };
    // Each case stops during row 2 and then resumes. The expected requests cover both halves:
    // "1","2","3" means that 2 was sent by the start alone, "1","2","2","3" that the resume sent
    // it again. When the account is refused, the resume sends nothing and rows 2 and 3 stay as the
    // stop left them.
    for (const auto& c : cases) {
        RunBench bench;
        bench.appendLinks({"1", "2", "3"});
        EventGate gate;
        std::mutex mutex;
        std::vector<std::pair<std::string, std::string>> requests;  // goods id, batch number
        // True for one request only. If the resume sends row 2 again, that request is answered at
        // once with "r2".
        bool holdSecond = true;
        // Filled in between the stop and the resume. The records lambda refers to it and builds
        // its rows when it is called, so they carry the number that the start drew.
        std::string batch;
        const FetchRecords fetchRecords = [&](std::stop_token) -> RecordsAnswer {
            switch (c.records) {
                case Records::holdTheStoppedRow:
                    // Row 1 is in the records too but keeps "r1", because answered rows are left
                    // alone. Row 3 is listed under another batch only and is therefore sent.
                    return {std::vector<RecordRow>{{"1", utf8ToLocal("解析成功"), "0", "t", batch},
                                                   {"2", utf8ToLocal("解析成功"), "0", "t", batch},
                                                   {"3", "other", "0", "t", "OTHER00000000"}},
                            "[...]"};
                case Records::holdItUnderAnotherBatch:
                    return {std::vector<RecordRow>{{"2", "other", "0", "t", "OTHER00000000"}}, "[...]"};
                case Records::cannotBeHad:
                    return {std::nullopt, utf8ToLocal("服务维护中，请稍后再试")};
                case Records::refuseTheAccount:
                    return {std::nullopt, wrongAccount};
            }
            return {};
        };
        const auto run = bench.makeRun(
            [&](std::string_view goodsId, std::string_view batchNumber, std::stop_token stop) {
                {
                    std::lock_guard lock(mutex);
                    requests.emplace_back(goodsId, batchNumber);
                }
                // The first request for row 2 hangs until the run is stopped.
                if (goodsId == "2" && std::exchange(holdSecond, false)) {
                    // Nobody releases this gate; the stop token ends the wait. The empty string
                    // returned then comes after the stop and is not written, so the busy mark
                    // stays.
                    gate.wait(stop);
                    return std::string();
                }
                return "r" + std::string(goodsId);
            },
            kShortPause, fetchRecords);

        ASSERT_TRUE(run->start()) << c.what;
        ASSERT_TRUE(gate.waitUntilWaiting()) << c.what;
        run->stop();
        run->waitUntilFinished();
        ASSERT_EQ(bench.statuses(), (std::vector<std::string>{"r1", "....._", ""})) << c.what;
        batch = run->batchNumber();
        // Replaces the copied batch number, so that a resume that copied it again would be
        // noticed.
        bench.window.setClipboardText("copied since");

        ASSERT_TRUE(run->resume()) << c.what;
        run->waitUntilFinished();

        std::vector<std::pair<std::string, std::string>> expected;
        for (const std::string& id : c.requested) expected.emplace_back(id, batch);
        EXPECT_EQ(requests, expected) << c.what;
        EXPECT_EQ(bench.statuses(), c.statuses) << c.what;
        EXPECT_EQ(run->batchNumber(), batch) << c.what;
        EXPECT_EQ(bench.window.messages().size(), 1u) << c.what;  // the start's batch message only
        EXPECT_EQ(bench.window.clipboard(), "copied since") << c.what;
        EXPECT_EQ(bench.window.notices(), c.notices) << c.what;
        // One off-and-on pair for the start and one for the resume, even when the resume ends at
        // the records query.
        EXPECT_EQ(bench.window.startEnabled(), (std::vector<bool>{false, true, false, true})) << c.what;
    }
}

TEST_F(ParseRunTest, ResumeAfterAStopWhileTheServiceWasChargingSendsNothingTwice) {
    SimulatedService service;
    // The second row's request is held, then charged, after the run has already been stopped.
    service.simulator.setBehaviour({.delay = 300ms, .delayedGoodsIds = {"502"}});
    const ServiceClient client = service.client();
    appendLinks({"501", "502", "503"});
    const auto run = makeRun(through(client), kShortPause, recordsThrough(client));

    ASSERT_TRUE(run->start());
    ASSERT_TRUE(service.simulator.waitForRequests(2));
    run->stop();
    run->waitUntilFinished();
    ASSERT_EQ(statuses(), (std::vector<std::string>{submitted("501"), "....._", ""}));
    // The simulator tells nobody when a held request is charged: look until it is.
    ASSERT_TRUE(test::becomesTrue([&] { return submissionsOf(service.simulator, "502") == 1; }));

    ASSERT_TRUE(run->resume());
    run->waitUntilFinished();

    EXPECT_EQ(submissionsOf(service.simulator, "502"), 1u);
    EXPECT_EQ(submissionsOf(service.simulator, "501"), 1u);
    EXPECT_EQ(submissionsOf(service.simulator, "503"), 1u);
    for (const sim::Submission& submission : service.simulator.submissions()) {
        EXPECT_EQ(submission.batchNumber, run->batchNumber());
    }
    // Row 502 shows the text from the records, since the answer to its own request was lost with
    // the stop; the other two show the answers to their submits.
    EXPECT_EQ(statuses(), (std::vector<std::string>{submitted("501"), utf8ToLocal("解析成功"), submitted("503")}));
}

// A refused account would fail for every row alike, so the run ends at the first such answer. The
// refusal stays in the row that met it, and the others are neither marked nor sent.
TEST(ParseRun, AWrongAccountEndsTheRunAtItsFirstReplyWithOneNotice) {
    const struct {
        const char* what;
        // All rows start with an empty status, so both choices begin with 601 and must end the
        // same way.
        RunRows rows;
    } cases[] = {
        {"a start", RunRows::all},
        {"a resume whose records query still answered", RunRows::unanswered},
    };
    for (const auto& c : cases) {
        SimulatedService service;
        const ServiceClient wrong = service.clientWithPassword("wrong");
        RunBench bench;
        bench.appendLinks({"601", "602", "603"});
        // The records query answers a list, so that the refusal comes with the first submit.
        const FetchRecords records = [](std::stop_token) {
            return RecordsAnswer{std::vector<RecordRow>{}, "[]"};
        };

        const RunOutcome outcome = runParse(bench.list, bench.window, through(wrong), "ABC0123456789", kShortPause,
                                            {}, c.rows, records);

        EXPECT_TRUE(outcome.wrongAccount) << c.what;
        EXPECT_EQ(service.simulator.requests().size(), 1u) << c.what;
        EXPECT_EQ(bench.statuses(), (std::vector<std::string>{utf8ToLocal("账号或密码错误"), "", ""})) << c.what;
        EXPECT_EQ(bench.window.notices(),
                  (std::vector<std::string>{utf8ToLocal("账号或密码错误，已停止工作，请切换账号")}))
            << c.what;
        EXPECT_EQ(bench.window.startEnabled(), (std::vector<bool>{false, true})) << c.what;
    }
}

}  // namespace
}  // namespace goods::linkclient
