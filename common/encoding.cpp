#include "common/encoding.h"

#include "common/encoding_conversion.h"
#include "common/gbk.h"

#include <cstddef>
#include <optional>

namespace goods {
namespace {

using encoding_detail::Direction;
using encoding_detail::convert;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// --- Character lengths ------------------------------------------------------------------------

std::size_t utf8CharLength(const unsigned char* in, std::size_t left) {
    const unsigned char lead = in[0];
    std::size_t expected = 1;
    if ((lead & 0xE0) == 0xC0) {
        expected = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        expected = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        expected = 4;
    }
    // A sequence cut short counts as one character up to where it breaks.
    std::size_t length = 1;
    while (length < expected && length < left && isContinuation(in[length])) ++length;
    return length;
}

std::size_t gbkCharLength(const unsigned char* in, std::size_t left) {
    const auto* at = reinterpret_cast<const char*>(in);
    return gbk::characterLength(at, at + left);
}

std::size_t utf16CharLength(const unsigned char* in, std::size_t left, bool bigEndian) {
    if (left < 2) return left;
    const auto unitAt = [&](std::size_t i) {
        return bigEndian ? static_cast<unsigned>(in[i] << 8 | in[i + 1])
                         : static_cast<unsigned>(in[i + 1] << 8 | in[i]);
    };
    const unsigned first = unitAt(0);
    if (first >= 0xD800 && first <= 0xDBFF && left >= 4) {
        const unsigned second = unitAt(2);
        if (second >= 0xDC00 && second <= 0xDFFF) return 4;
    }
    return 2;
}

std::string_view untilZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// --- Detection --------------------------------------------------------------------------------

// Stands in for the Windows IsTextUnicode test on data without a byte-order mark. Mostly-Latin
// UTF-16 has a zero in the high byte of most code units and almost never a zero in the low byte,
// while GBK and UTF-8 text has no zero bytes at all. So: the length is even, at least half of the
// code units have a zero byte on one side, and the other side holds at most a tenth as many
// zeros. The side with the zeros tells the byte order. Text that is mostly Chinese without a
// byte-order mark is not recognised; it is rare and cannot be told apart from GBK reliably.
std::optional<TextEncoding> detectUtf16WithoutBom(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
    std::size_t zerosAtEven = 0;
    std::size_t zerosAtOdd = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        zerosAtEven += bytes[i] == '\0';
        zerosAtOdd += bytes[i + 1] == '\0';
    }
    const std::size_t units = bytes.size() / 2;
    if (2 * zerosAtOdd >= units && 10 * zerosAtEven <= zerosAtOdd) {
        return TextEncoding::Utf16LittleEndian;
    }
    if (2 * zerosAtEven >= units && 10 * zerosAtOdd <= zerosAtEven) {
        return TextEncoding::Utf16BigEndian;
    }
    return std::nullopt;
}

// Two-byte pairs are skipped because GBK text often forms them too; the first longer sequence
// decides.
bool looksLikeUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const auto continuationsFollow = [&](std::size_t pos, std::size_t count) {
        if (pos + count >= size) return false;
        for (std::size_t k = 1; k <= count; ++k) {
            if (!isContinuation(data[pos + k])) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = data[i];
        if (c < 0x80) continue;
        if ((c & 0xE0) == 0xC0 && continuationsFollow(i, 1)) {
            ++i;
            continue;
        }
        if ((c & 0xF0) == 0xE0) return continuationsFollow(i, 2);
        if ((c & 0xF8) == 0xF0) return continuationsFollow(i, 3);
        return false;
    }
    return false;
}

}  // namespace

namespace encoding_detail {

std::size_t inputCharacterLength(Direction direction, const char* in, std::size_t left) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    switch (direction) {
        case Direction::Utf8ToLocal:
            return utf8CharLength(bytes, left);
        case Direction::LocalToUtf8:
            return gbkCharLength(bytes, left);
        case Direction::Utf16LeToLocal:
            return utf16CharLength(bytes, left, false);
        case Direction::Utf16BeToLocal:
            return utf16CharLength(bytes, left, true);
    }
    return 1;
}

}  // namespace encoding_detail

TextEncoding detectTextEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return TextEncoding::Utf8;
    if (bytes.starts_with("\xFF\xFE")) return TextEncoding::Utf16LittleEndian;
    if (bytes.starts_with("\xFE\xFF")) return TextEncoding::Utf16BigEndian;
    // UTF-16 without a mark has zero bytes; most texts have none, and memchr finds that out fast.
    if (bytes.find('\0') != std::string_view::npos) {
        if (const auto utf16 = detectUtf16WithoutBom(bytes)) return *utf16;
    }
    return looksLikeUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned lowest = 0, highest = 0xBF;  // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, lowest = lead == 0xE0 ? 0xA0 : 0x80, highest = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, lowest = lead == 0xF0 ? 0x90 : 0x80, highest = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > size || data[i + 1] < lowest || data[i + 1] > highest) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(data[i + k])) return false;
        }
        i += length;
    }
    return true;
}

std::string utf8ToLocal(std::string_view utf8) { return convert(Direction::Utf8ToLocal, untilZero(utf8)); }

std::string localToUtf8(std::string_view local) { return convert(Direction::LocalToUtf8, untilZero(local)); }

std::string utf16ToLocal(std::string_view bytes, bool bigEndian) {
    if (bytes.starts_with(bigEndian ? "\xFE\xFF" : "\xFF\xFE")) bytes.remove_prefix(2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
            bytes = bytes.substr(0, i);
            break;
        }
    }
    return convert(bigEndian ? Direction::Utf16BeToLocal : Direction::Utf16LeToLocal, bytes);
}

std::string decodeTextFile(std::string_view bytes) {
    switch (detectTextEncoding(bytes)) {
        case TextEncoding::Utf8:
            if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
            return utf8ToLocal(bytes);
        case TextEncoding::Utf16LittleEndian:
            return utf16ToLocal(bytes, false);
        case TextEncoding::Utf16BigEndian:
            return utf16ToLocal(bytes, true);
        case TextEncoding::Ansi:
            break;
    }
    return std::string(bytes);
}

}  // namespace goods
