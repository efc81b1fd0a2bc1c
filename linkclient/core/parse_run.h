// The parse run: every row of the link list submitted to the service under one new batch number,
// one request at a time, each reply written into its row.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/worker_set.h"

namespace goods::linkclient {

class ClientWindowView;
class LinkList;

// The pause after each reply, which paces the paid service.
inline constexpr std::chrono::milliseconds kRowPause{500};

// Sends one goods id under the batch number and gives the decoded reply ("" when the request
// failed); ServiceClient::submitLink in the program. It must return at once when stopped.
using SubmitLink =
    std::function<std::string(std::string_view goodsId, std::string_view batchNumber, std::stop_token stop)>;

// The status of a row whose request is under way: "....._".
const std::string& rowInProgressStatus();

// Which rows a run submits.
enum class RunRows {
    all,         // every row, after every status was cleared (the described start)
    unanswered,  // "继续未完成": only rows with an empty status or "....._", statuses kept
};

// The run on the calling thread: "开始工作" disabled, every status cleared, then each row counted
// then submitted in order ("....._" while under way, the reply after it, the pause after each), and
// "开始工作" enabled again. A row past the end of the list or with an empty goods id (rows deleted
// meanwhile) ends the run: no request is made for it. Once a stop is requested nothing more is
// written or sent, so the row in flight keeps "....._" and later rows stay empty.
void runParse(LinkList& list, ClientWindowView& window, const SubmitLink& submit, std::string_view batchNumber,
              std::chrono::milliseconds pause, std::stop_token stop, RunRows rows = RunRows::all);

// Starts and stops runs on a worker thread of their own, as the buttons do.
class ParseRun {
public:
    // runEnded, when given, is called on a run's worker as its last act, finished or stopped.
    ParseRun(LinkList& list, ClientWindowView& window, SubmitLink submit, std::chrono::milliseconds pause = kRowPause,
             std::function<void()> runEnded = {});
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
    std::chrono::milliseconds pause_;
    std::function<void()> runEnded_;
    std::string batchNumber_;
    // Stopped runs stay until their worker has ended.
    WorkerSet workers_;
    WorkerSet::Id current_ = 0;
};

}  // namespace goods::linkclient
