#pragma once
// Work that may run out of memory on a single large input, without the failure crossing a layer.

#include <functional>

namespace goods {

// Whether work ran without running out of memory (std::bad_alloc, std::length_error): such a
// failure is caught here, so that only the item it was doing fails and the caller goes on.
bool ranInMemory(const std::function<void()>& work);

}  // namespace goods
