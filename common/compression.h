// gzip (RFC 1952) on zlib: the export replies of the parsing service and each exported item.
#pragma once

#include <cstddef>
#include <memory>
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

// The same decompression of data that arrives a piece at a time (decoded from Base64 as it goes,
// so that neither the text's decoded bytes nor a copy of them is ever held whole): the pieces, fed
// in order, and then finish() give what gzipDecompressWithin gives for their whole.
class GzipStream {
public:
    explicit GzipStream(std::size_t maxOutputBytes);
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // Room for the bytes the data is expected to give (gzipStatedSize), so that a large result
    // grows without being copied.
    void reserve(std::size_t bytes);
    // False once the outcome is settled as Damaged or TooLarge: later pieces change nothing.
    bool feed(std::string_view piece);
    // After the last piece.
    GzipOutcome finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What the trailer of a gzip member (its last four bytes: the length modulo 2^32) says it
// decompresses to, held to what compressedBytes of deflate data can give and to maxOutputBytes: a
// hint for reserving memory, never trusted further. 0 for a trailer of other than four bytes.
std::size_t gzipStatedSize(std::string_view trailer, std::size_t compressedBytes, std::size_t maxOutputBytes);

// The bytes as one gzip member (level 1 fastest to 9 smallest, zlib's default for anything else).
// Empty only when zlib fails, which it does not for valid input.
std::string gzipCompress(std::string_view bytes, int level = -1);

}  // namespace goods
