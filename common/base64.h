// Base64 (RFC 4648, standard alphabet "A-Z a-z 0-9 + /", "=" fill) over byte strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace goods {

// The bytes as Base64 text, "=" filled to a multiple of four characters; "" for no bytes.
std::string base64Encode(std::string_view bytes);

// The bytes of a Base64 text. Line breaks, spaces and tabs between characters are skipped (services
// often wrap long texts); the "=" fill may be left out. None for any other character, a fill
// before the end, or a length that cannot come from whole bytes.
std::optional<std::string> base64Decode(std::string_view text);

// The same decoding a piece at a time, for a text too large to hold decoded beside itself: the
// pieces, fed in order, and then finish() give what base64Decode gives for their whole.
class Base64Decoder {
public:
    // Appends the bytes the piece completes to out; false once the text is no Base64 (then
    // nothing later makes it one).
    bool feed(std::string_view piece, std::string& out);
    // After the last piece: appends the bytes of a last short group; false when the text ended
    // where no whole bytes do, or with a fill that does not complete its group.
    bool finish(std::string& out);

private:
    std::uint32_t group_ = 0;
    int digits_ = 0;  // alphabet characters in the current group of four
    int fill_ = 0;    // "=" seen so far; only more "=" and spaces may follow one
    bool refused_ = false;
};

}  // namespace goods
