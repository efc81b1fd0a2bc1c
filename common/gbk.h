#pragma once
// Where a GBK (code page 936) character starts and ends: the one rule every layer uses.
//
// A lead byte 0x81..0xFE followed by a trail byte 0x40..0xFE other than 0x7F is one character.
// Every other byte stands alone: ASCII, 0x80 (which code page 936 uses for the euro sign), 0xFF,
// and a lead byte whose next byte is no trail byte (a quote, a control byte, the end). So a trail
// of '\\' or '|' belongs to its lead, and a stray lead byte never swallows the byte after it.

#include <cstddef>
#include <string_view>

namespace goods::gbk {

constexpr bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
constexpr bool isTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// The length in bytes (1 or 2) of the character that starts at `at`; at must be before end.
constexpr std::size_t characterLength(const char* at, const char* end) {
    return isLeadByte(static_cast<unsigned char>(at[0])) && end - at >= 2 &&
                   isTrailByte(static_cast<unsigned char>(at[1]))
               ? 2
               : 1;
}

// The length in bytes (1 or 2) of the character that starts at position `at` of text.
constexpr std::size_t characterLength(std::string_view text, std::size_t at) {
    return characterLength(text.data() + at, text.data() + text.size());
}

// How many bytes the whole characters at the start of text take within limitBytes: a text cut
// there for showing never ends in half a character.
constexpr std::size_t wholeCharactersWithin(std::string_view text, std::size_t limitBytes) {
    if (text.size() <= limitBytes) return text.size();
    std::size_t cut = 0;
    while (cut < text.size()) {
        const std::size_t next = cut + characterLength(text, cut);
        if (next > limitBytes) break;
        cut = next;
    }
    return cut;
}

}  // namespace goods::gbk
