// A point where a thread waits until another lets it go, and that tells the other side when it is
// waiting or when it has been let go: tests synchronise on these events instead of on the clock.
// A condition variable with stop-aware waits (no latch or semaphore, whose wake-ups the mingw
// runtime can lose).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "common/stoppable_wait.h"

namespace goods::test {

// How long a test waits for an event before it fails; only a fault ever waits this long.
inline constexpr std::chrono::seconds kEventPatience{30};

class EventGate {
public:
    // Waits for release(), or for the stop when one is given; whether it was released.
    bool wait(const std::stop_token& stop = {}) {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        return waitUnlessStopped(changed_, lock, stop, [this] { return released_; });
    }
    // Waits until count threads are (or were) waiting in wait(); false at the bound.
    bool waitUntilWaiting(int count = 1, std::chrono::milliseconds bound = kEventPatience) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return waiting_ >= count; });
    }
    // Waits until release() was called; false at the bound.
    bool waitUntilReleased(std::chrono::milliseconds bound = kEventPatience) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return released_; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    bool isReleased() const {
        std::lock_guard lock(mutex_);
        return released_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool released_ = false;
};

// Releases the gate when a test ends early, so that a worker held there can end and be joined.
struct ReleaseAtEnd {
    EventGate& gate;
    ~ReleaseAtEnd() { gate.release(); }
};

}  // namespace goods::test
