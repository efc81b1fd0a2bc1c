#include "linkclient/core/parse_run.h"

#include <condition_variable>
#include <mutex>

#include "linkclient/core/batch_number.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/core/client_window_view.h"
#include "linkclient/core/link_list.h"

namespace goods {
namespace {

// Waits for the pause unless a stop comes first; true when the pause was whole.
bool pauseUnlessStopped(std::chrono::milliseconds pause, const std::stop_token& stop) {
    if (pause.count() <= 0) return !stop.stop_requested();
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    wakeUp.wait_for(lock, stop, pause, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace

const std::string& rowInProgressStatus() {
    static const std::string text = "....._";
    return text;
}

void runParse(LinkList& list, ClientWindowView& window, const SubmitLink& submit, std::string_view batchNumber,
              std::chrono::milliseconds pause, std::stop_token stop) {
    if (stop.stop_requested()) return;
    window.enableStart(false);
    const std::size_t clearedCount = list.rowCount();
    for (std::size_t row = 0; row < clearedCount; ++row) {
        if (stop.stop_requested()) return;
        list.writeCell(row, kStatusColumn, "");
    }
    const std::size_t count = list.rowCount();
    for (std::size_t row = 0; row < count; ++row) {
        if (stop.stop_requested()) return;
        if (row >= list.rowCount()) break;
        const std::string goodsId = list.readCell(row, kGoodsIdColumn);
        if (stop.stop_requested()) return;
        list.writeCell(row, kStatusColumn, rowInProgressStatus());
        list.showRow(row);
        const std::string reply = submit(goodsId, batchNumber, stop);
        if (stop.stop_requested()) return;
        list.writeCell(row, kStatusColumn, reply);
        if (!pauseUnlessStopped(pause, stop)) return;
    }
    window.enableStart(true);
}

ParseRun::ParseRun(LinkList& list, ClientWindowView& window, SubmitLink submit, std::chrono::milliseconds pause)
    : list_(list), window_(window), submit_(std::move(submit)), pause_(pause) {}

ParseRun::~ParseRun() {
    for (Worker& worker : workers_) worker.thread.request_stop();
    for (Worker& worker : workers_) {
        if (worker.thread.joinable()) worker.thread.join();
    }
}

bool ParseRun::start() {
    if (list_.rowCount() == 0) {
        window_.showNotice(clientTexts().emptyListNotice);
        return false;
    }
    batchNumber_ = makeBatchNumber();
    window_.setClipboardText(batchNumber_);
    window_.showMessage(clientTexts().batchCaption, batchMessage(batchNumber_));

    joinFinishedWorkers();
    if (!workers_.empty()) workers_.back().thread.request_stop();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([this, batch = batchNumber_, finished](std::stop_token stop) {
        runParse(list_, window_, submit_, batch, pause_, stop);
        *finished = true;
    });
    workers_.push_back({std::move(thread), std::move(finished)});
    return true;
}

void ParseRun::stop() {
    if (!workers_.empty()) workers_.back().thread.request_stop();
    window_.enableStart(true);
}

std::string ParseRun::batchNumber() const { return batchNumber_; }

void ParseRun::waitUntilFinished() {
    if (!workers_.empty() && workers_.back().thread.joinable()) workers_.back().thread.join();
}

void ParseRun::joinFinishedWorkers() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!*worker.finished) return false;
        if (worker.thread.joinable()) worker.thread.join();
        return true;
    });
}

}  // namespace goods
