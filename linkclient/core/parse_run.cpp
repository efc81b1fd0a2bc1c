#include "linkclient/core/parse_run.h"

#include "linkclient/core/batch_number.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/core/client_window_view.h"
#include "linkclient/core/link_list.h"
#include "linkclient/core/stoppable_pause.h"

namespace goods::linkclient {

const std::string& rowInProgressStatus() {
    static const std::string text = "....._";
    return text;
}

void runParse(LinkList& list, ClientWindowView& window, const SubmitLink& submit, std::string_view batchNumber,
              std::chrono::milliseconds pause, std::stop_token stop, RunRows rows) {
    if (stop.stop_requested()) return;
    window.enableStart(false);
    if (rows == RunRows::all) {
        const std::size_t clearedCount = list.rowCount();
        for (std::size_t row = 0; row < clearedCount; ++row) {
            if (stop.stop_requested()) return;
            list.writeCell(row, kStatusColumn, "", stop);
        }
    }
    const std::size_t count = list.rowCount();
    for (std::size_t row = 0; row < count; ++row) {
        if (stop.stop_requested()) return;
        if (row >= list.rowCount()) break;
        if (rows == RunRows::unanswered) {
            const std::string status = list.readCell(row, kStatusColumn);
            if (!status.empty() && status != rowInProgressStatus()) continue;
        }
        const std::string goodsId = list.readCell(row, kGoodsIdColumn);
        if (stop.stop_requested()) return;
        // An empty id is a row deleted under the run: the list moved on without it.
        if (goodsId.empty()) break;
        list.writeCell(row, kStatusColumn, rowInProgressStatus(), stop);
        list.showRow(row);
        const std::string reply = submit(goodsId, batchNumber, stop);
        if (stop.stop_requested()) return;
        list.writeCell(row, kStatusColumn, reply, stop);
        if (!pauseUnlessStopped(pause, stop)) return;
    }
    window.enableStart(true);
}

ParseRun::ParseRun(LinkList& list, ClientWindowView& window, SubmitLink submit, std::chrono::milliseconds pause,
                   std::function<void()> runEnded)
    : list_(list), window_(window), submit_(std::move(submit)), pause_(pause), runEnded_(std::move(runEnded)) {}

ParseRun::~ParseRun() { workers_.joinAll(); }

bool ParseRun::start() {
    if (list_.rowCount() == 0) {
        window_.showNotice(clientTexts().emptyListNotice);
        return false;
    }
    batchNumber_ = makeBatchNumber();
    window_.setClipboardText(batchNumber_);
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
    workers_.stop(current_);
    current_ = workers_.start(
        [this, batch = batchNumber_, rows](std::stop_token stop) {
            runParse(list_, window_, submit_, batch, pause_, std::move(stop), rows);
        },
        runEnded_);
}

void ParseRun::stop() {
    workers_.stop(current_);
    window_.enableStart(true);
}

std::string ParseRun::batchNumber() const { return batchNumber_; }

void ParseRun::waitUntilFinished() { workers_.join(current_); }

}  // namespace goods::linkclient
