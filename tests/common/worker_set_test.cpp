#include "common/worker_set.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/thread_gate.h"

namespace goods {
namespace {

using test::EventGate;
using test::ReleaseAtEnd;

// What the jobs of a test saw, written from their threads.
struct JobLog {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    int stopped = 0;   // jobs that ended because their stop was requested
    int released = 0;  // jobs that ended because their gate was released

    void record(bool wasReleased) {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        ++(wasReleased ? released : stopped);
    }
};

// A job that waits at the gate until it is released or its own stop is requested.
WorkerSet::Job waitAt(EventGate& gate, JobLog& log) {
    return [&gate, &log](std::stop_token stop) { log.record(gate.wait(stop)); };
}

TEST(WorkerSet, StopAllReachesEveryJobEachOnAThreadOfItsOwn) {
    EventGate gate;
    const ReleaseAtEnd releaseAtEnd{gate};
    JobLog log;
    EventGate allEnded;
    std::mutex endedMutex;
    int ended = 0;
    const auto countEnded = [&] {
        std::lock_guard lock(endedMutex);
        if (++ended == 3) allEnded.release();
    };
    WorkerSet workers;
    for (int i = 0; i < 3; ++i) workers.start(waitAt(gate, log), countEnded);
    ASSERT_TRUE(gate.waitUntilWaiting(3));

    workers.stopAll();
    ASSERT_TRUE(allEnded.waitUntilReleased());
    workers.joinFinished();

    EXPECT_EQ(workers.jobCount(), 0u);
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.stopped, 3);
    EXPECT_EQ(log.released, 0);
    const std::set<std::thread::id> threads(log.threads.begin(), log.threads.end());
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST(WorkerSet, StopOfOneJobLeavesTheOthersRunning) {
    EventGate gate;
    const ReleaseAtEnd releaseAtEnd{gate};
    JobLog log;
    EventGate firstEnded;
    WorkerSet workers;
    const WorkerSet::Id first = workers.start(waitAt(gate, log), [&] { firstEnded.release(); });
    const WorkerSet::Id second = workers.start(waitAt(gate, log));
    ASSERT_TRUE(gate.waitUntilWaiting(2));

    workers.stop(first);
    ASSERT_TRUE(firstEnded.waitUntilReleased());
    EXPECT_FALSE(workers.isRunning(first));
    EXPECT_TRUE(workers.isRunning(second));

    gate.release();
    workers.join(second);
    EXPECT_FALSE(workers.isRunning(second));
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.stopped, 1);
    EXPECT_EQ(log.released, 1);
}

// A job that ignores its stop: neither stopping nor joining the ended jobs may wait for it.
TEST(WorkerSet, StopAndJoinFinishedNeverWaitForARunningJob) {
    EventGate gate;
    const ReleaseAtEnd releaseAtEnd{gate};
    EventGate ended;
    WorkerSet workers;
    const WorkerSet::Id id = workers.start([&](std::stop_token) { gate.wait(); }, [&] { ended.release(); });
    ASSERT_TRUE(gate.waitUntilWaiting());

    workers.stopAll();
    workers.stop(id);
    workers.joinFinished();
    EXPECT_TRUE(workers.isRunning(id));
    EXPECT_EQ(workers.jobCount(), 1u);

    gate.release();
    ASSERT_TRUE(ended.waitUntilReleased());
    EXPECT_FALSE(workers.isRunning(id));
    EXPECT_EQ(workers.jobCount(), 1u);  // ended, not joined yet
    workers.joinFinished();
    EXPECT_EQ(workers.jobCount(), 0u);
}

TEST(WorkerSet, AJobThatEndsByItselfIsJoinedOnceItHasEnded) {
    const struct {
        const char* what;
        bool joinById;  // as after an ended notice; else by joining every ended job
    } cases[] = {
        {"joinFinished", false},
        {"join by id", true},
    };
    for (const auto& c : cases) {
        EventGate ended;
        bool ran = false;
        WorkerSet workers;
        const WorkerSet::Id id = workers.start([&](std::stop_token) { ran = true; }, [&] { ended.release(); });
        ASSERT_TRUE(ended.waitUntilReleased()) << c.what;
        if (c.joinById) {
            workers.join(id);
        } else {
            workers.joinFinished();
        }
        EXPECT_EQ(workers.jobCount(), 0u) << c.what;
        EXPECT_FALSE(workers.isRunning(id)) << c.what;
        EXPECT_TRUE(ran) << c.what;  // read after the join: no race with the worker
    }
}

TEST(WorkerSet, EndedJobsDoNotPileUpWhenTheNextStartsAfterJoinFinished) {
    WorkerSet workers;
    for (int i = 0; i < 5; ++i) {
        EventGate ended;
        workers.joinFinished();
        EXPECT_EQ(workers.jobCount(), 0u) << "start " << i;
        workers.start([](std::stop_token) {}, [&] { ended.release(); });
        ASSERT_TRUE(ended.waitUntilReleased());
    }
}

TEST(WorkerSet, DestructorStopsEveryJobAndWaitsForIt) {
    EventGate gate;
    const ReleaseAtEnd releaseAtEnd{gate};
    JobLog log;
    {
        WorkerSet workers;
        for (int i = 0; i < 2; ++i) workers.start(waitAt(gate, log));
        ASSERT_TRUE(gate.waitUntilWaiting(2));
    }
    // Both have ended by the time the destructor returned.
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.stopped, 2);
    EXPECT_EQ(log.threads.size(), 2u);
}

TEST(WorkerSet, UnknownJobsAreNotRunningAndIgnored) {
    WorkerSet workers;
    EXPECT_FALSE(workers.isRunning(0));
    workers.stop(7);
    workers.join(7);
    workers.joinAll();
    EXPECT_EQ(workers.jobCount(), 0u);
}

}  // namespace
}  // namespace goods
