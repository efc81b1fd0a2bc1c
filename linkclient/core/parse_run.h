// The parse run: every row of the link list submitted to the service under one new batch number,
// one request at a time, each reply written into its row.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/worker_set.h"
#include "linkclient/core/account_queries.h"

namespace goods::linkclient {

class ClientWindowView;
class LinkList;

// The pause after each reply, which paces the paid service.
inline constexpr std::chrono::milliseconds kRowPause{500};

// Sends one goods id under the batch number and gives the decoded reply ("" when the request
// failed); ServiceClient::submitLink in the program. It must return at once when stopped.
using SubmitLink =
    std::function<std::string(std::string_view goodsId, std::string_view batchNumber, std::stop_token stop)>;

// Gives the account's records before "继续未完成" sends anything (fetchAccountRecords in the
// program). It must return at once when stopped.
using FetchRecords = std::function<RecordsAnswer(std::stop_token stop)>;

// The status of a row whose request is under way: "....._".
const std::string& rowInProgressStatus();

// Which rows a run submits.
enum class RunRows {
    all,         // every row, after every status was cleared (the described start)
    unanswered,  // "继续未完成": only rows with an empty status or "....._", statuses kept
};

// What a run came to, beyond the statuses it wrote.
struct RunOutcome {
    std::size_t skipped = 0;        // rows already recorded under the batch: marked, not sent
    std::size_t notResent = 0;      // rows in flight at the stop, not sent since the records could not be had
    bool recordsUnavailable = false;  // RunRows::unanswered found no records to go by
    bool wrongAccount = false;      // the service refused the account: the run ended there
};

// The run on the calling thread: "开始工作" disabled, every status cleared, then each row counted
// then submitted in order ("....._" while under way, the reply after it, the pause after each), and
// "开始工作" enabled again. A row past the end of the list or with an empty goods id (rows deleted
// meanwhile) ends the run: no request is made for it. Once a stop is requested nothing more is
// written or sent, so the row in flight keeps "....._" and later rows stay empty.
//
// A reply saying the account or password is wrong ends the run after that row: nothing more is
// sent (every further row would get the same refusal), and the notice
// "账号或密码错误，已停止工作，请切换账号" shows once.
//
// RunRows::unanswered never pays twice: before it sends anything it asks fetchRecords for the
// account's records, and a row whose goods id is recorded under batchNumber is not sent but shows
// the status the records give for it. When the records cannot be had, a row whose request was
// under way at the stop ("....._") may have been charged all the same: it is not sent either and
// shows "未重发：停止时请求已发出，记录查询失败"; rows that were never sent still are. A records
// reply that refuses the account ends the run before anything is sent, with the notice above.
RunOutcome runParse(LinkList& list, ClientWindowView& window, const SubmitLink& submit, std::string_view batchNumber,
                    std::chrono::milliseconds pause, std::stop_token stop, RunRows rows = RunRows::all,
                    const FetchRecords& fetchRecords = {});

// Starts and stops runs on a worker thread of their own, as the buttons do.
class ParseRun {
public:
    // runEnded, when given, is called on a run's worker as its last act, finished or stopped.
    ParseRun(LinkList& list, ClientWindowView& window, SubmitLink submit, FetchRecords fetchRecords,
             std::chrono::milliseconds pause = kRowPause, std::function<void()> runEnded = {});
    // Stops every run and waits for its worker. The window must still answer the workers' calls
    // (or drop them) while this waits.
    ~ParseRun();
    ParseRun(const ParseRun&) = delete;
    ParseRun& operator=(const ParseRun&) = delete;

    // "开始工作", on the window thread. With no rows only the notice "请先导入链接" shows and false
    // comes back. Otherwise a new batch number is drawn, put on the clipboard and shown in a message,
    // and the run starts once the message is closed.
    bool start();
    // "继续未完成": submits again, under the batch number of the latest start, only the rows the
    // stopped run left without a reply, so no row is paid for twice. Without an earlier start it
    // shows "请先开始工作" and returns false; with no rows, "请先导入链接".
    bool resume();
    // "暂停工作": ends the current run at once, wherever it stands, and enables "开始工作". Never
    // waits for the worker, which may itself be waiting for the window thread.
    void stop();

    // The batch number of the latest start ("" before the first).
    std::string batchNumber() const;
    // Waits until the current run has ended (for callers off the window thread).
    void waitUntilFinished();

private:
    void startWorker(RunRows rows);

    LinkList& list_;
    ClientWindowView& window_;
    SubmitLink submit_;
    FetchRecords fetchRecords_;
    std::chrono::milliseconds pause_;
    std::function<void()> runEnded_;
    std::string batchNumber_;
    // Stopped runs stay until their worker has ended.
    WorkerSet workers_;
    WorkerSet::Id current_ = 0;
};

}  // namespace goods::linkclient
