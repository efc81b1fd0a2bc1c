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
    Base64Decoder decoder;
    if (!decoder.feed(text, bytes) || !decoder.finish(bytes)) return std::nullopt;
    return bytes;
}

bool Base64Decoder::feed(std::string_view piece, std::string& out) {
    if (refused_) return false;
    for (const char c : piece) {
        if (isSkippedSpace(c)) continue;
        if (c == '=') {
            ++fill_;
            continue;
        }
        const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet || fill_ > 0) {
            refused_ = true;
            return false;
        }
        group_ = group_ << 6 | value;
        if (++digits_ == 4) {
            out += static_cast<char>(group_ >> 16 & 0xFF);
            out += static_cast<char>(group_ >> 8 & 0xFF);
            out += static_cast<char>(group_ & 0xFF);
            group_ = 0;
            digits_ = 0;
        }
    }
    return true;
}

bool Base64Decoder::finish(std::string& out) {
    if (refused_) return false;
    // The last group: two characters carry one byte, three carry two; the fill, when present,
    // must complete it to four.
    switch (digits_) {
        case 0:
            return fill_ == 0;
        case 2:
            if (fill_ != 0 && fill_ != 2) return false;
            out += static_cast<char>(group_ >> 4 & 0xFF);
            return true;
        case 3:
            if (fill_ != 0 && fill_ != 1) return false;
            out += static_cast<char>(group_ >> 10 & 0xFF);
            out += static_cast<char>(group_ >> 2 & 0xFF);
            return true;
        default:
            return false;
    }
}

}  // namespace goods
