// gzip (RFC 1952) on zlib: the export replies of the parsing service and each exported item.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace goods {

// The decompressed bytes of gzip data. Members written one after another are decompressed one
// after another; bytes after the last member that do not begin another one are ignored, as gzip(1)
// does. None when the data is not gzip, is damaged or cut short, or would decompress to more than
// maxOutputBytes (so a small hostile reply cannot fill the memory).
std::optional<std::string> gzipDecompress(std::string_view data, std::size_t maxOutputBytes);

// The same decompression, telling apart data that is broken from data that is only too large, so
// that a caller holding a budget can stop instead of counting the data as broken.
struct GzipOutcome {
    enum class Result { Decompressed, Damaged, TooLarge };
    Result result = Result::Damaged;
    std::string bytes{};  // only when Decompressed
};
GzipOutcome gzipDecompressWithin(std::string_view data, std::size_t maxOutputBytes);

// The bytes as one gzip member (level 1 fastest to 9 smallest, zlib's default for anything else).
// Empty only when zlib fails, which it does not for valid input.
std::string gzipCompress(std::string_view bytes, int level = -1);

}  // namespace goods
