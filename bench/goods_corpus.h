#pragma once
// Generated goods-detail JSON for benchmarks: GBK texts, picture lists, a long SKU list and an
// HTML description, at any size. Deterministic for a given seed.

#include <cstddef>
#include <cstdint>
#include <string>

namespace goods::bench {

// Random pieces of goods data: GBK titles, image addresses, prices.
class CorpusWriter {
public:
    CorpusWriter(std::uint32_t seed, bool backslashSecondBytes);
    // A GBK text of common characters, now and then (when asked for) one whose second byte is '\\'.
    std::string chinese(int characters);
    std::string url(const char* kind);
    std::string price();  // yuan with two decimals, as text
    unsigned pick(unsigned below);

private:
    std::uint32_t state_;
    bool backslashes_;
};

// With backslashSecondBytes, some characters have '\\' as their second byte, which only a GBK-aware
// reader can take; without, the text is also readable by an engine that knows nothing of GBK.
std::string generateGoodsJson(std::size_t targetBytes, std::uint32_t seed = 1, bool backslashSecondBytes = true);

// A source text of the converter's pdd格式2 layout (a Pinduoduo detail interface reply) of about
// targetBytes, as GBK.
std::string generatePinduoduo2Source(std::size_t targetBytes, std::uint32_t seed = 1, bool backslashSecondBytes = true);

}  // namespace goods::bench
