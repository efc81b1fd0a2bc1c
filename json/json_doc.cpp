#include "json/json_doc.h"
#include "json/json_text_writer.h"

#include "common/encoding.h"
#include "common/gbk.h"
#include "common/number_text.h"
#include "common/utf8_bytes.h"
#include "json/detail/arena.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace goods {
namespace {

using detail::Arena;

// GBK as RapidJSON sees it: UTF-8's escapes and \u decoding (a \u escape yields UTF-8 bytes, the
// engine-independent reading of such escapes), but a double-byte character is taken whole, so its
// second byte is never taken for a backslash. A byte that starts no such character stands alone,
// so a stray lead byte never swallows a closing quote.
struct GbkEncoding : rapidjson::UTF8<char> {
    template <typename InputStream, typename OutputStream>
    static bool Validate(InputStream& is, OutputStream& os) {
        // Unqualified, so that the output sink's own unchecked put is found for it.
        using rapidjson::PutUnsafe;
        const char lead = is.Take();
        PutUnsafe(os, lead);
        if (gbk::isLeadByte(static_cast<unsigned char>(lead)) &&
            gbk::isTrailByte(static_cast<unsigned char>(is.Peek()))) {
            PutUnsafe(os, is.Take());
        }
        return true;
    }
};

}  // namespace
}  // namespace goods

// From UTF-8 text into the document, a code unit is copied as it is. Strict text is checked as
// UTF-8 as a whole before it is read, and number texts are ASCII, so decoding each character and
// encoding it again would only give the same bytes, slower.
template <>
struct rapidjson::Transcoder<rapidjson::UTF8<char>, goods::GbkEncoding> {
    template <typename InputStream, typename OutputStream>
    static bool Transcode(InputStream& is, OutputStream& os) {
        os.Put(is.Take());
        return true;
    }
    template <typename InputStream, typename OutputStream>
    static bool TranscodeUnsafe(InputStream& is, OutputStream& os) {
        PutUnsafe(os, is.Take());
        return true;
    }
    template <typename InputStream, typename OutputStream>
    static bool Validate(InputStream& is, OutputStream& os) {
        return Transcode(is, os);
    }
};

// GBK to GBK: a double-byte character is copied whole (its second byte may be a backslash or a
// quote), any other byte alone.
template <>
struct rapidjson::Transcoder<goods::GbkEncoding, goods::GbkEncoding> {
    template <typename InputStream, typename OutputStream>
    static bool Transcode(InputStream& is, OutputStream& os) {
        return goods::GbkEncoding::Validate(is, os);
    }
    template <typename InputStream, typename OutputStream>
    static bool TranscodeUnsafe(InputStream& is, OutputStream& os) {
        return goods::GbkEncoding::Validate(is, os);
    }
    template <typename InputStream, typename OutputStream>
    static bool Validate(InputStream& is, OutputStream& os) {
        return goods::GbkEncoding::Validate(is, os);
    }
};

namespace goods {
namespace {

// A text to read, as the engine's string stream, that also knows where the text ends.
struct TextStream : rapidjson::GenericStringStream<GbkEncoding> {
    TextStream(const char* text, std::size_t length) : GenericStringStream(text), end(text + length) {}
    const char* end;
};

// The same for a text read in place: each string is written back over the text it was read from.
// With shrinkEscape set (a strict read whose texts are changed as they are read), each run of text
// between escapes goes through shrinkRun where it lands, and each "\u" escape is written changed.
struct InPlaceTextStream : rapidjson::GenericInsituStringStream<GbkEncoding> {
    InPlaceTextStream(char* text, std::size_t length) : GenericInsituStringStream(text), end(text + length) {}
    const char* end;
    JsonDoc::TextShrink shrinkRun = nullptr;
    JsonDoc::EscapeShrink shrinkEscape = nullptr;
    // Set by the scan on a text a strict read refuses; the handler then stops the read.
    bool* refusedText = nullptr;
};

// Bytes a JSON string cannot hold as they are: control bytes, the quote and the backslash.
constexpr bool needsEscape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

// Eight bytes read as one word, looked at all at once. A word of eight copies of one byte:
constexpr std::uint64_t eightTimes(unsigned char byte) { return 0x0101010101010101u * byte; }
constexpr std::uint64_t kHighBits = eightTimes(0x80);

// A mask whose lowest set bit falls in the first zero byte of word (in memory order on a
// little-endian machine); zero when there is none. Bits above the lowest may be set spuriously.
constexpr std::uint64_t zeroByteMask(std::uint64_t word) { return (word - eightTimes(1)) & ~word & kHighBits; }

// The same for the first byte of word equal to byte.
constexpr std::uint64_t byteMask(std::uint64_t word, unsigned char byte) { return zeroByteMask(word ^ eightTimes(byte)); }

// For eight bytes of text read as one word: a mask with a bit set in a byte a string must escape
// (a control byte, the quote or the backslash), and maybe spuriously in bytes above it; zero when
// there is none. Bytes from 0x80 up are none of them.
inline std::uint64_t escapeByteMask(std::uint64_t word) {
    const std::uint64_t control = (word - eightTimes(0x20)) & ~word & kHighBits;
    return control | byteMask(word, '"') | byteMask(word, '\\');
}

// The same for the bytes that are not plain ASCII: those above and a byte from 0x80 up.
inline std::uint64_t notPlainAsciiMask(std::uint64_t word) { return (word & kHighBits) | escapeByteMask(word); }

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

// The first byte at or after p (before end) that may not be plain ASCII in a string (a byte from
// 0x80 up, a control byte, a quote or a backslash); begin as for firstMarkedByte.
inline const char* skipPlainAscii(const char* begin, const char* p, const char* end) {
    return firstMarkedByte(begin, p, end, notPlainAsciiMask,
                           [](unsigned char byte) { return byte >= 0x80 || needsEscape(byte); });
}

// The first byte of text (before end) that a string must escape, or end.
inline const char* firstEscapeByte(const char* text, const char* end) {
    return firstMarkedByte(text, text, end, escapeByteMask, needsEscape);
}

// Whether text (before end) holds a byte from 0x80 up.
inline bool holdsHighByte(const char* text, const char* end) {
    return firstMarkedByte(text, text, end, [](std::uint64_t word) { return word & kHighBits; },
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

// The value of each byte as a hexadecimal digit, or -1. Looked up, not compared: in escaped
// Chinese text digits and letters follow each other at random, and a branch on which it is
// would mispredict about every other digit.
constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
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
constexpr std::size_t kUnicodeEscapeLength = 6;

// What unicodeEscape reads: nothing it takes (0), a lone low surrogate, or the escape's length.
constexpr std::size_t kNotUnicodeEscape = 0;
constexpr std::size_t kLoneLowSurrogate = 1;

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

}  // namespace
}  // namespace goods

// The engine copies a string one character at a time; these copy each run without escapes in one
// piece before it (the engine's own fast copies exist only for its standard streams), and decode
// the "\u" escapes of characters outside the surrogates between runs (texts written as escapes
// throughout would otherwise go back to the engine for every character). Other escapes, quotes
// and control bytes are left to the engine.
template <>
struct rapidjson::StreamTraits<goods::TextStream> {
    enum { copyOptimization = 1 };  // a pointer pair, cheaper copied than reached through a reference
};
// In place, the engine also relies on the copy: a number's text is found from where the stream
// stood before the number was read.
template <>
struct rapidjson::StreamTraits<goods::InPlaceTextStream> {
    enum { copyOptimization = 1 };
};

// Whitespace is skipped before every value, name, colon and comma: on the stream's own pointer,
// since the engine's copy of the whole stream in and out for each skip cost more than the skip.
// Both texts end in a zero byte, which is no whitespace.
namespace goods {
namespace {
template <class Stream>
void skipWhitespace(Stream& is) {
    auto p = is.src_;
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    is.src_ = p;
}
}  // namespace
}  // namespace goods
template <>
inline void rapidjson::SkipWhitespace<goods::TextStream>(goods::TextStream& is) {
    goods::skipWhitespace(is);
}
template <>
inline void rapidjson::SkipWhitespace<goods::InPlaceTextStream>(goods::InPlaceTextStream& is) {
    goods::skipWhitespace(is);
}

#define GOODS_PLAIN_RUN_COPY(SourceEncoding, gbkText)                                                     \
    template <>                                                                                          \
    template <>                                                                                          \
    inline void rapidjson::GenericReader<SourceEncoding, goods::GbkEncoding, goods::detail::Arena>::    \
        ScanCopyUnescapedString<goods::TextStream,                                                       \
                                rapidjson::GenericReader<SourceEncoding, goods::GbkEncoding,             \
                                                         goods::detail::Arena>::StackStream<char>>(      \
            goods::TextStream & is, StackStream<char> & os) {                                            \
        for (;;) {                                                                                       \
            const std::size_t length = goods::unescapedRun<gbkText>(is.src_, is.end);                    \
            if (length != 0) {                                                                           \
                std::memcpy(os.Push(static_cast<rapidjson::SizeType>(length)), is.src_, length);         \
                is.src_ += length;                                                                       \
            }                                                                                            \
            char bytes[4];                                                                               \
            const std::size_t count = goods::basicUnicodeEscape(is.src_, is.end, bytes);                 \
            if (count == 0) return;                                                                      \
            std::memcpy(os.Push(static_cast<rapidjson::SizeType>(count)), bytes, count);                 \
            is.src_ += goods::kUnicodeEscapeLength;                                                      \
        }                                                                                                \
    }
GOODS_PLAIN_RUN_COPY(goods::GbkEncoding, true)
GOODS_PLAIN_RUN_COPY(rapidjson::UTF8<char>, false)
#undef GOODS_PLAIN_RUN_COPY

namespace goods {
namespace {

// The length of the run at the stream's place that a string copies as it stands (see
// unescapedRun); sawHigh as there. In text written as escapes they mostly follow each other
// (Chinese written as escapes): their empty runs are told here without a call. The text held has a
// zero byte after its end.
template <bool gbkText>
inline std::size_t runInPlace(const InPlaceTextStream& is, bool* sawHigh = nullptr) {
    return *is.src_ == '\\' || *is.src_ == '"' ? 0 : unescapedRun<gbkText>(is.src_, is.end, sawHigh);
}

// Moves the run of length bytes at the stream's place down to where the string is written, if an
// escape has shortened the string before it.
inline void moveRunInPlace(InPlaceTextStream& is, std::size_t length) {
    if (is.dst_ != is.src_) moveDown(is.dst_, is.src_, length);
    is.src_ += length;
}

// In place, a run is left where it stands until an escape has shortened the string; after that it
// moves down over the bytes the escapes freed, and so do the decoded escapes.
template <bool gbkText>
inline void copyRunsInPlace(InPlaceTextStream& is) {
    for (;;) {
        // Text written as escapes throughout is read strictly: there the shortcut pays.
        const std::size_t length = gbkText ? unescapedRun<gbkText>(is.src_, is.end) : runInPlace<gbkText>(is);
        if (length != 0) {
            moveRunInPlace(is, length);
            is.dst_ += length;
        }
        // At most three bytes for six read: the writing stays behind the reading, so all three
        // may be stored (those past the character land on the escape already read).
        char bytes[4] = {};
        const std::size_t count = basicUnicodeEscape(is.src_, is.end, bytes);
        if (count == 0) return;
        std::memcpy(is.dst_, bytes, 3);
        is.src_ += kUnicodeEscapeLength;
        is.dst_ += count;
    }
}

// A strict read whose texts are changed as they are read: each run changed where it lands (a run
// of ASCII is the same in every encoding the texts change to) and each "\u" escape, pairs too,
// written changed at once. A lone low surrogate makes its text refused: strict text has none.
inline void changeRunsInPlace(InPlaceTextStream& is) {
    const JsonDoc::TextShrink shrinkRun = is.shrinkRun;
    const JsonDoc::EscapeShrink shrinkEscape = is.shrinkEscape;
    for (;;) {
        bool high = false;
        const std::size_t length = runInPlace<false>(is, &high);
        if (length != 0) {
            moveRunInPlace(is, length);
            is.dst_ += high ? shrinkRun(is.dst_, length) : length;
        }
        unsigned codePoint = 0;
        const std::size_t read = unicodeEscape(is.src_, is.end, codePoint);
        if (read == kNotUnicodeEscape) return;
        if (read == kLoneLowSurrogate) {
            // The engine takes the escape from here; the text is refused when it ends.
            *is.refusedText = true;
            return;
        }
        // At most four bytes for six or twelve read: the writing stays behind the reading.
        is.dst_ += shrinkEscape(codePoint, is.dst_);
        is.src_ += read;
    }
}

}  // namespace
}  // namespace goods

template <>
template <>
inline void rapidjson::GenericReader<goods::GbkEncoding, goods::GbkEncoding, goods::detail::Arena>::
    ScanCopyUnescapedString<goods::InPlaceTextStream, goods::InPlaceTextStream>(goods::InPlaceTextStream& is,
                                                                                goods::InPlaceTextStream&) {
    goods::copyRunsInPlace<true>(is);
}

template <>
template <>
inline void rapidjson::GenericReader<rapidjson::UTF8<char>, goods::GbkEncoding, goods::detail::Arena>::
    ScanCopyUnescapedString<goods::InPlaceTextStream, goods::InPlaceTextStream>(goods::InPlaceTextStream& is,
                                                                                goods::InPlaceTextStream&) {
    if (is.shrinkEscape != nullptr) {
        goods::changeRunsInPlace(is);
    } else {
        goods::copyRunsInPlace<false>(is);
    }
}

namespace goods {
namespace {

using Value = rapidjson::GenericValue<GbkEncoding, Arena>;
using Document = rapidjson::GenericDocument<GbkEncoding, Arena, Arena>;
using SizeType = rapidjson::SizeType;

// Strict JSON. Numbers come as their text and are converted by std::from_chars: correctly rounded,
// so every real reads back as the double it was written from, and clear of the engine's own
// full-precision conversion, which reads out of bounds on some long numbers.
constexpr unsigned parseFlags = rapidjson::kParseNumbersAsStringsFlag;

// For a number text that from_chars finds out of range: whether it is too large (rather than too
// small) for a double, from the position of its first significant digit and its exponent.
bool beyondLargestReal(const char* text, const char* end) {
    const char* p = text;
    if (p < end && *p == '-') ++p;
    long long magnitude = 0;
    bool significant = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (*p != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (significant) continue;
            if (*p != '0') {
                significant = true;
            } else {
                --magnitude;
            }
        }
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// Largest array index a store may create, so a wild index cannot exhaust memory.
constexpr std::uint64_t maxCreatedIndex = 1u << 24;

// Forwards SAX events into a Document, refusing documents nested too deeply (the engine's
// reader, writer and copies recurse once per level) and copying strings into the document's own
// memory unless they stay in a text read in place.
class BuildingHandler {
public:
    // With requireUtf8, strings must come out as valid UTF-8: the engine lets a lone "\uDC00"
    // escape through as the bytes of a surrogate, which no strict reader accepts back.
    // With copyStrings false, strings are kept where the reader leaves them (a text read in place).
    // With shrink (strings kept in place only), each string is changed by it where it stands
    // before it is stored: see JsonDoc::shrinkTexts.
    // With refusedByScan, a string is refused once the scan that read it has set it.
    explicit BuildingHandler(Document& document, bool requireUtf8 = false, bool copyStrings = true,
                             JsonDoc::TextShrink shrink = nullptr, const bool* refusedByScan = nullptr)
        : document_(document),
          requireUtf8_(requireUtf8),
          copyStrings_(copyStrings),
          shrink_(shrink),
          refusedByScan_(refusedByScan) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool Int(int value) { return document_.Int(value); }
    bool Uint(unsigned value) { return document_.Uint(value); }
    bool Int64(std::int64_t value) { return document_.Int64(value); }
    bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
    bool Double(double value) { return document_.Double(value); }
    // Integers within 64 bits stay integers; anything else is a real, as the engine would store it.
    bool RawNumber(const char* text, SizeType length, bool) {
        const char* end = text + length;
        // Most numbers are whole and short: their digits are read in one walk. Up to 18 digits
        // fit in an integer without a check; anything else goes the general way below.
        const bool negative = *text == '-';
        const char* digit = text + (negative ? 1 : 0);
        if (end - digit <= 18) {
            std::uint64_t value = 0;
            for (; digit < end && *digit >= '0' && *digit <= '9'; ++digit) {
                value = value * 10 + static_cast<std::uint64_t>(*digit - '0');
            }
            if (digit == end) {
                return negative ? document_.Int64(-static_cast<std::int64_t>(value)) : document_.Uint64(value);
            }
        }
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            if (*text == '-') {
                std::int64_t value = 0;
                const auto [stop, error] = std::from_chars(text, end, value);
                if (error == std::errc() && stop == end) return document_.Int64(value);
            } else {
                std::uint64_t value = 0;
                const auto [stop, error] = std::from_chars(text, end, value);
                if (error == std::errc() && stop == end) return document_.Uint64(value);
            }
        }
        double value = 0;
        const auto [stop, error] = std::from_chars(text, end, value);
        if (error == std::errc::result_out_of_range) {
            if (beyondLargestReal(text, end)) return false;
            value = *text == '-' ? -0.0 : 0.0;
        } else if (error != std::errc() || stop != end) {
            return false;
        }
        return document_.Double(value);
    }
    bool String(const char* text, SizeType length, bool) {
        return acceptable(text, length) && document_.String(text, shrunk(text, length), copyStrings_);
    }
    bool Key(const char* text, SizeType length, bool) {
        return acceptable(text, length) && document_.Key(text, shrunk(text, length), copyStrings_);
    }
    bool StartObject() { return enter() && document_.StartObject(); }
    bool EndObject(SizeType count) {
        --depth_;
        return document_.EndObject(count);
    }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(SizeType count) {
        --depth_;
        return document_.EndArray(count);
    }

private:
    bool enter() { return ++depth_ <= JsonDoc::maxNestingDepth; }
    // Surrogates are encoded from 0xED on; only such strings need the full check.
    bool acceptable(const char* text, SizeType length) const {
        if (refusedByScan_ != nullptr && *refusedByScan_) return false;
        return !requireUtf8_ || std::memchr(text, 0xED, length) == nullptr ||
               isValidUtf8(std::string_view(text, length));
    }

    // In place the text is the document's own, so its strings may be written.
    SizeType shrunk(const char* text, SizeType length) const {
        if (shrink_ == nullptr) return length;
        return static_cast<SizeType>(shrink_(const_cast<char*>(text), length));
    }

    Document& document_;
    bool requireUtf8_;
    bool copyStrings_;
    JsonDoc::TextShrink shrink_;
    const bool* refusedByScan_;
    int depth_ = 0;
};

// A write buffer taken from a shared pool for one document and given back after it, so that
// threads reuse buffers without a thread-local object that needs a destructor (some C++ runtimes
// run those unsoundly when a worker thread ends). The pool holds as many buffers as documents were
// ever written at once.
struct WriteBuffer {
    std::unique_ptr<char[]> data{new char[64 * 1024]};
    std::size_t capacity = 64 * 1024;
};

class WriteBufferPool {
public:
    std::unique_ptr<WriteBuffer> take() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<WriteBuffer> buffer = std::move(free_.back());
                free_.pop_back();
                return buffer;
            }
        }
        return std::make_unique<WriteBuffer>();
    }
    void giveBack(std::unique_ptr<WriteBuffer> buffer) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(buffer));
    }

    // Never destroyed: a document written while the program exits still finds it.
    static WriteBufferPool& shared() {
        static WriteBufferPool* const pool = new WriteBufferPool;
        return *pool;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<WriteBuffer>> free_;
};

// Output stream that collects bytes in a pooled buffer and appends them to the output string in
// large pieces: growing a std::string byte by byte, or zero-filling it ahead, costs more than the
// writing itself.
class StringSink {
public:
    using Ch = char;
    explicit StringSink(std::string& out)
        : out_(out),
          buffer_(WriteBufferPool::shared().take()),
          data_(buffer_->data.get()),
          capacity_(buffer_->capacity) {}
    ~StringSink() {
        Flush();
        WriteBufferPool::shared().giveBack(std::move(buffer_));
    }
    StringSink(const StringSink&) = delete;
    StringSink& operator=(const StringSink&) = delete;

    void Put(char c) {
        if (size_ == capacity_) Flush();
        data_[size_++] = c;
    }
    void putUnchecked(char c) { data_[size_++] = c; }
    void putRunUnchecked(const char* bytes, std::size_t count) {
        if (count == 0) return;  // an empty text may come without any bytes (a null pointer)
        std::memcpy(data_ + size_, bytes, count);
        size_ += count;
    }
    // The writer announces how much a string may take (six times its length, for escapes that GBK
    // text never needs), then puts without checks. A larger buffer for a long string costs address
    // space, not memory: only the bytes written are touched.
    void reserve(std::size_t count) {
        if (capacity_ - size_ < count) makeRoom(count);
    }
    void Flush() {
        out_.append(data_, size_);
        size_ = 0;
    }

private:
    // Kept out of line, so that the check above is inlined into every string and number.
    [[gnu::noinline]] void makeRoom(std::size_t count) {
        Flush();
        if (capacity_ < count) {
            buffer_->data.reset(new char[count]);
            buffer_->capacity = count;
            data_ = buffer_->data.get();
            capacity_ = count;
        }
    }

    std::string& out_;
    std::unique_ptr<WriteBuffer> buffer_;
    char* data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// The writer reserves room before each string and number, then puts without checks.
[[maybe_unused]] inline void PutReserve(StringSink& sink, std::size_t count) { sink.reserve(count); }
[[maybe_unused]] inline void PutUnsafe(StringSink& sink, char c) { sink.putUnchecked(c); }

// RapidJSON's writer with strings copied in runs instead of byte by byte; the escapes are the
// same: '"' and '\\' escaped, control bytes as \b \t \n \f \r or \u00XX, nothing else. In GBK
// mode a double-byte character is copied whole, so its second byte is never escaped, and every
// other byte is judged alone (a stray lead byte right before an escape becomes "?", see below);
// in plain mode every byte is judged alone.
template <bool gbkText>
class RecordWriter
    : public rapidjson::Writer<StringSink, GbkEncoding, GbkEncoding, rapidjson::CrtAllocator,
                               gbkText ? rapidjson::kWriteValidateEncodingFlag : rapidjson::kWriteNoFlags> {
    using Base = rapidjson::Writer<StringSink, GbkEncoding, GbkEncoding, rapidjson::CrtAllocator,
                                   gbkText ? rapidjson::kWriteValidateEncodingFlag : rapidjson::kWriteNoFlags>;

public:
    explicit RecordWriter(StringSink& sink) : Base(sink), sink_(sink) {}

    bool String(const char* text, SizeType length, bool = false) {
        Base::Prefix(rapidjson::kStringType);
        writeString(text, length);
        return Base::EndValue(true);
    }
    bool Key(const char* text, SizeType length, bool copy = false) { return String(text, length, copy); }
    // A whole value given as its compact JSON text, copied as it stands.
    bool Raw(const char* json, std::size_t length, rapidjson::Type type) {
        Base::Prefix(type);
        sink_.reserve(length);
        sink_.putRunUnchecked(json, length);
        return Base::EndValue(true);
    }

private:

    void writeString(const char* text, std::size_t length) {
        static constexpr char hexDigits[] = "0123456789ABCDEF";
        static constexpr char shortEscapes[32] = {'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'b', 't', 'n',
                                                  'u', 'f', 'r', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u',
                                                  'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u'};
        if (firstEscapeByte(text, text + length) == text + length) {
            // Nothing to escape: the text goes as it stands, GBK or not. (A backslash that is the
            // second byte of a GBK character takes the walk below, which tells it apart.)
            sink_.reserve(2 + length);
            sink_.putUnchecked('"');
            sink_.putRunUnchecked(text, length);
            sink_.putUnchecked('"');
            return;
        }
        sink_.reserve(2 + length * 6);
        sink_.putUnchecked('"');
        std::size_t runStart = 0;
        std::size_t i = 0;
        while (i < length) {
            // Plain ASCII needs no escape.
            i = static_cast<std::size_t>(skipPlainAscii(text, text + i, text + length) - text);
            if (i == length) break;
            const unsigned char byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x80) {
                // A run of characters above ASCII (Chinese text) is walked in a loop of its own.
                do {
                    i = static_cast<std::size_t>(skipHighRuns<gbkText>(text + i, text + length) - text);
                    if (i == length || static_cast<unsigned char>(text[i]) < 0x80) break;
                    const std::size_t characterLength = gbkText ? gbk::characterLength(text + i, text + length) : 1;
                    if (gbkText && characterLength == 1 && gbk::isLeadByte(static_cast<unsigned char>(text[i])) &&
                        i + 1 < length && needsEscape(static_cast<unsigned char>(text[i + 1]))) {
                        // The escape of the next byte starts with a backslash, which a reader takes
                        // as this lead byte's trail: the lead, no character on its own, is written
                        // as "?".
                        sink_.putRunUnchecked(text + runStart, i - runStart);
                        sink_.putUnchecked('?');
                        runStart = ++i;
                        break;
                    }
                    i += characterLength;
                } while (i < length && static_cast<unsigned char>(text[i]) >= 0x80);
                continue;
            }
            if (!needsEscape(byte)) {
                ++i;
                continue;
            }
            sink_.putRunUnchecked(text + runStart, i - runStart);
            sink_.putUnchecked('\\');
            if (byte >= 0x20) {
                sink_.putUnchecked(static_cast<char>(byte));
            } else {
                const char escape = shortEscapes[byte];
                sink_.putUnchecked(escape);
                if (escape == 'u') {
                    sink_.putRunUnchecked("00", 2);
                    sink_.putUnchecked(hexDigits[byte >> 4]);
                    sink_.putUnchecked(hexDigits[byte & 0xF]);
                }
            }
            runStart = ++i;
        }
        sink_.putRunUnchecked(text + runStart, length - runStart);
        sink_.putUnchecked('"');
    }

    StringSink& sink_;
};

// Appends the compact JSON of value to out; on failure out is as it was.
template <bool gbkText>
bool appendValueWith(const Value& value, std::string& out) {
    const std::size_t before = out.size();
    bool written = false;
    {
        StringSink sink(out);
        RecordWriter<gbkText> writer(sink);
        written = value.Accept(writer);
    }
    if (!written) out.resize(before);
    return written;
}

// Plain mode judges every byte alone; GBK mode copies a character's two bytes together.
bool appendValue(const Value& value, std::uint32_t flags, std::string& out) {
    if (flags & JSON_ANSI_TEXT) return appendValueWith<true>(value, out);
    return appendValueWith<false>(value, out);
}

std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

// ---- Paths ----

// Where the first '/' or '~' at or after from stands in text, or npos.
std::size_t findSlashOrTilde(std::string_view text, std::size_t from) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // The walk starts at from: a '~' before it would borrow into the bytes after it.
    const char* const found = firstMarkedByte(
        begin + from, begin + from, end, [](std::uint64_t word) { return byteMask(word, '/') | byteMask(word, '~'); },
        [](unsigned char byte) { return byte == '/' || byte == '~'; });
    return found == end ? std::string_view::npos : static_cast<std::size_t>(found - begin);
}

// Reads the segments of a path one by one: "a/b" gives "a" and "b", "" gives one empty segment,
// "a/" gives "a" and "". escaped tells whether the segment holds a '~'.
class SegmentReader {
public:
    explicit SegmentReader(std::string_view path) : rest_(path) {}
    bool next(std::string_view& segment, bool& escaped) {
        if (done_) return false;
        escaped = false;
        std::size_t slash = findSlashOrTilde(rest_, 0);
        while (slash != std::string_view::npos && rest_[slash] == '~') {
            escaped = true;
            slash = findSlashOrTilde(rest_, slash + 1);
        }
        if (slash == std::string_view::npos) {
            segment = rest_;
            done_ = true;
        } else {
            segment = rest_.substr(0, slash);
            rest_.remove_prefix(slash + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

// Undoes "~0" and "~1"; false for any other use of "~".
bool unescapeSegment(std::string_view segment, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '~') {
            out.push_back(segment[i]);
            continue;
        }
        if (i + 1 >= segment.size()) return false;
        const char next = segment[++i];
        if (next == '0') {
            out.push_back('~');
        } else if (next == '1') {
            out.push_back('/');
        } else {
            return false;
        }
    }
    return true;
}

// "0", or digits not starting with 0.
bool decimalIndex(std::string_view segment, std::uint64_t& index) {
    if (segment.empty() || segment.size() > 19) return false;
    if (segment[0] == '0' && segment.size() > 1) return false;
    std::uint64_t result = 0;
    for (const char c : segment) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
    }
    index = result;
    return true;
}

Value* findMember(Value& object, std::string_view key) {
    // By position: the engine's iterator comparisons are ambiguous to C++20 compilers.
    const SizeType count = object.MemberCount();
    for (SizeType i = 0; i < count; ++i) {
        auto& member = *(object.MemberBegin() + i);
        // Names of the same length mostly differ in their first byte: that is looked at before
        // the library compares the rest.
        if (member.name.GetStringLength() == key.size() &&
            (key.empty() || (member.name.GetString()[0] == key[0] &&
                             std::memcmp(member.name.GetString(), key.data(), key.size()) == 0))) {
            return &member.value;
        }
    }
    return nullptr;
}

// Follows a path for reading. Segments that cannot be followed give nullptr.
const Value* resolve(const Value* start, std::string_view path, bool emptyPathIsStart) {
    if (start == nullptr) return nullptr;
    if (path.empty() && emptyPathIsStart) return start;
    std::string unescaped;
    const Value* current = start;
    SegmentReader segments(path);
    std::string_view segment;
    bool escaped = false;
    while (segments.next(segment, escaped)) {
        if (escaped) {
            if (!unescapeSegment(segment, unescaped)) return nullptr;
            segment = unescaped;
        }
        if (current->IsObject()) {
            current = findMember(const_cast<Value&>(*current), segment);
        } else if (current->IsArray()) {
            std::uint64_t index = 0;
            if (!decimalIndex(segment, index) || index >= current->Size()) return nullptr;
            current = &(*current)[static_cast<SizeType>(index)];
        } else {
            return nullptr;
        }
        if (current == nullptr) return nullptr;
    }
    return current;
}

// A store path must have no empty segment and only "~0"/"~1" escapes.
bool validStorePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/' && path[i + 1] == '/') return false;
        if (path[i] == '~' && (i + 1 == path.size() || (path[i + 1] != '0' && path[i + 1] != '1'))) return false;
    }
    return true;
}

// ---- Numbers read from texts ----

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::int64_t leadingInteger(std::string_view text, std::int64_t lowest, std::int64_t highest) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate toward the sign so that the lowest value itself fits; saturate beyond.
    std::int64_t result = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            if (result < (lowest + digit) / 10) return lowest;
            result = result * 10 - digit;
        } else {
            if (result > (highest - digit) / 10) return highest;
            result = result * 10 + digit;
        }
    }
    return result;
}

template <typename Integer>
Integer truncatedReal(double value) {
    if (!(value == value)) return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double beyondHighest = -lowest;  // 2^31 or 2^63, exactly representable
    if (value <= lowest) return std::numeric_limits<Integer>::min();
    if (value >= beyondHighest) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

std::int64_t integerOf(const Value* value) {
    if (value == nullptr) return 0;
    if (value->IsInt64()) return value->GetInt64();
    if (value->IsUint64()) return static_cast<std::int64_t>(value->GetUint64());  // modulo 2^64
    if (value->IsDouble()) return truncatedReal<std::int64_t>(value->GetDouble());
    if (value->IsString()) {
        return leadingInteger(std::string_view(value->GetString(), value->GetStringLength()),
                              std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    }
    return 0;
}

std::int32_t integer32Of(const Value* value) {
    if (value == nullptr) return 0;
    if (value->IsInt64() || value->IsUint64()) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(integerOf(value)));  // modulo 2^32
    }
    if (value->IsDouble()) return truncatedReal<std::int32_t>(value->GetDouble());
    if (value->IsString()) {
        return static_cast<std::int32_t>(leadingInteger(std::string_view(value->GetString(), value->GetStringLength()),
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
    }
    return 0;
}

double realOf(const Value* value) {
    if (value == nullptr) return 0;
    if (value->IsNumber()) return value->GetDouble();
    if (value->IsString()) return leadingDecimalReal(std::string_view(value->GetString(), value->GetStringLength()));
    return 0;
}

JsonValueType typeOf(const Value* value) {
    if (value == nullptr) return JsonValueType::None;
    switch (value->GetType()) {
        case rapidjson::kNullType:
            return JsonValueType::Null;
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return JsonValueType::Boolean;
        case rapidjson::kObjectType:
            return JsonValueType::Object;
        case rapidjson::kArrayType:
            return JsonValueType::Array;
        case rapidjson::kStringType:
            return JsonValueType::String;
        case rapidjson::kNumberType:
            return JsonValueType::Number;
    }
    return JsonValueType::None;
}

// A non-empty string as it is, "真"/"假", an integer's decimal, a real's "%.13g", the compact JSON
// of an array or object, "" for anything else.
std::string textOfValue(const Value* value, std::uint32_t flags) {
    if (value == nullptr) return {};
    switch (value->GetType()) {
        case rapidjson::kStringType:
            return std::string(value->GetString(), value->GetStringLength());
        case rapidjson::kTrueType:
            return "\xD5\xE6";  // 真
        case rapidjson::kFalseType:
            return "\xBC\xD9";  // 假
        case rapidjson::kNumberType:
            if (value->IsDouble()) return formatReal13(value->GetDouble());
            return std::to_string(integerOf(value));
        case rapidjson::kArrayType:
        case rapidjson::kObjectType: {
            std::string text;
            if (!appendValue(*value, flags & JSON_ANSI_TEXT, text)) text.clear();
            return text;
        }
        case rapidjson::kNullType:
            return {};
    }
    return {};
}

}  // namespace

struct JsonDoc::Impl {
    Arena values;        // every value and string of the document
    Arena parseStack;    // the document's stack of values under construction
    Arena readerStack;   // the reader's stack of string bytes
    Arena scratchStack;  // stacks of copies and of stored JSON texts, rewound for each
    std::string heldText;  // a text read in place, which the document's strings point into
    Document document{rapidjson::kNullType, &values, 1024, &parseStack};
    bool hasRoot = false;
    std::uint32_t flags = 0;
    std::uint64_t generation = nextGeneration();
    // The generation a successful read in place left: while the document has it, nothing was
    // stored since, so every string lies in the held text, in document order, none overlapping.
    std::uint64_t readInPlaceGeneration = 0;

    // The text mode of flags (JSON_ANSI_TEXT or not), after the texts were changed to it.
    void takeTextMode(std::uint32_t textFlags) { flags = (flags & ~JSON_ANSI_TEXT) | (textFlags & JSON_ANSI_TEXT); }

    // Whether a string of the document lies in the text read in place.
    bool holdsInText(const Value& text) const {
        const char* const begin = heldText.data();
        return text.GetString() >= begin && text.GetString() < begin + heldText.size();
    }

    void reset() {
        // Drop the values before their memory is rewound.
        document.SetNull();
        hasRoot = false;
        flags = 0;
        generation = nextGeneration();
        values.reset();
        parseStack.reset();
        readerStack.reset();
        scratchStack.reset();
        std::string().swap(heldText);
    }

    // Parses text into a document that allocates from this instance's memory.
    // The reader stops at a zero byte as at the end; one before the end is content, and refused.
    bool parseInto(Document& target, const char* text, std::size_t length, std::uint32_t readFlags,
                   Arena& stringStack) {
        TextStream stream(text, length);
        return parseStream<parseFlags>(target, stream, length, readFlags, stringStack);
    }

    // The same for the text this instance holds, read in place: its strings stay in it.
    bool parseHeldText(std::uint32_t readFlags, JsonDoc::TextShrink shrink = nullptr,
                       JsonDoc::EscapeShrink shrinkEscape = nullptr) {
        InPlaceTextStream stream(heldText.data(), heldText.size());
        bool refused = false;
        if (shrink != nullptr && shrinkEscape != nullptr && !(readFlags & JSON_ANSI_TEXT)) {
            // The scan changes every text as it reads it and refuses what strict text may not
            // hold: the handler takes the texts as they come.
            stream.shrinkRun = shrink;
            stream.shrinkEscape = shrinkEscape;
            stream.refusedText = &refused;
            return parseStream<parseFlags | rapidjson::kParseInsituFlag>(document, stream, heldText.size(), readFlags,
                                                                         readerStack, nullptr, &refused);
        }
        return parseStream<parseFlags | rapidjson::kParseInsituFlag>(document, stream, heldText.size(), readFlags,
                                                                     readerStack, shrink);
    }

    template <unsigned flagsOfParse, typename Stream>
    bool parseStream(Document& target, Stream& stream, std::size_t length, std::uint32_t readFlags,
                     Arena& stringStack, JsonDoc::TextShrink shrink = nullptr, const bool* refusedByScan = nullptr) {
        // Strict text must be UTF-8 throughout. Checking it first also keeps the engine's UTF-8
        // decoder from reading past the end of a text that ends inside a sequence.
        if (!(readFlags & JSON_ANSI_TEXT) && !isValidUtf8(std::string_view(stream.src_, length))) {
            target.SetNull();
            return false;
        }
        constexpr bool inPlace = (flagsOfParse & rapidjson::kParseInsituFlag) != 0;
        bool parsed = false;
        auto generator = [&](Document& into) {
            // A scan that refuses texts itself also changes them: they are no longer UTF-8 to check.
            BuildingHandler handler(into, !(readFlags & JSON_ANSI_TEXT) && refusedByScan == nullptr, !inPlace,
                                    inPlace ? shrink : nullptr, refusedByScan);
            if (readFlags & JSON_ANSI_TEXT) {
                rapidjson::GenericReader<GbkEncoding, GbkEncoding, Arena> reader(&stringStack);
                parsed = !reader.Parse<flagsOfParse>(stream, handler).IsError();
            } else {
                rapidjson::GenericReader<rapidjson::UTF8<char>, GbkEncoding, Arena> reader(&stringStack);
                parsed = !reader.Parse<flagsOfParse>(stream, handler).IsError();
            }
            return parsed;
        };
        target.Populate(generator);
        return parsed && stream.Tell() == length;
    }

    // A deep copy of source made in this instance's memory; false when it is nested too deeply.
    bool copyInto(Value& target, const Value& source) {
        // The stack's memory is given back to nobody (the arena frees all at once), so each copy
        // rewinds the scratch stack instead of taking fresh memory.
        scratchStack.reset();
        Document copy(rapidjson::kNullType, &values, 1024, &scratchStack);
        bool copied = false;
        auto generator = [&](Document& into) {
            BuildingHandler handler(into);
            copied = source.Accept(handler);
            return copied;
        };
        copy.Populate(generator);
        if (copied) target = static_cast<Value&>(copy);  // moves the copied root
        return copied;
    }

    const Value* startValue(JsonValue start) const {
        if (!hasRoot) return nullptr;
        switch (start.kind_) {
            case JsonValue::Kind::Root:
                return &document;
            case JsonValue::Kind::Value:
                return start.generation_ == generation ? static_cast<const Value*>(start.value_) : nullptr;
            case JsonValue::Kind::None:
                return nullptr;
        }
        return nullptr;
    }

    JsonValue handleOf(const Value* value) const {
        if (value == nullptr) return JsonValue();
        return JsonValue(JsonValue::Kind::Value, value, generation);
    }

    // Walks a store path from start, creating what is missing; nullptr when nothing can be
    // stored (the path was checked beforehand).
    Value* walkForStore(Value* current, std::string_view path) {
        std::string unescaped;
        SegmentReader segments(path);
        std::string_view segment;
        bool escaped = false;
        while (segments.next(segment, escaped)) {
            if (escaped) {
                unescapeSegment(segment, unescaped);
                segment = unescaped;
            }
            if (current->IsObject()) {
                Value* member = findMember(*current, segment);
                current = member != nullptr ? member : addMember(*current, segment);
                continue;
            }
            std::uint64_t index = 0;
            if (current->IsArray() && segment == "-") {
                current->PushBack(Value(), values);
                current = &(*current)[current->Size() - 1];
            } else if (decimalIndex(segment, index)) {
                if (index >= maxCreatedIndex) return nullptr;
                if (!current->IsArray()) current->SetArray();
                while (current->Size() <= index) current->PushBack(Value(), values);
                current = &(*current)[static_cast<SizeType>(index)];
            } else {
                current->SetObject();
                current = addMember(*current, segment);
            }
        }
        return current;
    }

    Value* addMember(Value& object, std::string_view key) {
        Value name(key.data(), static_cast<SizeType>(key.size()), values);
        object.AddMember(name, Value(), values);
        return &(object.MemberEnd() - 1)->value;
    }

    // Stores content at path: checks the path, walks it, moves content into place.
    Value* store(std::string_view path, JsonValue start, Value& content) {
        Value* from = const_cast<Value*>(startValue(start));
        if (from == nullptr || !validStorePath(path)) return nullptr;
        generation = nextGeneration();
        Value* target = walkForStore(from, path);
        if (target != nullptr) *target = content;  // moves
        return target;
    }
};

// ---- Life cycle ----

JsonDoc::JsonDoc() : impl_(std::make_unique<Impl>()) {}
JsonDoc::~JsonDoc() = default;
JsonDoc::JsonDoc(JsonDoc&& other) noexcept : impl_(std::exchange(other.impl_, std::make_unique<Impl>())) {}
JsonDoc& JsonDoc::operator=(JsonDoc&& other) noexcept {
    std::swap(impl_, other.impl_);
    other.clear();
    return *this;
}

bool JsonDoc::parse(const std::string& text, std::uint32_t flags) {
    return parseText(text.c_str(), text.size(), flags);
}

bool JsonDoc::parse(const char* zeroTerminatedText, std::uint32_t flags) {
    if (zeroTerminatedText == nullptr) {
        clear();
        impl_->flags = flags;
        return false;
    }
    return parseText(zeroTerminatedText, std::strlen(zeroTerminatedText), flags);
}

bool JsonDoc::parseText(const char* text, std::size_t length, std::uint32_t flags) {
    Impl& impl = *impl_;
    impl.reset();
    impl.flags = flags;
    try {
        impl.hasRoot = impl.parseInto(impl.document, text, length, flags, impl.readerStack);
    } catch (const std::bad_alloc&) {
        impl.reset();
        impl.flags = flags;
    }
    if (!impl.hasRoot) impl.document.SetNull();
    return impl.hasRoot;
}

bool JsonDoc::parseInPlace(std::string&& text, std::uint32_t flags) {
    return parseInPlaceShrinking(std::move(text), flags, nullptr, flags);
}

bool JsonDoc::parseInPlaceShrinking(std::string&& text, std::uint32_t readFlags, TextShrink shrink,
                                    std::uint32_t textFlags, EscapeShrink shrinkEscape) {
    Impl& impl = *impl_;
    impl.reset();
    impl.flags = readFlags;
    impl.heldText = std::move(text);
    try {
        impl.hasRoot = impl.parseHeldText(readFlags, shrink, shrinkEscape);
        if (impl.hasRoot) impl.readInPlaceGeneration = impl.generation;
    } catch (const std::bad_alloc&) {
        impl.reset();
        impl.flags = readFlags;
    }
    if (!impl.hasRoot) {
        impl.document.SetNull();
        std::string().swap(impl.heldText);
        return false;
    }
    if (shrink != nullptr) impl.takeTextMode(textFlags);
    return true;
}

void JsonDoc::clear() { impl_->reset(); }

bool JsonDoc::isEmpty() const { return !impl_->hasRoot; }

std::uint32_t JsonDoc::flags() const { return impl_->flags; }

void JsonDoc::releaseMemory() {
    impl_->reset();
    impl_->values.release();
    impl_->parseStack.release();
    impl_->readerStack.release();
}

namespace {

// Calls visit(text) for every key and string of value, in document order.
template <class Visit>
void forEachString(Value& value, const Visit& visit) {
    // By index: the engine's iterators compare ambiguously under C++20 in some compilers.
    if (value.IsString()) {
        visit(value);
    } else if (value.IsArray()) {
        for (SizeType i = 0; i < value.Size(); ++i) forEachString(value[i], visit);
    } else if (value.IsObject()) {
        const SizeType count = value.MemberCount();
        for (SizeType i = 0; i < count; ++i) {
            auto& member = *(value.MemberBegin() + i);
            visit(member.name);
            forEachString(member.value, visit);
        }
    }
}

}  // namespace

void JsonDoc::releaseUnusedText(std::size_t smallestText) {
    Impl& impl = *impl_;
    if (impl.heldText.size() < smallestText || impl.heldText.empty()) return;
    char* const begin = impl.heldText.data();
    // A text read in place holds its strings in document order, none overlapping another. After
    // stores that order is checked first (untouched since the read, it holds): moving each string
    // down over the bytes before it then never overwrites one not yet moved.
    if (impl.generation != impl.readInPlaceGeneration) {
        bool ordered = true;
        const char* lastEnd = begin;
        forEachString(impl.document, [&](Value& text) {
            if (!impl.holdsInText(text)) return;
            if (text.GetString() < lastEnd) ordered = false;
            lastEnd = text.GetString() + text.GetStringLength();
        });
        if (!ordered) return;
    }
    // Moved without their zero bytes: every reader of a string here goes by its length.
    char* write = begin;
    bool anyMoved = false;
    forEachString(impl.document, [&](Value& text) {
        if (!impl.holdsInText(text)) return;
        anyMoved = true;
        const SizeType length = text.GetStringLength();
        std::memmove(write, text.GetString(), length);
        text.SetString(rapidjson::StringRef(write, length));
        write += length;
    });
    // No string in the text: none of it is needed any more.
    if (!anyMoved) {
        std::string().swap(impl.heldText);
        return;
    }
#if defined(__linux__)
    // The pages after the strings are dropped; the text's owner only frees them later. A margin
    // before the end keeps clear of anything the allocator keeps next to the block.
    const char* const end = begin + impl.heldText.size();
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(write) + page - 1) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(end) - 64) / page * page;
    if (page > 0 && to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#endif
}

// ---- Reading ----

JsonValue JsonDoc::valueAt(std::string_view path, JsonValue start) const {
    return impl_->handleOf(resolve(impl_->startValue(start), path, true));
}

JsonValueType JsonDoc::typeAt(std::string_view path, JsonValue start) const {
    return typeOf(resolve(impl_->startValue(start), path, true));
}

JsonNumberKind JsonDoc::numberKindAt(std::string_view path, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr || !value->IsNumber()) return JsonNumberKind::NotNumber;
    return value->IsDouble() ? JsonNumberKind::Real : JsonNumberKind::Integer;
}

std::uint32_t JsonDoc::sizeAt(std::string_view path, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr) return 0;
    if (value->IsArray()) return value->Size();
    if (value->IsObject()) return value->MemberCount();
    return 0;
}

std::string JsonDoc::memberNameAt(std::string_view path, std::uint32_t index, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr || !value->IsObject() || index >= value->MemberCount()) return {};
    const Value& name = (value->MemberBegin() + index)->name;
    return std::string(name.GetString(), name.GetStringLength());
}

JsonValue JsonDoc::memberValueAt(std::string_view path, std::uint32_t index, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr || !value->IsObject() || index >= value->MemberCount()) return {};
    return impl_->handleOf(&(value->MemberBegin() + index)->value);
}

JsonValue JsonDoc::elementOf(JsonValue array, std::uint32_t index) const {
    const Value* value = impl_->startValue(array);
    if (value == nullptr || !value->IsArray() || index >= value->Size()) return {};
    return impl_->handleOf(&(*value)[static_cast<SizeType>(index)]);
}

std::string JsonDoc::textAt(std::string_view path, JsonValue start) const {
    return textOfValue(resolve(impl_->startValue(start), path, false), impl_->flags);
}

std::string_view JsonDoc::textViewAt(std::string_view path, std::string& scratch, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, false);
    if (value != nullptr && value->IsString()) return std::string_view(value->GetString(), value->GetStringLength());
    scratch = textOfValue(value, impl_->flags);
    return scratch;
}

std::string JsonDoc::textOf(JsonValue value) const { return textOfValue(impl_->startValue(value), impl_->flags); }

bool JsonDoc::forEachMember(std::string_view path, const MemberVisitor& visit, JsonValue start) const {
    const Value* object = resolve(impl_->startValue(start), path, true);
    if (object == nullptr || !object->IsObject()) return false;
    const SizeType count = object->MemberCount();
    for (SizeType i = 0; i < count; ++i) {
        const auto& member = *(object->MemberBegin() + i);
        if (!visit(std::string_view(member.name.GetString(), member.name.GetStringLength()),
                   impl_->handleOf(&member.value))) {
            break;
        }
    }
    return true;
}

std::int32_t JsonDoc::intAt(std::string_view path, JsonValue start) const {
    return integer32Of(resolve(impl_->startValue(start), path, false));
}

std::int64_t JsonDoc::int64At(std::string_view path, JsonValue start) const {
    return integerOf(resolve(impl_->startValue(start), path, false));
}

double JsonDoc::realAt(std::string_view path, JsonValue start) const {
    return realOf(resolve(impl_->startValue(start), path, false));
}

bool JsonDoc::boolAt(std::string_view path, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, false);
    return value != nullptr && value->IsTrue();
}

std::optional<std::string> JsonDoc::jsonAt(std::string_view path, std::uint32_t flags, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, false);
    if (value == nullptr) return std::nullopt;
    std::string text;
    try {
        if (!appendValue(*value, flags | (impl_->flags & JSON_ANSI_TEXT), text)) return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return text;
}

bool JsonDoc::extractAt(std::string_view path, JsonDoc& target, JsonValue start) const {
    return extractInto(resolve(impl_->startValue(start), path, false), target);
}

bool JsonDoc::extractValue(JsonValue value, JsonDoc& target) const {
    return extractInto(impl_->startValue(value), target);
}

bool JsonDoc::extractInto(const void* found, JsonDoc& target) const {
    const Value* value = static_cast<const Value*>(found);
    if (&target == this) {
        // The copy must be made before this document is replaced: go through text.
        std::string text;
        const std::uint32_t flags = impl_->flags;
        try {
            if (value == nullptr || !appendValue(*value, flags, text)) text.clear();
        } catch (const std::bad_alloc&) {
            text.clear();
        }
        return target.parse(text, flags);
    }
    Impl& into = *target.impl_;
    into.reset();
    into.flags = impl_->flags;
    if (value == nullptr) return false;
    try {
        into.hasRoot = into.copyInto(into.document, *value);
    } catch (const std::bad_alloc&) {
        into.reset();
        into.flags = impl_->flags;
    }
    return into.hasRoot;
}

// ---- Building ----

bool JsonDoc::setTextAt(std::string_view path, std::string_view text, JsonValue start) {
    try {
        Value content(text.data(), static_cast<SizeType>(text.size()), impl_->values);
        return impl_->store(path, start, content) != nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool JsonDoc::setInt64At(std::string_view path, std::int64_t value, JsonValue start) {
    try {
        Value content(value);
        return impl_->store(path, start, content) != nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool JsonDoc::setRealAt(std::string_view path, double value, JsonValue start) {
    try {
        Value content(value);
        return impl_->store(path, start, content) != nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

JsonValue JsonDoc::setNewArrayAt(std::string_view path, JsonValue start) {
    try {
        Value content(rapidjson::kArrayType);
        return impl_->handleOf(impl_->store(path, start, content));
    } catch (const std::bad_alloc&) {
        return JsonValue();
    }
}

JsonValue JsonDoc::setJsonAt(std::string_view path, const std::string& text, std::uint32_t readFlags, JsonValue start) {
    if (impl_->startValue(start) == nullptr || !validStorePath(path)) return JsonValue();
    try {
        impl_->scratchStack.reset();
        Document parsed(rapidjson::kNullType, &impl_->values, 1024, &impl_->scratchStack);
        Value content;
        if (impl_->parseInto(parsed, text.c_str(), text.size(), readFlags, impl_->scratchStack)) {
            content = static_cast<Value&>(parsed);
        }
        return impl_->handleOf(impl_->store(path, start, content));
    } catch (const std::bad_alloc&) {
        return JsonValue();
    }
}

JsonValue JsonDoc::setDocAt(std::string_view path, const JsonDoc& other, JsonValue start) {
    if (impl_->startValue(start) == nullptr || !validStorePath(path)) return JsonValue();
    try {
        // Copy first: other may be this document, and the store may move its values.
        Value content;
        if (other.impl_->hasRoot && !impl_->copyInto(content, other.impl_->document)) content.SetNull();
        return impl_->handleOf(impl_->store(path, start, content));
    } catch (const std::bad_alloc&) {
        return JsonValue();
    }
}

JsonValue JsonDoc::setCopyAt(std::string_view path, const JsonDoc& other, std::string_view otherPath,
                             JsonValue otherStart) {
    if (impl_->startValue(JsonValue::root()) == nullptr || !validStorePath(path)) return JsonValue();
    try {
        Value content;
        const Value* source = resolve(other.impl_->startValue(otherStart), otherPath, false);
        if (source != nullptr && !impl_->copyInto(content, *source)) content.SetNull();
        return impl_->handleOf(impl_->store(path, JsonValue::root(), content));
    } catch (const std::bad_alloc&) {
        return JsonValue();
    }
}

bool JsonDoc::shrinkTexts(TextShrink shrink, std::uint32_t flags) {
    Impl& impl = *impl_;
    if (!impl.hasRoot) return false;
    std::string copy;
    try {
        forEachString(impl.document, [&](Value& text) {
            const SizeType length = text.GetStringLength();
            if (impl.holdsInText(text)) {
                // The text read in place is this instance's own, so its strings may be written.
                char* const at = const_cast<char*>(text.GetString());
                text.SetString(rapidjson::StringRef(at, static_cast<SizeType>(shrink(at, length))));
            } else {
                copy.assign(text.GetString(), length);
                text.SetString(copy.data(), static_cast<SizeType>(shrink(copy.data(), length)), impl.values);
            }
        });
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    impl.takeTextMode(flags);
    return true;
}

bool JsonDoc::appendDocAt(const JsonDoc& other, std::string_view path) {
    try {
        Value* target = const_cast<Value*>(resolve(impl_->startValue(JsonValue::root()), path, true));
        if (target == nullptr) {
            Value emptyArray(rapidjson::kArrayType);
            target = impl_->store(path, JsonValue::root(), emptyArray);
            if (target == nullptr) return false;
        }
        if (!other.impl_->hasRoot || !target->IsArray()) return false;
        Value element;
        if (!impl_->copyInto(element, other.impl_->document)) return false;
        // The copy cannot have moved target: copies only allocate, they never touch existing values.
        impl_->generation = nextGeneration();
        target->PushBack(element, impl_->values);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// ---- Writing ----

std::optional<std::string> JsonDoc::toJson(std::uint32_t flags) const {
    std::string text;
    if (!writeJson(text, flags)) return std::nullopt;
    return text;
}

bool JsonDoc::writeJson(std::string& out, std::uint32_t flags) const {
    out.clear();
    return appendJson(out, flags);
}

bool JsonDoc::appendJson(std::string& out, std::uint32_t flags) const {
    if (!impl_->hasRoot) return false;
    try {
        return appendValue(impl_->document, flags | (impl_->flags & JSON_ANSI_TEXT), out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

struct JsonTextWriter::Impl {
    explicit Impl(std::string& out, bool gbkText) : sink(out) {
        if (gbkText) {
            gbk.emplace(sink);
        } else {
            plain.emplace(sink);
        }
    }
    // Calls step with whichever writer the flags chose.
    template <class Step>
    void with(const Step& step) {
        if (gbk) {
            step(*gbk);
        } else {
            step(*plain);
        }
    }

    StringSink sink;
    std::optional<RecordWriter<true>> gbk;
    std::optional<RecordWriter<false>> plain;
};

JsonTextWriter::JsonTextWriter(std::string& out, std::uint32_t flags)
    : impl_(std::make_unique<Impl>(out, (flags & JSON_ANSI_TEXT) != 0)) {}

// The writers go before the sink, which then hands its last bytes over.
JsonTextWriter::~JsonTextWriter() = default;

void JsonTextWriter::startObject() {
    impl_->with([](auto& writer) { writer.StartObject(); });
}
void JsonTextWriter::endObject() {
    impl_->with([](auto& writer) { writer.EndObject(); });
}
void JsonTextWriter::startArray() {
    impl_->with([](auto& writer) { writer.StartArray(); });
}
void JsonTextWriter::endArray() {
    impl_->with([](auto& writer) { writer.EndArray(); });
}
void JsonTextWriter::key(std::string_view name) {
    impl_->with([&](auto& writer) { writer.Key(name.data(), static_cast<SizeType>(name.size())); });
}
void JsonTextWriter::text(std::string_view value) {
    impl_->with([&](auto& writer) { writer.String(value.data(), static_cast<SizeType>(value.size())); });
}
// Numbers go through a value, as a stored one would: the same kind, so the same digits.
void JsonTextWriter::integer(std::int64_t value) {
    impl_->with([&](auto& writer) { Value(value).Accept(writer); });
}
namespace {
// Prices come as whole hundredths (fen as yuan). A nonzero real that is count / 100 for a count
// below 10^6 in size is written from the count's digits: "12.5", "0.05", "-3.0", the engine's
// shortest form of the same real (a test holds the two together over that whole range). 0 for any
// other real, which the engine writes.
std::size_t hundredthsText(double value, char* out) {
    if (!(value > -1e4 && value < 1e4) || value == 0) return 0;
    const double scaled = value * 100.0;
    const auto count = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (static_cast<double>(count) / 100.0 != value) return 0;
    char* p = out;
    if (count < 0) *p++ = '-';
    const auto magnitude = static_cast<std::uint32_t>(count < 0 ? -count : count);
    p = std::to_chars(p, p + 8, magnitude / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + magnitude % 100 / 10);
    if (magnitude % 10 != 0) *p++ = static_cast<char>('0' + magnitude % 10);
    return static_cast<std::size_t>(p - out);
}
}  // namespace

void JsonTextWriter::real(double value) {
    char digits[16];
    if (const std::size_t length = hundredthsText(value, digits); length != 0) {
        impl_->with([&](auto& writer) { writer.Raw(digits, length, rapidjson::kNumberType); });
        return;
    }
    impl_->with([&](auto& writer) { Value(value).Accept(writer); });
}
void JsonTextWriter::null() {
    impl_->with([](auto& writer) { writer.Null(); });
}
void JsonTextWriter::objectText(std::string_view json) {
    impl_->with([&](auto& writer) { writer.Raw(json.data(), json.size(), rapidjson::kObjectType); });
}
namespace {
// Forwards a value's events to a writer, its names and strings changed on the way.
template <class Writer>
class ChangingHandler {
public:
    ChangingHandler(Writer& writer, JsonTextWriter::TextChange change) : writer_(writer), change_(change) {}
    bool Null() { return writer_.Null(); }
    bool Bool(bool value) { return writer_.Bool(value); }
    bool Int(int value) { return writer_.Int(value); }
    bool Uint(unsigned value) { return writer_.Uint(value); }
    bool Int64(std::int64_t value) { return writer_.Int64(value); }
    bool Uint64(std::uint64_t value) { return writer_.Uint64(value); }
    bool Double(double value) { return writer_.Double(value); }
    bool String(const char* text, SizeType length, bool) {
        const std::string_view changed = change_(std::string_view(text, length), scratch_);
        return writer_.String(changed.data(), static_cast<SizeType>(changed.size()));
    }
    bool Key(const char* text, SizeType length, bool) {
        const std::string_view changed = change_(std::string_view(text, length), scratch_);
        return writer_.Key(changed.data(), static_cast<SizeType>(changed.size()));
    }
    bool StartObject() { return writer_.StartObject(); }
    bool EndObject(SizeType count) { return writer_.EndObject(count); }
    bool StartArray() { return writer_.StartArray(); }
    bool EndArray(SizeType count) { return writer_.EndArray(count); }

private:
    Writer& writer_;
    JsonTextWriter::TextChange change_;
    std::string scratch_;
};
}  // namespace

void JsonTextWriter::copyChanged(const JsonDoc& doc, JsonValue value, TextChange change) {
    const Value* found = doc.impl_->startValue(value);
    impl_->with([&](auto& writer) {
        if (found == nullptr) {
            writer.Null();
        } else {
            ChangingHandler handler(writer, change);
            found->Accept(handler);
        }
    });
}

void JsonTextWriter::copyOf(const JsonDoc& doc, JsonValue value) {
    const Value* found = doc.impl_->startValue(value);
    impl_->with([&](auto& writer) {
        if (found == nullptr) {
            writer.Null();
        } else {
            found->Accept(writer);
        }
    });
}

}  // namespace goods
