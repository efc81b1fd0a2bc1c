#pragma once
// ASCII bytes are characters of their own in GBK and in UTF-8, and most of the program's text is
// ASCII: walks over text step over it eight bytes at a time.

#include <cstdint>
#include <cstring>

namespace goods {

// Whether the eight bytes at `at` are all ASCII.
inline bool eightAscii(const void* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

}  // namespace goods
