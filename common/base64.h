// Base64 (RFC 4648, standard alphabet "A-Z a-z 0-9 + /", "=" fill) over byte strings.
#pragma once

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

}  // namespace goods
