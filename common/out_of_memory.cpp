/*
 * Runs the callable and turns bad_alloc or length_error into false; other exceptions pass through.
 */
#include "common/out_of_memory.h"

#include <new>
#include <stdexcept>

namespace goods {

bool ranInMemory(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

}  // namespace goods
