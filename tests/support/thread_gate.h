// Points where test threads meet, built on a mutex and a condition variable only: the Windows
// runtime loses the wake-ups of the standard library's other waiting primitives, so tests
// synchronise through these instead (common/stoppable_wait.h says which and why).
#pragma once

#include "common/stoppable_wait.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <thread>

namespace goods::test {

// How long a test waits for an event before it fails; only a fault ever waits this long.
inline constexpr std::chrono::seconds kEventPatience{60};

// For states that announce themselves to nobody (a server's loop has started): looks until the
// condition holds or the bound has passed; the condition's last value. The millisecond between
// looks only spares the core: the test waits for the condition, never for the time.
template <class Condition>
bool becomesTrue(Condition condition, std::chrono::milliseconds bound = kEventPatience) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A point where a thread waits until another lets it go, and that tells the other side when it is
// waiting or when it has been let go.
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
    // For a thread that must keep serving its event loop while it waits for a worker to arrive.
    bool isWaiting() const {
        const std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }
    // Waits until release() was called; false at the bound.
    bool waitUntilReleased(std::chrono::milliseconds bound = kEventPatience) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return released_; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    bool isReleased() const {
        const std::lock_guard lock(mutex_);
        return released_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool released_ = false;
};

// Releases the gate when a test ends early, so that a worker held there can end and be joined.
class ReleaseAtEnd {
public:
    explicit ReleaseAtEnd(EventGate& gate) : gate_(gate) {}
    ~ReleaseAtEnd() { gate_.release(); }
    ReleaseAtEnd(const ReleaseAtEnd&) = delete;
    ReleaseAtEnd& operator=(const ReleaseAtEnd&) = delete;

private:
    EventGate& gate_;
};

// A line where a fixed number of threads wait for each other, so that they start together.
class StartLine {
public:
    explicit StartLine(std::size_t parties) : left_(parties) {}

    void arriveAndWait() {
        std::unique_lock lock(mutex_);
        if (left_ > 0) --left_;
        if (left_ == 0) {
            lock.unlock();
            changed_.notify_all();
            return;
        }
        changed_.wait(lock, [this] { return left_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t left_;
};

}  // namespace goods::test
