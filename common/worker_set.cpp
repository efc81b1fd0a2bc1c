#include "common/worker_set.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace goods {

struct WorkerSet::Worker {
    Id id = 0;
    // Set by the worker when its job has returned: from then on joining it waits at the most for
    // the ended callback, which waits for nobody.
    std::atomic<bool> finished{false};
    std::jthread thread;
};

WorkerSet::WorkerSet() = default;

WorkerSet::~WorkerSet() { joinAll(); }

WorkerSet::Id WorkerSet::start(Job job, std::function<void()> ended) {
    auto worker = std::make_unique<Worker>();
    worker->id = ++lastId_;
    Worker* started = worker.get();
    // The worker object stays until the thread is joined, so the thread may mark it to the end.
    started->thread = std::jthread([started, job = std::move(job), ended = std::move(ended)](std::stop_token stop) {
        job(std::move(stop));
        started->finished = true;
        if (ended) ended();
    });
    workers_.push_back(std::move(worker));
    return started->id;
}

void WorkerSet::stop(Id id) {
    for (const auto& worker : workers_) {
        if (worker->id == id) worker->thread.request_stop();
    }
}

void WorkerSet::stopAll() {
    for (const auto& worker : workers_) worker->thread.request_stop();
}

bool WorkerSet::isRunning(Id id) const {
    return std::any_of(workers_.begin(), workers_.end(),
                       [id](const std::unique_ptr<Worker>& worker) { return worker->id == id && !worker->finished; });
}

void WorkerSet::joinFinished() {
    std::erase_if(workers_, [](const std::unique_ptr<Worker>& worker) {
        if (!worker->finished) return false;
        worker->thread.join();
        return true;
    });
}

void WorkerSet::join(Id id) {
    std::erase_if(workers_, [id](const std::unique_ptr<Worker>& worker) {
        if (worker->id != id) return false;
        worker->thread.join();
        return true;
    });
}

void WorkerSet::joinAll() {
    stopAll();
    for (const auto& worker : workers_) worker->thread.join();
    workers_.clear();
}

}  // namespace goods
