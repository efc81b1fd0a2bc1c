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

// How many bytes text starts with that are all ASCII.
inline std::size_t asciiPrefixLength(std::string_view text) {
    std::size_t i = 0;
    while (text.size() - i >= 8 && eightAscii(text.data() + i)) i += 8;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

// Whether every byte of text is ASCII.
inline bool allAscii(std::string_view text) { return asciiPrefixLength(text) == text.size(); }

}  // namespace goods
