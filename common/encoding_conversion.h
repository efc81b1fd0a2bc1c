// The system-specific half of the encoding seam supplies the GBK mapping (code page 936) as the
// system knows it; encoding.cpp reads it once into GbkTables and converts with plain loops over
// them. encoding_iconv.cpp asks iconv, encoding_windows.cpp the Windows code page functions; CMake
// builds one of them. Only encoding*.cpp, the encoding tests and the encoding bench include this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace goods::encoding_detail {

enum class Direction : std::size_t { Utf8ToLocal, LocalToUtf8, Utf16LeToLocal, Utf16BeToLocal };

constexpr unsigned kFirstLeadByte = 0x81;
constexpr unsigned kFirstTrailByte = 0x40;
constexpr std::size_t kTrailCount = 0xFE - kFirstTrailByte + 1;
constexpr std::size_t kPairCount = (0xFE - kFirstLeadByte + 1) * kTrailCount;

constexpr std::size_t pairIndex(unsigned lead, unsigned trail) {
    return (lead - kFirstLeadByte) * kTrailCount + (trail - kFirstTrailByte);
}

// Both directions of GBK. GBK has nothing beyond the Basic Multilingual Plane, so a code point
// fits in 16 bits. Trivially destructible; built once, in place.
struct GbkTables {
    // Code point to GBK: 0 = missing, below 0x100 one byte, else lead << 8 | trail.
    std::array<std::uint16_t, 0x10000> gbkOfCodePoint{};
    // A character pair (lead and trail byte by the GBK rule) to its code point, by pairIndex:
    // 0 = missing.
    std::array<std::uint16_t, kPairCount> codePointOfPair{};
    // A byte of 0x80 or above standing alone (0x80, 0xFF, a lead byte with no trail byte after
    // it) to its code point: 0 = missing.
    std::array<std::uint16_t, 0x80> codePointOfHighByte{};

    // Both decoding tables as UTF-8, filled from the two above by gbkTables: the bytes in memory
    // order in the low three bytes, their count in the top byte; "?" where missing.
    std::array<std::uint32_t, kPairCount> utf8OfPair{};
    std::array<std::uint32_t, 0x80> utf8OfHighByte{};
};

// The system half: fills the first three tables from the system's own mapping. Called once.
void fillGbkTables(GbkTables& tables);

// The tables, built on first use (thread-safe).
const GbkTables& gbkTables();

// The length in bytes of the input character at `in` (left > 0) as the direction's source
// encoding reads it. A sequence cut short counts up to where it breaks, so that it becomes
// exactly one "?".
std::size_t inputCharacterLength(Direction direction, const char* in, std::size_t left);

// Converts input that holds no zero byte (no U+0000 for UTF-16) through the tables. Each character
// the target lacks and each broken input sequence becomes one "?"; a sequence cut short at the end
// becomes one "?".
std::string convert(Direction direction, std::string_view input);

#ifndef _WIN32
// The same conversion done by iconv call by call, as the program did before the tables: the
// reference the tables are checked against, and the baseline of the encoding bench.
std::string convertWithIconv(Direction direction, std::string_view input);
#endif

}  // namespace goods::encoding_detail
