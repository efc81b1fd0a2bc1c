// Condition waits that a stop request ends, without std::stop_callback.
//
// The mingw-w64 runtime of GCC 12 has no futex: a std::stop_callback destroyed while request_stop()
// is running it waits on a semaphore whose wake-up can be lost (the value is checked before its
// lock is taken), and that thread then hangs for good. condition_variable_any's stop-token waits
// register such a callback. These waits look at the stop token in short slices instead, the same
// way on every platform.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace goods {

// How long a stop may go unnoticed by a waiting thread.
inline constexpr std::chrono::milliseconds kStopCheckInterval{20};

// Waits until ready() holds or a stop is requested; ready()'s value at the end.
template <class Predicate>
bool waitUnlessStopped(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                       const std::stop_token& stop, Predicate ready) {
    while (!ready()) {
        if (stop.stop_requested()) return false;
        changed.wait_for(lock, kStopCheckInterval);
    }
    return true;
}

// As above, and gives up at the deadline.
template <class Clock, class Duration, class Predicate>
bool waitUnlessStoppedUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                            const std::stop_token& stop, const std::chrono::time_point<Clock, Duration>& deadline,
                            Predicate ready) {
    while (!ready()) {
        if (stop.stop_requested()) return false;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        const auto left = deadline - now;
        if (left < kStopCheckInterval) {
            changed.wait_until(lock, deadline);
        } else {
            changed.wait_for(lock, kStopCheckInterval);
        }
    }
    return true;
}

}  // namespace goods
