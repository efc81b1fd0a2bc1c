#pragma once
// Generated goods-detail JSON for benchmarks: GBK texts, picture lists, a long SKU list and an
// HTML description, at any size. Deterministic for a given seed.

#include <cstddef>
#include <cstdint>
#include <string>

namespace goods::bench {

// With backslashSecondBytes, some characters have '\\' as their second byte, which only a GBK-aware
// reader can take; without, the text is also readable by an engine that knows nothing of GBK.
std::string generateGoodsJson(std::size_t targetBytes, std::uint32_t seed = 1, bool backslashSecondBytes = true);

}  // namespace goods::bench
