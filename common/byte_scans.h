// Word-at-a-time byte scans: eight bytes read as one word and judged at once, for runs of ASCII,
// the bytes a JSON string escapes, runs of GBK characters and the marks of a slash path.
#pragma once

#include "common/gbk.h"
#include "common/utf8_bytes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace goods {

// ---- Words ----

// Eight bytes read as one word, looked at all at once. A word of eight copies of one byte:
constexpr std::uint64_t eightTimes(unsigned char byte) { return 0x0101010101010101u * byte; }
inline constexpr std::uint64_t kHighBits = eightTimes(0x80);

// A mask whose lowest set bit falls in the first zero byte of word (in memory order on a
// little-endian machine); zero when there is none. Bits above the lowest may be set spuriously.
constexpr std::uint64_t zeroByteMask(std::uint64_t word) { return (word - eightTimes(1)) & ~word & kHighBits; }

// The same for the first byte of word equal to byte.
constexpr std::uint64_t byteMask(std::uint64_t word, unsigned char byte) {
    return zeroByteMask(word ^ eightTimes(byte));
}

// ---- ASCII ----

// ASCII bytes are characters of their own in GBK and in UTF-8, and most of the program's text is
// ASCII: walks over text step over it eight bytes at a time.

// Whether the eight bytes at `at` are all ASCII.
inline bool eightAscii(const void* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & kHighBits) == 0;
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

// ---- The first marked byte ----

// The first byte at or after p (before end) that markOf marks, or end. markOf gives the mask of
// eight bytes read as one little-endian word: its lowest set bit falls in the first marked byte,
// bits above it may be set spuriously. Eight bytes at a time; begin (at or before p) is where the
// text starts, and the last few bytes are read as its last eight, the ones before p shifted out (a
// borrow from a marked byte among them may stop the walk early at an unmarked byte, which the
// caller then judges on its own). Four to seven bytes with no eight before their end are read as
// their first and last four in one word; fewer, or a machine that is not little-endian, byte by
// byte through isMarked. Texts here are short, and a loop over their last bytes mispredicts its
// end at every length.
template <class MarkOf, class IsMarked>
inline const char* firstMarkedByte(const char* begin, const char* p, const char* end, MarkOf markOf,
                                   IsMarked isMarked) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (const std::uint64_t mask = markOf(word); mask != 0) return p + std::countr_zero(mask) / 8;
        }
        if (p == end) return end;
        if (end - begin >= 8) {
            std::uint64_t word;
            std::memcpy(&word, end - 8, sizeof word);
            const auto before = static_cast<unsigned>(8 - (end - p));
            const std::uint64_t mask = markOf(word) >> (8 * before);
            return mask != 0 ? p + std::countr_zero(mask) / 8 : end;
        }
        if (end - p >= 4) {
            // Bytes 4 to 7 of the word are the last four, the first of which may be among bytes 0 to
            // 3 again: an unmarked byte looked at twice changes nothing.
            std::uint32_t first, last;
            std::memcpy(&first, p, sizeof first);
            std::memcpy(&last, end - 4, sizeof last);
            const std::uint64_t mask = markOf(std::uint64_t{first} | std::uint64_t{last} << 32);
            if (mask == 0) return end;
            const int at = std::countr_zero(mask) / 8;
            return at < 4 ? p + at : end - 8 + at;
        }
    }
    for (; p < end; ++p) {
        if (isMarked(static_cast<unsigned char>(*p))) return p;
    }
    return end;
}

// ---- Bytes of JSON strings ----

// Bytes a JSON string cannot hold as they are: control bytes, the quote and the backslash.
constexpr bool needsEscape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

// For eight bytes of text read as one word: a mask with a bit set in a byte a string must escape
// (a control byte, the quote or the backslash), and maybe spuriously in bytes above it; zero when
// there is none. Bytes from 0x80 up are none of them.
inline std::uint64_t escapeByteMask(std::uint64_t word) {
    const std::uint64_t control = (word - eightTimes(0x20)) & ~word & kHighBits;
    return control | byteMask(word, '"') | byteMask(word, '\\');
}

// The same for the bytes that are not plain ASCII: those above and a byte from 0x80 up.
inline std::uint64_t notPlainAsciiMask(std::uint64_t word) { return (word & kHighBits) | escapeByteMask(word); }

// The first byte at or after p (before end) that may not be plain ASCII in a string (a byte from
// 0x80 up, a control byte, a quote or a backslash); begin as for firstMarkedByte.
inline const char* skipPlainAscii(const char* begin, const char* p, const char* end) {
    return firstMarkedByte(begin, p, end, notPlainAsciiMask,
                           [](unsigned char byte) { return byte >= 0x80 || needsEscape(byte); });
}

// The first byte of text (before end) that a string must escape, or end. Where the processor has
// SSE2 (every x86-64), sixteen bytes at a time: this scan is most of reading and writing strings.
inline const char* firstEscapeByte(const char* text, const char* end) {
#if defined(__SSE2__)
    if (end - text >= 16) {
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i lastControl = _mm_set1_epi8(0x1F);
        // Bits of the bytes of the sixteen at `at` that must be escaped (a byte is a control byte
        // when its unsigned minimum with 0x1F is itself).
        const auto marks = [&](const char* at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i marked =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                             _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
            return static_cast<unsigned>(_mm_movemask_epi8(marked));
        };
        const char* p = text;
        for (; end - p >= 16; p += 16) {
            if (const unsigned found = marks(p); found != 0) return p + std::countr_zero(found);
        }
        if (p == end) return end;
        // The last sixteen bytes, the ones before p shifted out.
        const unsigned found = marks(end - 16) >> (16 - (end - p));
        return found != 0 ? p + std::countr_zero(found) : end;
    }
#endif
    return firstMarkedByte(text, text, end, escapeByteMask, needsEscape);
}

// Whether text (before end) holds a byte from 0x80 up.
inline bool holdsHighByte(const char* text, const char* end) {
    return firstMarkedByte(
               text, text, end, [](std::uint64_t word) { return word & kHighBits; },
               [](unsigned char byte) { return byte >= 0x80; }) != end;
}

// From p, the start of a character in a run above ASCII, past every following eight bytes that are
// all 0x81..0xFE: each such byte is a lead byte and a trail byte, so they are four whole
// double-byte characters and hold no escape. With gbkText false every byte is judged alone, and
// any eight bytes from 0x80 up are passed.
template <bool gbkText>
inline const char* skipHighRuns(const char* p, const char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & kHighBits) != kHighBits) break;
        if (gbkText && (byteMask(word, 0x80) | byteMask(word, 0xFF)) != 0) break;
        p += 8;
    }
    return p;
}

// Length of the run at text (before end) that a string copies as it stands: everything up to a
// quote, a backslash or a control byte. With gbkText a double-byte character is taken whole (its
// second byte may be a backslash), as the engine's transcoding would; otherwise every byte alone.
// Plain ASCII goes eight bytes at a time.
// With sawHigh given, it is set when the run holds a byte from 0x80 up.
template <bool gbkText>
std::size_t unescapedRun(const char* text, const char* end, bool* sawHigh = nullptr) {
    // Right after an escape, or at a string's end, the run is empty: no word is looked at.
    if (text < end && (*text == '\\' || *text == '"')) return 0;
    // The run ends at the first byte to escape, unless it is a backslash after a byte from 0x80 up,
    // which may be the second byte of a GBK character: then the walk below tells. A quote or a
    // control byte is never a second byte, and a byte below 0x80 always ends a character.
    const char* const stop = firstEscapeByte(text, end);
    if (!gbkText || stop == end || *stop != '\\' || static_cast<unsigned char>(stop[-1]) < 0x80) {
        if (sawHigh != nullptr && holdsHighByte(text, stop)) *sawHigh = true;
        return static_cast<std::size_t>(stop - text);
    }
    const char* p = text;
    while (p < end) {
        p = skipPlainAscii(text, p, end);
        if (p == end) break;
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80) {
            if (needsEscape(byte)) break;
            ++p;
            continue;
        }
        // A run of characters above ASCII (Chinese text) is walked in a loop of its own.
        if (sawHigh != nullptr) *sawHigh = true;
        do {
            p = skipHighRuns<gbkText>(p, end);
            if (p == end || static_cast<unsigned char>(*p) < 0x80) break;
            const auto lead = static_cast<unsigned char>(*p);
            p += gbkText && gbk::isLeadByte(lead) && end - p >= 2 && gbk::isTrailByte(static_cast<unsigned char>(p[1]))
                     ? 2
                     : 1;
        } while (p < end && static_cast<unsigned char>(*p) >= 0x80);
    }
    return static_cast<std::size_t>(p - text);
}

// ---- "\u" escapes ----

// The value of each byte as a hexadecimal digit, or -1. Looked up, not compared: in escaped
// Chinese text digits and letters follow each other at random, and a branch on which it is
// would mispredict about every other digit.
inline constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
    std::array<std::int8_t, 256> values{};
    for (int byte = 0; byte < 256; ++byte) {
        values[byte] = byte >= '0' && byte <= '9'   ? static_cast<std::int8_t>(byte - '0')
                       : byte >= 'a' && byte <= 'f' ? static_cast<std::int8_t>(byte - 'a' + 10)
                       : byte >= 'A' && byte <= 'F' ? static_cast<std::int8_t>(byte - 'A' + 10)
                                                    : std::int8_t{-1};
    }
    return values;
}();

// The four hexadecimal digits of a "\u" escape at text (six bytes from text are there): its value,
// or -1.
inline int unicodeEscapeValue(const char* text) {
    if (text[0] != '\\' || text[1] != 'u') return -1;
    const auto digit = [&](int i) { return static_cast<int>(kHexDigitValues[static_cast<unsigned char>(text[i])]); };
    const int first = digit(2), second = digit(3), third = digit(4), fourth = digit(5);
    if ((first | second | third | fourth) < 0) return -1;
    return first << 12 | second << 8 | third << 4 | fourth;
}

// A "\uXXXX" escape at text (before end) of a character outside the surrogates: its UTF-8 bytes
// (one to three) into out (room for four) and their count, as the engine writes them; 0 for
// anything else, which the engine then reads (a surrogate pair, a bad escape, another escape, the
// string's end).
inline std::size_t basicUnicodeEscape(const char* text, const char* end, char* out) {
    if (end - text < 6) return 0;
    const int value = unicodeEscapeValue(text);
    if (value < 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return putUtf8(static_cast<unsigned>(value), out);
}

// Length of an escape basicUnicodeEscape reads.
inline constexpr std::size_t kUnicodeEscapeLength = 6;

// What unicodeEscape reads: nothing it takes (0), a lone low surrogate, or the escape's length.
inline constexpr std::size_t kNotUnicodeEscape = 0;
inline constexpr std::size_t kLoneLowSurrogate = 1;

// A "\u" escape at text (before end) of a character, or a surrogate pair of two: its code point
// into codePoint and the bytes it takes (6 or 12). kLoneLowSurrogate for a low surrogate with no
// high one before it, which a strict read refuses; kNotUnicodeEscape for anything else, which the
// engine then reads (a broken pair or escape, another escape, the string's end).
inline std::size_t unicodeEscape(const char* text, const char* end, unsigned& codePoint) {
    if (end - text < 6) return kNotUnicodeEscape;
    const int value = unicodeEscapeValue(text);
    if (value < 0) return kNotUnicodeEscape;
    if (value >= 0xDC00 && value <= 0xDFFF) return kLoneLowSurrogate;
    if (value < 0xD800 || value > 0xDBFF) {
        codePoint = static_cast<unsigned>(value);
        return kUnicodeEscapeLength;
    }
    if (end - text < 12) return kNotUnicodeEscape;
    const int low = unicodeEscapeValue(text + 6);
    if (low < 0xDC00 || low > 0xDFFF) return kNotUnicodeEscape;
    codePoint = ((static_cast<unsigned>(value) - 0xD800) << 10 | (static_cast<unsigned>(low) - 0xDC00)) + 0x10000;
    return 2 * kUnicodeEscapeLength;
}

// ---- Moves ----

// Moves count bytes from from down to to (to < from), eight at a time while eight are left: each
// word is read before it is stored, and a store ends before the next word read starts, so the
// overlap of the two ranges does no harm. Runs between escapes are mostly short, and a library
// call for each cost more than the move; long ones go to the library's wider moves.
inline void moveDown(char* to, const char* from, std::size_t count) {
    if (count >= 64) {
        std::memmove(to, from, count);
        return;
    }
    std::size_t i = 0;
    for (; count - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, sizeof word);
        std::memcpy(to + i, &word, sizeof word);
    }
    for (; i < count; ++i) to[i] = from[i];
}

}  // namespace goods
