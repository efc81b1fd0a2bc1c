#include "common/byte_scans.h"

#include <gtest/gtest.h>

#include <string>

namespace goods {
namespace {

// The first byte a string must escape, byte by byte: what the word walks must find.
std::size_t firstEscapeByteWalked(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (needsEscape(static_cast<unsigned char>(text[i]))) return i;
    }
    return text.size();
}

// Texts of every length up to three times the widest walk, of bytes that need no escape (ASCII
// next to 0x20, 0x7F and every byte from 0x80 up, which a signed comparison would take for a
// control byte), with one byte to escape at every place, and with two: the first is found, and
// nothing outside the text is looked at as part of it (the text is cut out of a longer one whose
// next byte is a quote).
TEST(ByteScans, FirstEscapeByteIsTheFirstAByteWalkFinds) {
    const std::string plain =
        " ~\x7F\x80\x81\xA0\xC4\xFE\xFF"
        "abcdefgh0123456789";
    const char marks[] = {'"', '\\', '\0', '\x01', '\x1F', '\n'};
    for (std::size_t length = 0; length <= 48; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += plain[(i * 7 + length) % plain.size()];
        const std::string withQuoteAfter = text + "\"";
        const char* const begin = withQuoteAfter.data();
        EXPECT_EQ(firstEscapeByte(begin, begin + length), begin + length) << "length " << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const char mark : marks) {
                std::string marked = text;
                marked[at] = mark;
                if (at + 3 < length) marked[at + 3] = '"';
                const std::string buffer = marked + "\"";
                const char* const start = buffer.data();
                EXPECT_EQ(static_cast<std::size_t>(firstEscapeByte(start, start + length) - start),
                          firstEscapeByteWalked(marked))
                    << "length " << length << " at " << at << " mark " << static_cast<int>(mark);
            }
        }
    }
}

}  // namespace
}  // namespace goods
