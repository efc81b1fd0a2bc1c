// The system-specific half of the encoding seam: converting text between GBK and UTF-8 or UTF-16.
// encoding_iconv.cpp does it with iconv, encoding_windows.cpp with the Windows code page
// functions; CMake builds one of them. Only encoding*.cpp include this header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace goods::encoding_detail {

enum class Direction : std::size_t { Utf8ToLocal, LocalToUtf8, Utf16LeToLocal, Utf16BeToLocal };

// The length in bytes of the input character at `in` (left > 0) as the direction's source
// encoding reads it. A sequence cut short counts up to where it breaks, so that it becomes
// exactly one "?".
std::size_t inputCharacterLength(Direction direction, const char* in, std::size_t left);

// Converts input that holds no zero byte (no U+0000 for UTF-16). Each character the target lacks
// and each broken input sequence becomes one "?"; a sequence cut short at the end becomes one "?".
std::string convert(Direction direction, std::string_view input);

}  // namespace goods::encoding_detail
