// The background jobs of one owner (a window, a run starter): each job on a thread of its own with
// a stop token, stopped without waiting, and joined only once it has ended, so that the owner's
// thread never waits for a worker that may itself be waiting for that thread.
//
// A worker learns nothing from its owner beyond the stop request. The owner learns that a worker
// has ended in one of two ways: by polling (joinFinished() before it starts the next job), or
// through the job's ended callback, the worker's last act, after which it may join that job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace goods {

class WorkerSet {
public:
    using Id = std::uint64_t;
    using Job = std::function<void(std::stop_token stop)>;

    WorkerSet();
    // joinAll(): the owner must make sure by then that no worker waits for it any more.
    ~WorkerSet();
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;

    // All calls below come from the owner's thread.

    // Starts job on a thread of its own. ended, when given, runs on that thread as its last act,
    // whether the job finished or was stopped, once the job no longer counts as running; it must
    // not wait for the owner's thread (queue a notice to it instead).
    Id start(Job job, std::function<void()> ended = {});
    // Asks the job to stop; never waits. Nothing for a job that was joined already.
    void stop(Id id);
    // Asks every job to stop; never waits.
    void stopAll();
    // True from start() until the job has returned (a joined job is not running).
    bool isRunning(Id id) const;
    // The jobs not joined yet: running ones and ended ones.
    std::size_t jobCount() const { return workers_.size(); }
    // Joins the jobs that have returned, so that ended jobs do not pile up. Never waits for a
    // running job, at the most for an ended callback.
    void joinFinished();
    // Waits for the job's thread. For a job that is known to have ended or to end without the
    // owner's help: after its ended callback told the owner so, or off the thread it might wait for.
    void join(Id id);
    // Asks every job to stop, then waits for each: for the owner's end, once nothing a worker might
    // wait for is left (the window's calls closed).
    void joinAll();

private:
    struct Worker;

    std::vector<std::unique_ptr<Worker>> workers_;
    Id lastId_ = 0;
};

}  // namespace goods
