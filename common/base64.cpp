/*
 * Converts between bytes and Base64 by gathering bits in a 24-bit group, which is three bytes or
 * four 6-bit digits. The encoder indexes the alphabet with each digit; the decoder uses a reverse
 * table built from that same alphabet at compile time, so the two cannot disagree. Both handle
 * whole groups in a loop and a shorter last group after it, and share no changing state.
 */
#include "common/base64.h"

#include <array>
#include <cstdint>

namespace goods {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Cannot clash with a real digit, whose value is 0 to 63.
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kNotInAlphabet;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        // Through unsigned char, since a plain char may be negative and index outside the table.
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = makeDecodeTable();

bool isSkippedSpace(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[group >> 18];
        text += kAlphabet[group >> 12 & 0x3F];
        text += kAlphabet[group >> 6 & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += kAlphabet[group >> 18];
        text += kAlphabet[group >> 12 & 0x3F];
        // Missing bytes count as zero bits: the single byte "M" (0x4D) gives digits 19 and 16, so
        // "TQ==".
        text += rest == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t group = 0;
    int digits = 0;  // alphabet characters in the current group of four
    int fill = 0;    // "=" seen so far; only more "=" and spaces may follow one
    for (const char c : text) {
        if (isSkippedSpace(c)) continue;
        if (c == '=') {
            ++fill;
            continue;
        }
        const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet || fill > 0) return std::nullopt;
        group = group << 6 | value;
        // Emptying the group at four digits keeps it within 24 bits.
        if (++digits == 4) {
            bytes += static_cast<char>(group >> 16 & 0xFF);
            bytes += static_cast<char>(group >> 8 & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            digits = 0;
        }
    }
    // The last group: two characters carry one byte, three carry two; the fill, when present,
    // must complete it to four.
    switch (digits) {
        case 0:
            // Fill with no open group is refused, while empty text gives empty bytes.
            if (fill != 0) return std::nullopt;
            break;
        case 2:
            if (fill != 0 && fill != 2) return std::nullopt;
            bytes += static_cast<char>(group >> 4 & 0xFF);
            break;
        case 3:
            if (fill != 0 && fill != 1) return std::nullopt;
            // Three digits hold 18 bits, the lowest two being padding: "TWE=" gives 79236, whose
            // shifts by 10 and 2 yield "Ma".
            bytes += static_cast<char>(group >> 10 & 0xFF);
            bytes += static_cast<char>(group >> 2 & 0xFF);
            break;
        default:
            // One lone digit has six bits, too few for a byte.
            return std::nullopt;
    }
    return bytes;
}

}  // namespace goods
