// The system-specific half of the encoding seam supplies the GBK mapping (code page 936) as the
// system knows it; encoding.cpp keeps it in tables and converts with plain loops over them.
// encoding_iconv.cpp asks iconv, encoding_windows.cpp the Windows code page functions; CMake
// builds one of them. Only encoding*.cpp, the encoding tests and the encoding bench include this.
#pragma once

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

// The system half: the system's own mapping, one character at a time. encoding.cpp asks each
// character at most once per process and keeps the answer in its tables, so the system is only
// asked about characters the program meets.
//
// The GBK bytes of a code point of the Basic Multilingual Plane: 0 = missing, below 0x100 one byte,
// else lead << 8 | trail.
std::uint16_t systemGbkOf(unsigned codePoint);
// systemGbkOf of count code points from first on, into gbk[0..count): the same answers, with the
// system asked once for the lot where it can be (a table is filled a block at a time).
void systemGbkOfBlock(unsigned first, std::size_t count, std::uint16_t* gbk);
// The code point of one GBK character (a high byte alone, or a lead and trail byte by the GBK rule):
// 0 = missing or beyond the Basic Multilingual Plane.
std::uint16_t systemCodePointOf(std::string_view gbkCharacter);
// systemCodePointOf of every pair of one lead byte, into codePoints[trail - kFirstTrailByte] for
// each trail byte (0 where the byte is no trail byte): the same answers, with the system asked once
// for the row where it can be (a table is filled a row at a time).
void systemCodePointsOfLead(unsigned char lead, std::uint16_t* codePoints);

// The length in bytes of the input character at `in` (left > 0) as the direction's source
// encoding reads it. A sequence cut short counts up to where it breaks, so that it becomes
// exactly one "?".
std::size_t inputCharacterLength(Direction direction, const char* in, std::size_t left);

// A code point as UTF-8 (one to four bytes), well-formed or not: surrogates are encoded like any
// other value.
std::string utf8OfCodePoint(unsigned codePoint);

// Converts input that holds no zero byte (no U+0000 for UTF-16) through the tables; thread-safe.
// Each character the target lacks and each broken input sequence becomes one "?"; a sequence cut
// short at the end becomes one "?".
std::string convert(Direction direction, std::string_view input);

#ifndef _WIN32
// The same conversion done by iconv call by call, as the program did before the tables: the
// reference the tables are checked against, and the baseline of the encoding bench.
std::string convertWithIconv(Direction direction, std::string_view input);
#endif

}  // namespace goods::encoding_detail
