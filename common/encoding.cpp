#include "common/encoding.h"

#include "common/byte_scans.h"
#include "common/encoding_conversion.h"
#include "common/gbk.h"
#include "common/utf8_bytes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace goods {
namespace {

using encoding_detail::Direction;
using encoding_detail::convert;
using encoding_detail::pairIndex;
using encoding_detail::kPairCount;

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

// The length of the well-formed UTF-8 sequence at `at` (ASCII: 1), or 0 when it is not one
// (overlong forms, surrogates, values above U+10FFFF, a sequence cut short).
std::size_t validUtf8SequenceLength(const unsigned char* at, std::size_t left) {
    const unsigned char lead = at[0];
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned lowest = 0, highest = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, lowest = lead == 0xE0 ? 0xA0 : 0x80, highest = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, lowest = lead == 0xF0 ? 0x90 : 0x80, highest = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (length > left || at[1] < lowest || at[1] > highest) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(at[k])) return 0;
    }
    return length;
}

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
        while (size - i >= 8 && eightAscii(data + i)) i += 8;
        if (i == size) break;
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

namespace {

// Output written through a pointer: a std::string's append checks its capacity per byte, which
// shows in these loops. The caller makes room before each character.
class OutputBuffer {
public:
    explicit OutputBuffer(std::size_t capacity) : text_(capacity, '\0') {}
    void makeRoom(std::size_t bytes) {
        if (text_.size() - written_ < bytes) text_.resize(2 * text_.size() + bytes);
    }
    void put(unsigned char byte) { text_[written_++] = static_cast<char>(byte); }
    void putEight(const unsigned char* bytes) {
        std::memcpy(text_.data() + written_, bytes, 8);
        written_ += 8;
    }
    std::string finish() && {
        text_.resize(written_);
        return std::move(text_);
    }

private:
    std::string text_;
    std::size_t written_ = 0;
};

// A GBK character from the tables (0 = missing: "?") into either output.
// Inlined, so that an output held by its caller stays in registers: a call would let every byte
// stored through a char pointer be taken as a change of the output's own position.
template <class Output>
[[gnu::always_inline]] inline void putGbk(Output& out, std::uint16_t gbk) {
    if (gbk == 0) {
        out.put('?');
    } else if (gbk < 0x100) {
        out.put(static_cast<unsigned char>(gbk));
    } else {
        out.put(static_cast<unsigned char>(gbk >> 8));
        out.put(static_cast<unsigned char>(gbk & 0xFF));
    }
}

// A code point as UTF-8 for AppendingOutput::putPacked: the bytes in memory order in the low three
// bytes, their count in the top byte; "?" for 0 (missing).
std::uint32_t packedUtf8(unsigned codePoint) {
    if (codePoint == 0) return 1u << 24 | '?';
    char bytes[4];
    const std::size_t length = putUtf8(codePoint, bytes);
    std::uint32_t packed = 0;
    std::memcpy(&packed, bytes, length);
    return static_cast<std::uint32_t>(length) << 24 | packed;
}

// Both directions of GBK, filled in as characters are met: asking the system for all of them up
// front costs more than converting a few small files. Entries are atomic, so threads share the
// tables; two threads meeting a new character at once both ask and store the same answer.
// Relaxed loads compile to plain loads.
class GbkTables {
public:
    GbkTables() {
        for (auto& entry : gbkOfCodePoint_) entry.store(kUnknownGbk, std::memory_order_relaxed);
    }

    // 0 = missing, below 0x100 one byte, else lead << 8 | trail.
    std::uint16_t gbkOf(unsigned codePoint) {
        const std::uint16_t gbk = gbkOfCodePoint_[codePoint].load(std::memory_order_relaxed);
        return gbk != kUnknownGbk ? gbk : askBlockOf(codePoint);
    }
    std::uint32_t utf8OfPair(unsigned char lead, unsigned char trail) {
        const std::uint32_t packed = utf8OfPair_[pairIndex(lead, trail)].load(std::memory_order_relaxed);
        return packed != kUnknownUtf8 ? packed : askRowOf(lead, trail);
    }
    std::uint32_t utf8OfHighByte(unsigned char byte) {
        std::atomic<std::uint32_t>& entry = utf8OfHighByte_[byte - 0x80];
        std::uint32_t packed = entry.load(std::memory_order_relaxed);
        if (packed == kUnknownUtf8) {
            const char single = static_cast<char>(byte);
            packed = packedUtf8(encoding_detail::systemCodePointOf(std::string_view(&single, 1)));
            entry.store(packed, std::memory_order_relaxed);
        }
        return packed;
    }

private:
    // Out of line: the rare question to the system keeps its block off the stack of every lookup.
    // Its whole block is asked at once: text that holds one character of a block mostly holds
    // more of it, and asking the system costs far more per call than per character.
    [[gnu::noinline]] std::uint16_t askBlockOf(unsigned codePoint) {
        std::array<std::uint16_t, kBlockSize> block;
        const unsigned first = codePoint & ~(kBlockSize - 1);
        encoding_detail::systemGbkOfBlock(first, kBlockSize, block.data());
        for (unsigned i = 0; i < kBlockSize; ++i) {
            gbkOfCodePoint_[first + i].store(block[i], std::memory_order_relaxed);
        }
        return block[codePoint - first];
    }

    // The pairs of a lead byte likewise, a row at a time.
    [[gnu::noinline]] std::uint32_t askRowOf(unsigned char lead, unsigned char trail) {
        std::array<std::uint16_t, kTrailCount> row;
        encoding_detail::systemCodePointsOfLead(lead, row.data());
        for (unsigned other = kFirstTrailByte; other <= 0xFE; ++other) {
            if (!gbk::isTrailByte(static_cast<unsigned char>(other))) continue;
            utf8OfPair_[pairIndex(lead, other)].store(packedUtf8(row[other - kFirstTrailByte]),
                                                      std::memory_order_relaxed);
        }
        return packedUtf8(row[trail - kFirstTrailByte]);
    }

    // No GBK character starts with 0xFF, and no packed UTF-8 is empty.
    static constexpr std::uint16_t kUnknownGbk = 0xFFFF;
    static constexpr unsigned kBlockSize = 128;
    static constexpr std::uint32_t kUnknownUtf8 = 0;

    std::array<std::atomic<std::uint16_t>, 0x10000> gbkOfCodePoint_;
    std::array<std::atomic<std::uint32_t>, kPairCount> utf8OfPair_{};
    std::array<std::atomic<std::uint32_t>, 0x80> utf8OfHighByte_{};
};

GbkTables& gbkTables() {
    static GbkTables tables;  // thread-safe initialisation
    return tables;
}

// The code point of a well-formed two- or three-byte UTF-8 sequence of exactly `length` bytes at
// `in`, or nullopt. Longer sequences lie beyond the plane GBK covers, so they need no decoding.
std::optional<unsigned> bmpCodePoint(const unsigned char* in, std::size_t length) {
    const unsigned lead = in[0];
    if (length == 2 && lead >= 0xC2 && lead <= 0xDF) return (lead & 0x1F) << 6 | (in[1] & 0x3F);
    if (length == 3 && (lead & 0xF0) == 0xE0) {
        // No overlong forms, no surrogates.
        if ((lead == 0xE0 && in[1] < 0xA0) || (lead == 0xED && in[1] > 0x9F)) return std::nullopt;
        return (lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F);
    }
    return std::nullopt;
}

// GBK written over the UTF-8 it comes from, left to right: no sequence gives more bytes than it
// has, so the writing never overtakes the reading.
class InPlaceOutput {
public:
    explicit InPlaceOutput(char* text) : text_(text) {}
    void put(unsigned char byte) { text_[written_++] = static_cast<char>(byte); }
    void putEight(const unsigned char* bytes) {
        std::memmove(text_ + written_, bytes, 8);
        written_ += 8;
    }
    std::size_t written() const { return written_; }

private:
    char* text_;
    std::size_t written_ = 0;
};

// UTF-8 to GBK into out (an OutputBuffer of the input's size, or the input itself); with valid
// given, false (and out unfinished) at the first sequence that is not well-formed.
template <class Output>
bool utf8ToGbkInto(std::string_view input, GbkTables& tables, bool* valid, Output& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    for (std::size_t i = 0; i < size;) {
        if (size - i >= 8 && eightAscii(bytes + i)) {
            out.putEight(bytes + i);
            i += 8;
            continue;
        }
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            out.put(static_cast<unsigned char>(lead));
            ++i;
            continue;
        }
        // Chinese text is almost all three-byte sequences: decode those straight away.
        if ((lead & 0xF0) == 0xE0 && size - i >= 3) {
            const unsigned second = bytes[i + 1];
            const unsigned third = bytes[i + 2];
            if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && (lead != 0xE0 || second >= 0xA0) &&
                (lead != 0xED || second <= 0x9F)) {
                putGbk(out, tables.gbkOf((lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F)));
                i += 3;
                continue;
            }
        }
        if (valid != nullptr && validUtf8SequenceLength(bytes + i, size - i) == 0) {
            *valid = false;
            return false;
        }
        const std::size_t length = utf8CharLength(bytes + i, size - i);
        const std::optional<unsigned> codePoint = bmpCodePoint(bytes + i, length);
        putGbk(out, codePoint ? tables.gbkOf(*codePoint) : 0);
        i += length;
    }
    return true;
}

std::string utf8ToGbk(std::string_view input, GbkTables& tables, bool* valid) {
    // Every sequence shrinks or keeps its length, so the output never outgrows the input.
    OutputBuffer out(input.size());
    if (!utf8ToGbkInto(input, tables, valid, out)) return {};
    return std::move(out).finish();
}

// Output appended to a string through a small buffer of its own: the string's memory is reused
// and never zero-filled ahead, and the bytes land in it in large pieces.
class AppendingOutput {
public:
    explicit AppendingOutput(std::string& text) : text_(text) {}
    AppendingOutput(const AppendingOutput&) = delete;
    AppendingOutput& operator=(const AppendingOutput&) = delete;
    ~AppendingOutput() { flush(); }

    void makeRoom(std::size_t bytes) {
        if (sizeof buffer_ - written_ < bytes) flush();
    }
    // A run too long for the room left goes to the string straight after what came before it.
    void putRun(const unsigned char* bytes, std::size_t count) {
        if (sizeof buffer_ - written_ < count) {
            flush();
            if (sizeof buffer_ < count) {
                text_.append(reinterpret_cast<const char*>(bytes), count);
                return;
            }
        }
        std::memcpy(buffer_ + written_, bytes, count);
        written_ += count;
    }
    // Up to three bytes packed by packedUtf8; room for four.
    void putPacked(std::uint32_t packed) {
        const std::uint32_t bytes = packed & 0xFFFFFF;
        std::memcpy(buffer_ + written_, &bytes, 4);
        written_ += packed >> 24;
    }
    void flush() {
        text_.append(buffer_, written_);
        written_ = 0;
    }

private:
    std::string& text_;
    std::size_t written_ = 0;
    char buffer_[4096];
};

// Room a GBK text may need as UTF-8: three bytes for two, and a lone high byte takes three.
constexpr std::size_t utf8Bound(std::size_t gbkBytes) { return gbkBytes + gbkBytes / 2 + 16; }

// GBK to UTF-8 appended to out (which the caller has cleared and given room).
void gbkToUtf8Into(std::string_view input, GbkTables& tables, AppendingOutput& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    for (std::size_t i = 0; i < size;) {
        if (bytes[i] < 0x80) {
            // ASCII stays as it is: a whole run is found eight bytes at a time and copied at once.
            std::size_t end = i + 1;
            while (size - end >= 8 && eightAscii(bytes + end)) end += 8;
            while (end < size && bytes[end] < 0x80) ++end;
            out.putRun(bytes + i, end - i);
            i = end;
            continue;
        }
        out.makeRoom(4);
        const std::size_t length = gbkCharLength(bytes + i, size - i);
        out.putPacked(length == 2 ? tables.utf8OfPair(bytes[i], bytes[i + 1])
                                  : tables.utf8OfHighByte(bytes[i]));
        i += length;
    }
}

// GBK to UTF-8 into text, reusing its memory: given room up front, it is never zero-filled ahead.
void gbkToUtf8(std::string_view input, GbkTables& tables, std::string& text) {
    text.clear();
    text.reserve(utf8Bound(input.size()));
    AppendingOutput out(text);
    gbkToUtf8Into(input, tables, out);
}

std::string gbkToUtf8(std::string_view input, GbkTables& tables) {
    std::string text;
    gbkToUtf8(input, tables, text);
    return text;
}

std::string utf16ToGbk(std::string_view input, bool bigEndian, GbkTables& tables) {
    OutputBuffer out(input.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    for (std::size_t i = 0; i < size;) {
        std::size_t length = utf16CharLength(bytes + i, size - i, bigEndian);
        const unsigned unit = length < 2   ? 0xD800u  // an odd byte at the end: broken
                              : bigEndian ? static_cast<unsigned>(bytes[i] << 8 | bytes[i + 1])
                                          : static_cast<unsigned>(bytes[i + 1] << 8 | bytes[i]);
        // A high surrogate whose pair the input cuts short takes the rest with it, as one "?".
        if (length == 2 && unit >= 0xD800 && unit <= 0xDBFF && size - i < 4) length = size - i;
        // A surrogate pair stands for a character beyond the plane GBK covers; a lone surrogate
        // is broken. Either becomes one "?".
        if (length != 2 || (unit >= 0xD800 && unit <= 0xDFFF)) {
            out.put('?');
        } else {
            putGbk(out, tables.gbkOf(unit));
        }
        i += length;
    }
    return std::move(out).finish();
}

}  // namespace

std::string utf8OfCodePoint(unsigned codePoint) {
    char bytes[4];
    return std::string(bytes, putUtf8(codePoint, bytes));
}

std::string convert(Direction direction, std::string_view input) {
    if (input.empty()) return {};
    GbkTables& tables = gbkTables();
    switch (direction) {
        case Direction::Utf8ToLocal:
            return utf8ToGbk(input, tables, nullptr);
        case Direction::LocalToUtf8:
            return gbkToUtf8(input, tables);
        case Direction::Utf16LeToLocal:
            return utf16ToGbk(input, false, tables);
        case Direction::Utf16BeToLocal:
            return utf16ToGbk(input, true, tables);
    }
    return {};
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
        if (size - i >= 8 && eightAscii(data + i)) {
            i += 8;
            continue;
        }
        const std::size_t length = validUtf8SequenceLength(data + i, size - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::optional<std::string> validUtf8ToLocal(std::string_view utf8) {
    // A zero byte ends the converted text but not the check: the rare text with one takes the
    // check and the conversion apart.
    if (utf8.find('\0') != std::string_view::npos) {
        if (!isValidUtf8(utf8)) return std::nullopt;
        return utf8ToLocal(utf8);
    }
    if (utf8.empty()) return std::string();
    bool valid = true;
    std::string converted = encoding_detail::utf8ToGbk(utf8, encoding_detail::gbkTables(), &valid);
    if (!valid) return std::nullopt;
    return converted;
}

std::string utf8ToLocal(std::string_view utf8) { return convert(Direction::Utf8ToLocal, untilZero(utf8)); }

std::string localToUtf8(std::string_view local) { return convert(Direction::LocalToUtf8, untilZero(local)); }

void localToUtf8Into(std::string_view local, std::string& out) {
    encoding_detail::gbkToUtf8(untilZero(local), encoding_detail::gbkTables(), out);
}

std::string utf8TextToLocal(std::string_view utf8) { return convert(Direction::Utf8ToLocal, utf8); }

std::size_t utf8TextToLocalInPlace(char* text, std::size_t length) {
    // ASCII stays as it stands: the conversion starts at the first byte above it, if any.
    const std::size_t ascii = asciiPrefixLength(std::string_view(text, length));
    if (ascii == length) return length;
    encoding_detail::InPlaceOutput out(text + ascii);
    encoding_detail::utf8ToGbkInto(std::string_view(text + ascii, length - ascii), encoding_detail::gbkTables(), nullptr,
                                   out);
    return ascii + out.written();
}

std::size_t codePointToLocal(unsigned codePoint, char* out) {
    // Called for every escaped character of a text: the tables are looked for once.
    static encoding_detail::GbkTables& tables = encoding_detail::gbkTables();
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    const bool inTable = codePoint < 0x10000 && (codePoint < 0xD800 || codePoint > 0xDFFF);
    encoding_detail::InPlaceOutput written(out);
    encoding_detail::putGbk(written, inTable ? tables.gbkOf(codePoint) : 0);
    return written.written();
}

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

std::optional<std::string> unicodeTextToLocal(std::string_view bytes, bool requireValidUtf8) {
    switch (detectTextEncoding(bytes)) {
        case TextEncoding::Utf8:
            if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
            if (requireValidUtf8) return validUtf8ToLocal(bytes);
            return utf8ToLocal(bytes);
        case TextEncoding::Utf16LittleEndian:
            return utf16ToLocal(bytes, false);
        case TextEncoding::Utf16BigEndian:
            return utf16ToLocal(bytes, true);
        case TextEncoding::Ansi:
            break;
    }
    return std::nullopt;
}

std::string decodeTextFile(std::string_view bytes) {
    if (std::optional<std::string> converted = unicodeTextToLocal(bytes, false)) return std::move(*converted);
    return std::string(bytes);
}

}  // namespace goods
