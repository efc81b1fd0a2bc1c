/*
 * Inflates and deflates gzip data through zlib with bounded stack chunks, so input may exceed
 * zlib's 32-bit counters and output grows only as bytes arrive. Both directions share one loop:
 * offer a slice of the remaining input, run zlib into the chunk, drop what was consumed, append
 * what was produced. A scoped stream owner releases zlib's state on each way out, including a
 * failed allocation. Decompression checks its output budget before each append.
 */
#include "common/compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace goods {
namespace {

// windowBits 15 plus 16: gzip wrapper instead of zlib's own.
constexpr int kGzipWindowBits = 15 + 16;
// Deflate cannot expand data by more than about this factor, which bounds what a trailer's size
// field may make us reserve.
constexpr std::size_t kMaximumDeflateRatio = 1032;

// One zlib stream for inflating or deflating; ended when the owner goes.
class ZlibStream {
public:
    enum class Mode { Inflate, Deflate };

    // The level matters only for deflating. A failed init leaves ok_ false, and the destructor
    // then has no zlib state to end.
    ZlibStream(Mode mode, int level) noexcept : mode_(mode) {
        ok_ = mode == Mode::Inflate
                  ? inflateInit2(&stream_, kGzipWindowBits) == Z_OK
                  : deflateInit2(&stream_, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~ZlibStream() noexcept {
        if (!ok_) return;
        if (mode_ == Mode::Inflate) {
            inflateEnd(&stream_);
        } else {
            deflateEnd(&stream_);
        }
    }
    // A copy would share zlib's internal state, and both destructors would end it.
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    bool ok() const noexcept { return ok_; }
    z_stream& get() noexcept { return stream_; }

private:
    Mode mode_;
    // Zeroed before init: null allocator fields make zlib use its own, and inflateInit2 reads
    // next_in and avail_in.
    z_stream stream_{};
    bool ok_ = false;
};

bool startsMember(std::string_view data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1F &&
           static_cast<unsigned char>(data[1]) == 0x8B;
}

// zlib counts in 32-bit units; larger inputs are fed in slices.
uInt sliceLength(std::size_t length) {
    // For 5 GiB the first slice is 4294967295 bytes, leaving 1073741825 for later rounds.
    return static_cast<uInt>(std::min<std::size_t>(length, std::numeric_limits<uInt>::max()));
}

// The size the last member's trailer states (the length modulo 2^32), as a hint for reserving.
std::size_t statedSize(std::string_view data, std::size_t maxOutputBytes) {
    // A member has at least a 10-byte header and an 8-byte trailer.
    if (data.size() < 18) return 0;
    std::size_t size = 0;
    for (std::size_t i = 0; i < 4; ++i)
        size |= std::size_t{static_cast<unsigned char>(data[data.size() - 4 + i])} << (8 * i);
    // Dividing first keeps the product from overflowing. A 100-byte input reserves at most 103200
    // bytes, whatever its trailer states.
    const std::size_t plausible = data.size() > std::numeric_limits<std::size_t>::max() / kMaximumDeflateRatio
                                      ? std::numeric_limits<std::size_t>::max()
                                      : data.size() * kMaximumDeflateRatio;
    return std::min({size, maxOutputBytes, plausible});
}

}  // namespace

std::optional<std::string> gzipDecompress(std::string_view data, std::size_t maxOutputBytes) {
    GzipOutcome outcome = gzipDecompressWithin(data, maxOutputBytes);
    if (outcome.result != GzipOutcome::Result::Decompressed) return std::nullopt;
    // The move is spelled out because a member of a local is not moved implicitly on return.
    return std::move(outcome.bytes);
}

GzipOutcome gzipDecompressWithin(std::string_view data, std::size_t maxOutputBytes) {
    using Result = GzipOutcome::Result;
    const GzipOutcome damaged{Result::Damaged, {}};
    if (!startsMember(data)) return damaged;
    ZlibStream zlib(ZlibStream::Mode::Inflate, 0);
    if (!zlib.ok()) return damaged;
    z_stream& stream = zlib.get();
    try {
        std::string output;
        output.reserve(statedSize(data, maxOutputBytes));
        std::string_view input = data;
        char chunk[64 * 1024];
        while (true) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = sliceLength(input.size());
            const uInt offered = stream.avail_in;
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            const int result = inflate(&stream, Z_NO_FLUSH);
            // Zlib may stop before the slice ends, so only the bytes it took are dropped; the rest
            // is offered again.
            input.remove_prefix(offered - stream.avail_in);
            const std::size_t produced = sizeof chunk - stream.avail_out;
            // Subtracting cannot wrap, since this check keeps output within the budget. With a
            // budget of 100000 and 65536 bytes held, the next chunk may add at most 34464.
            if (produced > maxOutputBytes - output.size()) return {Result::TooLarge, {}};
            output.append(chunk, produced);
            if (result == Z_STREAM_END) {
                if (!startsMember(input)) return {Result::Decompressed, std::move(output)};
                // The reset readies the stream for the next member's header; output carries on, so
                // the budget covers all members together.
                if (inflateReset(&stream) != Z_OK) return damaged;
                continue;
            }
            // Damaged data, or no progress left to make: the data was cut short.
            if (result != Z_OK && result != Z_BUF_ERROR) return damaged;
            if (produced == 0 && offered == stream.avail_in) return damaged;
        }
    } catch (const std::bad_alloc&) {
        // What does not fit in memory is too large, however the budget was set.
        return {Result::TooLarge, {}};
    }
}

std::string gzipCompress(std::string_view bytes, int level) {
    // Level 0, which zlib would take as storing uncompressed, gets the default too.
    if (level < 1 || level > 9) level = Z_DEFAULT_COMPRESSION;
    ZlibStream zlib(ZlibStream::Mode::Deflate, level);
    if (!zlib.ok()) return {};
    z_stream& stream = zlib.get();
    try {
        std::string output;
        output.reserve(deflateBound(&stream, sliceLength(bytes.size())));
        std::string_view input = bytes;
        char chunk[64 * 1024];
        int result = Z_OK;
        while (result != Z_STREAM_END) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = sliceLength(input.size());
            const uInt offered = stream.avail_in;
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            // Z_FINISH may be given only once the slice holds all that is left, and must then be
            // repeated until Z_STREAM_END. Empty input finishes at once, giving a valid empty
            // member.
            const bool last = offered == input.size();
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is not fatal here: the next round offers a fresh chunk.
            if (result == Z_STREAM_ERROR) return {};
            input.remove_prefix(offered - stream.avail_in);
            output.append(chunk, sizeof chunk - stream.avail_out);
        }
        return output;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace goods
