/*
 * Submits link rows one at a time and keeps each row's progress in the status column itself: empty
 * when unsent or failed, the in-progress mark while a request is out, otherwise the reply. A
 * resumed run reads that column back, compares it with the account's records and sends only what
 * is left. ParseRun keeps the batch number that ties a resume to its start and carries out
 * runParse on a worker. A run that sees its stop token set returns without enabling the start
 * button, which ParseRun::stop does instead.
 */
#include "linkclient/core/parse_run.h"

#include "linkclient/core/batch_number.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/core/client_window_view.h"
#include "linkclient/core/link_list.h"
#include "linkclient/core/stoppable_pause.h"
#include "linkclient/service/service_replies.h"

#include <functional>
#include <map>
#include <utility>

namespace goods::linkclient {

// A resumed run recognises an interrupted row by this exact text, so writes and comparisons both
// have to use it.
const std::string& rowInProgressStatus() {
    static const std::string text = "....._";
    return text;
}

namespace {

// Ends a run on a refusal of the account: one notice, "开始工作" enabled again.
RunOutcome endForWrongAccount(ClientWindowView& window, RunOutcome outcome) {
    outcome.wrongAccount = true;
    window.showNotice(clientTexts().wrongAccountNotice);
    window.enableStart(true);
    return outcome;
}

}  // namespace

RunOutcome runParse(LinkList& list, ClientWindowView& window, const SubmitLink& submit, std::string_view batchNumber,
                    std::chrono::milliseconds pause, std::stop_token stop, RunRows rows,
                    const FetchRecords& fetchRecords) {
    RunOutcome outcome;
    if (stop.stop_requested()) return outcome;
    window.enableStart(false);
    if (rows == RunRows::all) {
        const std::size_t clearedCount = list.rowCount();
        for (std::size_t row = 0; row < clearedCount; ++row) {
            if (stop.stop_requested()) return outcome;
            list.writeCell(row, kStatusColumn, "", stop);
        }
    }
    // The goods ids the service has charged under this batch already, with their recorded status.
    std::map<std::string, std::string, std::less<>> recorded;
    if (rows == RunRows::unanswered) {
        RecordsAnswer answer = fetchRecords ? fetchRecords(stop) : RecordsAnswer{};
        if (stop.stop_requested()) return outcome;
        if (answer.rows) {
            for (RecordRow& record : *answer.rows) {
                // Records of other batches do not count, so their ids can be sent under this one.
                // If an id is recorded twice, the later status wins.
                if (record.number == batchNumber) recorded[record.id] = std::move(record.type);
            }
        } else if (isWrongAccountReply(answer.replyText)) {
            return endForWrongAccount(window, outcome);
        } else {
            // Not fatal: rows with an empty status are still sent, and only in-progress ones are
            // held back below.
            outcome.recordsUnavailable = true;
        }
    }
    // Taken once, so rows appended during the run are not submitted. Deletions are caught by the
    // fresh count in the loop: with 10 counted and 7 left, it breaks at row 7 and the final status
    // line gets 7 of 10.
    const std::size_t count = list.rowCount();
    window.showStatus(runProgressText(0, count, pause));
    std::size_t row = 0;
    for (; row < count; ++row) {
        if (stop.stop_requested()) return outcome;
        // Each row ends with its pause, so the rows after it take one pause each at the least.
        if (row > 0) window.showStatus(runProgressText(row, count, pause));
        if (row >= list.rowCount()) break;
        std::string status;
        if (rows == RunRows::unanswered) {
            status = list.readCell(row, kStatusColumn);
            // A failed request wrote "", so its row is tried again. Answered rows are passed over
            // without a pause, as nothing is sent for them.
            if (!status.empty() && status != rowInProgressStatus()) continue;
        }
        const std::string goodsId = list.readCell(row, kGoodsIdColumn);
        if (stop.stop_requested()) return outcome;
        // An empty id is a row deleted under the run: the list moved on without it.
        if (goodsId.empty()) break;
        if (rows == RunRows::unanswered) {
            if (const auto found = recorded.find(goodsId); found != recorded.end()) {
                list.writeCell(row, kStatusColumn, found->second, stop);
                ++outcome.skipped;
                continue;
            }
            if (outcome.recordsUnavailable && status == rowInProgressStatus()) {
                list.writeCell(row, kStatusColumn, clientTexts().notResentStatus, stop);
                ++outcome.notResent;
                continue;
            }
        }
        list.writeCell(row, kStatusColumn, rowInProgressStatus(), stop);
        list.showRow(row);
        const std::string reply = submit(goodsId, batchNumber, stop);
        // Checked before the write, so the row keeps its in-progress mark and a resume knows the
        // request may have been charged.
        if (stop.stop_requested()) return outcome;
        list.writeCell(row, kStatusColumn, reply, stop);
        if (isWrongAccountReply(reply)) return endForWrongAccount(window, outcome);
        if (!pauseUnlessStopped(pause, stop)) return outcome;
    }
    // The rows it came to (fewer than counted when rows were deleted under it), and no time left.
    if (!stop.stop_requested()) window.showStatus(runProgressText(row, count, std::chrono::milliseconds(0)));
    window.enableStart(true);
    return outcome;
}

ParseRun::ParseRun(LinkList& list, ClientWindowView& window, SubmitLink submit, FetchRecords fetchRecords,
                   std::chrono::milliseconds pause, std::function<void()> runEnded)
    : list_(list),
      window_(window),
      submit_(std::move(submit)),
      fetchRecords_(std::move(fetchRecords)),
      pause_(pause),
      runEnded_(std::move(runEnded)) {}

// The workers use this object's members through this, so none may outlive it.
ParseRun::~ParseRun() { workers_.joinAll(); }

bool ParseRun::start() {
    if (list_.rowCount() == 0) {
        window_.showNotice(clientTexts().emptyListNotice);
        return false;
    }
    batchNumber_ = makeBatchNumber();
    window_.setClipboardText(batchNumber_);
    // The worker starts only after this returns, so no row is sent while the message is open.
    window_.showMessage(clientTexts().batchCaption, batchMessage(batchNumber_));
    startWorker(RunRows::all);
    return true;
}

bool ParseRun::resume() {
    if (list_.rowCount() == 0) {
        window_.showNotice(clientTexts().emptyListNotice);
        return false;
    }
    if (batchNumber_.empty()) {
        window_.showNotice(clientTexts().noRunToResumeNotice);
        return false;
    }
    startWorker(RunRows::unanswered);
    return true;
}

void ParseRun::startWorker(RunRows rows) {
    workers_.joinFinished();
    // Only asks the previous run to stop. It may still be unwinding when the new one starts, but
    // its own token blocks its status writes.
    workers_.stop(current_);
    // The batch number is copied into the worker, so a later start cannot change it under a run
    // that is still ending.
    current_ = workers_.start(
        [this, batch = batchNumber_, rows](std::stop_token stop) {
            runParse(list_, window_, submit_, batch, pause_, std::move(stop), rows, fetchRecords_);
        },
        runEnded_);
}

void ParseRun::stop() {
    workers_.stop(current_);
    window_.enableStart(true);
}

std::string ParseRun::batchNumber() const { return batchNumber_; }

// Joins the latest run only, not earlier stopped ones.
void ParseRun::waitUntilFinished() { workers_.join(current_); }

}  // namespace goods::linkclient
