// The engine's value and document on the GBK encoding, their memory in arenas: the types the files
// of the JSON layer hand each other.
#pragma once

#include "json/detail/arena.h"
#include "json/detail/gbk_stream.h"

#include <rapidjson/document.h>

#include <cstdint>

namespace goods::detail {

using Value = rapidjson::GenericValue<GbkEncoding, Arena>;
using Document = rapidjson::GenericDocument<GbkEncoding, Arena, Arena>;
using SizeType = rapidjson::SizeType;

// The longest string a value holds inside itself (the engine's short strings: the value's bytes
// but its flags and the length byte): copied there, it takes no memory of its own.
inline constexpr SizeType kTextHeldInValue = sizeof(Value) - sizeof(std::uint16_t) - 1;

}  // namespace goods::detail
