#pragma once
// Memory of a text that a document no longer needs, given back to the system while the text
// itself stays allocated: where the system allows it (Linux). Elsewhere the memory simply stays
// until the text is freed.

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace goods::detail {

// Gives back the whole pages within [from, to) of memory this program allocated for itself (not
// a file's). Their bytes are lost: a page written again later comes back filled with zeros.
inline void giveBackPages(const char* from, const char* to) noexcept {
#if defined(__linux__)
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (page == 0 || to <= from) return;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) / page * page;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)from;
    (void)to;
#endif
}

}  // namespace goods::detail
