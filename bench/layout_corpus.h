#pragma once
// Generated sources of every converter layout, at any size (real page dumps run to megabytes):
// the same goods data shaped as each layout carries it. GBK text, deterministic for a seed.

#include <cstddef>
#include <cstdint>
#include <string>

namespace goods::bench {

// layoutIndex is the converter's drop-down index 0..9. Without backslashSecondBytes no GBK
// character has '\' as its second byte (for engines that know nothing of GBK).
std::string generateLayoutSource(int layoutIndex, std::size_t targetBytes, std::uint32_t seed = 1,
                                 bool backslashSecondBytes = true);

// A tb格式9 source with colours x sizes SKUs (two props of that many values), and no padding.
std::string generateTaobaoSource(int colours, int sizes, std::uint32_t seed = 1);

}  // namespace goods::bench
