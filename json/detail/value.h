// The engine's value and document on the GBK encoding, their memory in arenas: the types the files
// of the JSON layer hand each other.
#pragma once

#include "json/detail/arena.h"
#include "json/detail/gbk_stream.h"

#include <rapidjson/document.h>

namespace goods::detail {

using Value = rapidjson::GenericValue<GbkEncoding, Arena>;
using Document = rapidjson::GenericDocument<GbkEncoding, Arena, Arena>;
using SizeType = rapidjson::SizeType;

}  // namespace goods::detail
