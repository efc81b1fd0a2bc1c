#include "linkclient/core/stoppable_pause.h"

#include <condition_variable>
#include <mutex>

namespace goods {

bool pauseUnlessStopped(std::chrono::milliseconds pause, const std::stop_token& stop) {
    if (pause.count() <= 0) return !stop.stop_requested();
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    wakeUp.wait_for(lock, stop, pause, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace goods
