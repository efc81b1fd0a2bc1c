#include "common/stoppable_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace goods {
namespace {

using namespace std::chrono_literals;

// The other thread's stop or notice lands at every point of the wait: before it, while the
// predicate is read, and during a slice. A wait that missed one would never end (the deadline is
// an hour away), and ctest's time-out would fail the program.
TEST(StoppableWait, AStopFromAnotherThreadEndsTheWaitAtAnyMoment) {
    for (int round = 0; round < 200; ++round) {
        for (const bool withDeadline : {false, true}) {
            std::mutex mutex;
            std::condition_variable changed;
            std::stop_source source;
            std::atomic<bool> waiting{false};
            bool result = true;
            std::thread waiter([&] {
                std::unique_lock lock(mutex);
                waiting = true;
                const auto never = [] { return false; };
                result = withDeadline ? waitUnlessStoppedUntil(changed, lock, source.get_token(),
                                                               std::chrono::steady_clock::now() + 1h, never)
                                      : waitUnlessStopped(changed, lock, source.get_token(), never);
            });
            while (!waiting) std::this_thread::yield();
            if (round % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(round * 50));
            source.request_stop();
            waiter.join();
            EXPECT_FALSE(result) << "round " << round;
        }
    }
}

TEST(StoppableWait, EndsWhenReadyAndReportsTheStateItEndedIn) {
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;
    std::thread notifier([&] {
        std::this_thread::sleep_for(5ms);
        {
            const std::lock_guard lock(mutex);
            ready = true;
        }
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(waitUnlessStopped(changed, lock, std::stop_token(), [&] { return ready; }));
    }
    notifier.join();

    std::stop_source stopped;
    stopped.request_stop();
    std::unique_lock lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    // Ready wins over a stop that came too: the caller sees the state the wait ended in.
    EXPECT_TRUE(waitUnlessStopped(changed, lock, stopped.get_token(), [] { return true; }));
    EXPECT_TRUE(waitUnlessStoppedUntil(changed, lock, stopped.get_token(), now + 1h, [] { return true; }));
    EXPECT_FALSE(waitUnlessStopped(changed, lock, stopped.get_token(), [] { return false; }));
    // A deadline that passed ends the wait unready, stopped or not.
    EXPECT_FALSE(waitUnlessStoppedUntil(changed, lock, std::stop_token(), now - 1s, [] { return false; }));
    EXPECT_FALSE(waitUnlessStoppedUntil(changed, lock, std::stop_token(), std::chrono::steady_clock::now() + 30ms,
                                        [] { return false; }));
}

}  // namespace
}  // namespace goods
