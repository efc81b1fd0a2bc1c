// The table conversions against iconv itself, character by character: every code point of the
// Basic Multilingual Plane, every GBK byte and byte pair, and malformed input of each encoding.
#include "common/encoding.h"
#include "common/encoding_conversion.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace goods {
namespace {

using namespace std::string_literals;
using encoding_detail::Direction;
using encoding_detail::convert;
using encoding_detail::convertWithIconv;

std::string utf8Of(unsigned codePoint) { return encoding_detail::utf8OfCodePoint(codePoint); }

std::string unitBytes(unsigned unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    return bigEndian ? std::string{high, low} : std::string{low, high};
}

const char* nameOf(Direction direction) {
    switch (direction) {
        case Direction::Utf8ToLocal:
            return "UTF-8";
        case Direction::LocalToUtf8:
            return "GBK";
        case Direction::Utf16LeToLocal:
            return "UTF-16LE";
        case Direction::Utf16BeToLocal:
            return "UTF-16BE";
    }
    return "";
}

// The bytes in hex; a long text shows only its start.
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    constexpr std::size_t kShown = 48;
    std::string text;
    for (const char c : bytes.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
        text += ' ';
    }
    if (bytes.size() > kShown) text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

// Compares one input both ways; counts mismatches and reports only the first few, so a wrong
// table does not flood the log with thousands of lines.
class Comparer {
public:
    void check(Direction direction, std::string_view input) {
        const std::string byTable = convert(direction, input);
        const std::string byIconv = convertWithIconv(direction, input);
        if (byTable == byIconv) return;
        if (++mismatches_ <= 10) {
            ADD_FAILURE() << nameOf(direction) << " input " << hex(input) << ": table gives " << hex(byTable)
                          << ", iconv " << hex(byIconv);
        }
    }
    int mismatches() const { return mismatches_; }

private:
    int mismatches_ = 0;
};

TEST(GbkTables, EveryBmpCodePointAsUtf8MatchesIconv) {
    Comparer comparer;
    std::string all;
    for (unsigned codePoint = 1; codePoint <= 0xFFFF; ++codePoint) {
        const std::string utf8 = utf8Of(codePoint);
        comparer.check(Direction::Utf8ToLocal, utf8);
        // Between ASCII letters too, so that a wrong length shows in the neighbours.
        comparer.check(Direction::Utf8ToLocal, "a" + utf8 + "b");
        all += utf8;
    }
    // And all in one text, so that nothing depends on starting afresh.
    comparer.check(Direction::Utf8ToLocal, all);
    EXPECT_EQ(comparer.mismatches(), 0);
}

TEST(GbkTables, EveryBmpCodeUnitAsUtf16MatchesIconv) {
    for (const Direction direction : {Direction::Utf16LeToLocal, Direction::Utf16BeToLocal}) {
        const bool bigEndian = direction == Direction::Utf16BeToLocal;
        Comparer comparer;
        std::string all;
        for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
            const std::string bytes = unitBytes(unit, bigEndian);
            comparer.check(direction, bytes);
            comparer.check(direction, unitBytes('a', bigEndian) + bytes + unitBytes('b', bigEndian));
            all += bytes;
        }
        comparer.check(direction, all);
        EXPECT_EQ(comparer.mismatches(), 0) << nameOf(direction);
    }
}

// Every high byte alone and followed by every other byte: the pairs of the GBK rule, lead bytes
// before bytes that end no pair, and 0x80 and 0xFF before anything.
TEST(GbkTables, EveryGbkByteAndPairMatchesIconv) {
    Comparer comparer;
    for (unsigned first = 0x80; first <= 0xFF; ++first) {
        comparer.check(Direction::LocalToUtf8, std::string(1, static_cast<char>(first)));
        for (unsigned second = 1; second <= 0xFF; ++second) {
            const std::string bytes{static_cast<char>(first), static_cast<char>(second)};
            comparer.check(Direction::LocalToUtf8, bytes);
            comparer.check(Direction::LocalToUtf8, "a" + bytes + "b");
        }
    }
    EXPECT_EQ(comparer.mismatches(), 0);
}

TEST(GbkTables, MalformedInputMatchesIconv) {
    struct Case {
        Direction direction;
        std::string input;
    };
    const std::string le = "\x01\xD8";  // U+D801, a high surrogate, little-endian
    const std::string be = "\xD8\x01";
    const Case cases[] = {
        {Direction::Utf8ToLocal, "\xC0\x80\xC1\xBF"},                      // overlong two-byte forms
        {Direction::Utf8ToLocal, "\xE0\x80\xAF\xE0\x9F\xBF"},              // overlong three-byte forms
        {Direction::Utf8ToLocal, "\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF"},      // overlong four-byte forms
        {Direction::Utf8ToLocal, "\xED\xA0\x80\xED\xBF\xBF\xED\x9F\xBF"},  // surrogates, then U+D7FF
        {Direction::Utf8ToLocal, "\xED\xA0\xBD\xED\xB8\x80"},              // an encoded surrogate pair
        {Direction::Utf8ToLocal, "\xF4\x90\x80\x80\xF7\xBF\xBF\xBF"},      // above U+10FFFF
        {Direction::Utf8ToLocal, "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},      // beyond the plane GBK covers
        {Direction::Utf8ToLocal, "\xF8\x88\x80\x80\x80\xFC\x84\x80\x80\x80\x80"},  // five and six bytes
        {Direction::Utf8ToLocal, "\x80\xBF\x80" "a\xBF"},                     // lone continuation bytes
        {Direction::Utf8ToLocal, "\xFE\xFF\xC0\xC1\xF5"},                  // bytes that start nothing
        {Direction::Utf8ToLocal, "\xE4\xB8"s + "A\xE4" + "A"},             // cut short by ASCII
        {Direction::Utf8ToLocal, "\xE4\xB8\xE4\xB8\xAD"},                  // cut short by a lead byte
        {Direction::Utf8ToLocal, "a\xE4\xB8"},                             // cut at the end
        {Direction::Utf8ToLocal, "a\xF0\x9F\x98"},
        {Direction::Utf8ToLocal, "a\xED\xA0"},
        {Direction::Utf8ToLocal, "a\xC3"},
        {Direction::Utf8ToLocal, "\xE4\xB8\xAD\x80\x80"},                  // a character with extra continuations
        {Direction::LocalToUtf8, "\xD6"s + "\x7F\xD6\xFF\xD6\x30"},        // lead bytes before bytes that end no pair
        {Direction::LocalToUtf8, "\xD6\xD6\xD0"},                          // a pair and a lead byte at the end
        {Direction::LocalToUtf8, "\x80\xFF\x80"},
        {Direction::Utf16LeToLocal, le},                                   // a high surrogate at the end
        {Direction::Utf16LeToLocal, le + "a"},                             // ... and an odd byte
        {Direction::Utf16LeToLocal, le + "a\x00"s + "b"},
        {Direction::Utf16LeToLocal, le + le + "\x01\xDC"},                 // lone high, then a pair
        {Direction::Utf16LeToLocal, "\x01\xDC"s + le},                     // low before high
        {Direction::Utf16LeToLocal, "a\x00"s + "b"},                       // an odd byte at the end
        {Direction::Utf16BeToLocal, be},
        {Direction::Utf16BeToLocal, be + "\x00"s},
        {Direction::Utf16BeToLocal, be + "\x00\x61\x00"s},
        {Direction::Utf16BeToLocal, be + be + "\xDC\x01"},
        {Direction::Utf16BeToLocal, "\xDC\x01"s + be},
        {Direction::Utf16BeToLocal, "\x00\x61\x00"s},
    };
    Comparer comparer;
    for (const Case& c : cases) comparer.check(c.direction, c.input);
    EXPECT_EQ(comparer.mismatches(), 0);
}

// The public functions stop at the first zero byte and convert the rest like iconv does.
TEST(GbkTables, ZeroByteEndsTheText) {
    const std::string zhongUtf8 = "\xE4\xB8\xAD";
    EXPECT_EQ(utf8ToLocal(zhongUtf8 + "\0"s + zhongUtf8), convertWithIconv(Direction::Utf8ToLocal, zhongUtf8));
    EXPECT_EQ(utf8ToLocal("\xE4\xB8\0\xAD"s), convertWithIconv(Direction::Utf8ToLocal, "\xE4\xB8"));
    EXPECT_EQ(localToUtf8("\xD6\0\xD0"s), convertWithIconv(Direction::LocalToUtf8, "\xD6"));
    EXPECT_EQ(utf16ToLocal("\x2D\x4E\x00\x00\x2D\x4E"s, false), convertWithIconv(Direction::Utf16LeToLocal, "\x2D\x4E"));
    EXPECT_EQ(utf8ToLocal("\0abc"s), "");
}

}  // namespace
}  // namespace goods
