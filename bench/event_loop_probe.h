#pragma once
// Measures how long events wait on a window thread while it is busy: every 2 ms a probe is queued
// to the thread from another one, and the time from queueing to handling is how long a click
// would have waited. For the window benchmarks; Qt Core only.

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace goods::bench {

class EventLoopProbe {
public:
    using Clock = std::chrono::steady_clock;

    explicit EventLoopProbe(QObject& windowThreadObject) : target_(windowThreadObject) {
        thread_ = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    &target_,
                    [this, sent] {
                        // Probes queued before the last reset measure the benchmark's own work.
                        if (sent < resetAt_.load()) return;
                        const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent);
                        long long longest = longest_.load();
                        while (waited.count() > longest && !longest_.compare_exchange_weak(longest, waited.count())) {
                        }
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~EventLoopProbe() { thread_.request_stop(); }
    EventLoopProbe(const EventLoopProbe&) = delete;
    EventLoopProbe& operator=(const EventLoopProbe&) = delete;

    // Window thread only, like the probes' handling.
    void reset() {
        longest_ = 0;
        resetAt_ = Clock::now();
    }
    // Window thread only: the probes queued until now waited for the benchmark's own work (a
    // snapshot of the list taken to check the job), so they do not count; the longest so far stays.
    void skipQueued() { resetAt_ = Clock::now(); }
    double longestMilliseconds() const { return static_cast<double>(longest_.load()) / 1000.0; }

private:
    QObject& target_;
    std::atomic<long long> longest_{0};
    std::atomic<Clock::time_point> resetAt_{Clock::now()};
    std::jthread thread_;
};

}  // namespace goods::bench
