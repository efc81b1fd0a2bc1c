#pragma once
// ASCII bytes are characters of their own in GBK and in UTF-8, and most of the program's text is
// ASCII: walks over text step over it eight bytes at a time.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace goods {

// Whether the eight bytes at `at` are all ASCII.
inline bool eightAscii(const void* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// Whether every byte of text is ASCII.
inline bool allAscii(std::string_view text) {
    std::size_t i = 0;
    for (; text.size() - i >= 8; i += 8) {
        if (!eightAscii(text.data() + i)) return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

}  // namespace goods
