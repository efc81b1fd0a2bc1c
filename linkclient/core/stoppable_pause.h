// A pause that a stop request cuts short, for the jobs' waits between rows and files.
#pragma once

#include <chrono>
#include <stop_token>

namespace goods::linkclient {

// Waits for the pause unless a stop comes first; true when the pause was whole and no stop came.
bool pauseUnlessStopped(std::chrono::milliseconds pause, const std::stop_token& stop);

}  // namespace goods::linkclient
