/*
 * Waits on a condition variable that nobody signals, so the deadline or the stop token ends the
 * wait.
 */
#include "linkclient/core/stoppable_pause.h"

#include <condition_variable>
#include <mutex>

#include "common/stoppable_wait.h"

namespace goods::linkclient {

bool pauseUnlessStopped(std::chrono::milliseconds pause, const std::stop_token& stop) {
    if (pause.count() <= 0) return !stop.stop_requested();
    std::mutex mutex;
    std::condition_variable neverSignalled;
    std::unique_lock lock(mutex);
    waitUnlessStoppedUntil(neverSignalled, lock, stop, std::chrono::steady_clock::now() + pause, [] { return false; });
    // Asked again, since a stop may arrive just as the deadline passes.
    return !stop.stop_requested();
}

}  // namespace goods::linkclient
