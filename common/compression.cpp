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

}  // namespace

std::size_t gzipStatedSize(std::string_view trailer, std::size_t compressedBytes, std::size_t maxOutputBytes) {
    if (trailer.size() != 4) return 0;
    std::size_t size = 0;
    for (std::size_t i = 0; i < 4; ++i) size |= std::size_t{static_cast<unsigned char>(trailer[i])} << (8 * i);
    const std::size_t plausible = compressedBytes > std::numeric_limits<std::size_t>::max() / kMaximumDeflateRatio
                                      ? std::numeric_limits<std::size_t>::max()
                                      : compressedBytes * kMaximumDeflateRatio;
    return std::min({size, maxOutputBytes, plausible});
}

// The stream's steps: the first two bytes must start a member; a member is inflated up to its
// end; after it, two bytes that start another member go on with that one, and anything else ends
// the data (bytes after the last member are ignored, as gzip(1) does).
struct GzipStream::State {
    enum class Step { MemberStart, InMember, AfterMember, Ignoring, Settled };

    explicit State(std::size_t maxOutputBytes) : zlib(ZlibStream::Mode::Inflate, 0), maxOutput(maxOutputBytes) {}

    // Inflates the current member from input; stops at the member's end (the rest stays in input).
    void inflateMember(std::string_view& input) {
        z_stream& stream = zlib.get();
        char chunk[64 * 1024];
        bool more = true;
        while (more) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = sliceLength(input.size());
            const uInt offered = stream.avail_in;
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            const int result = inflate(&stream, Z_NO_FLUSH);
            const std::size_t consumed = offered - stream.avail_in;
            input.remove_prefix(consumed);
            const std::size_t produced = sizeof chunk - stream.avail_out;
            if (produced > maxOutput - output.size()) return settle(GzipOutcome::Result::TooLarge);
            output.append(chunk, produced);
            if (result == Z_STREAM_END) {
                step = Step::AfterMember;
                return;
            }
            // Damaged data, or no progress with input and room left.
            if (result != Z_OK && result != Z_BUF_ERROR) return settle(GzipOutcome::Result::Damaged);
            if (produced == 0 && consumed == 0 && !input.empty()) return settle(GzipOutcome::Result::Damaged);
            // Output still waiting inside zlib fills another chunk, even once the input is used up.
            more = !input.empty() || stream.avail_out == 0;
        }
    }

    // The two bytes that decide whether a member starts, gathered across pieces.
    void startMember(std::string_view& input) {
        while (head.size() < 2 && !input.empty()) {
            head += input.front();
            input.remove_prefix(1);
        }
        if (head.size() < 2) return;
        const bool member = startsMember(head);
        if (!member) {
            if (step == Step::MemberStart) return settle(GzipOutcome::Result::Damaged);
            step = Step::Ignoring;
            return;
        }
        if (step == Step::AfterMember && inflateReset(&zlib.get()) != Z_OK) {
            return settle(GzipOutcome::Result::Damaged);
        }
        step = Step::InMember;
        std::string_view headBytes = head;
        inflateMember(headBytes);  // two bytes never end a member
        head.clear();
    }

    void settle(GzipOutcome::Result result) {
        step = Step::Settled;
        outcome = result;
        std::string().swap(output);
    }

    ZlibStream zlib;
    std::size_t maxOutput;
    std::string output;
    std::string head;
    Step step = Step::MemberStart;
    GzipOutcome::Result outcome = GzipOutcome::Result::Decompressed;
};

GzipStream::GzipStream(std::size_t maxOutputBytes) : state_(std::make_unique<State>(maxOutputBytes)) {
    if (!state_->zlib.ok()) state_->settle(GzipOutcome::Result::Damaged);
}

GzipStream::~GzipStream() = default;

void GzipStream::reserve(std::size_t bytes) {
    if (state_->step == State::Step::Settled) return;
    try {
        state_->output.reserve(std::min(bytes, state_->maxOutput));
    } catch (const std::bad_alloc&) {
        // Only a hint: the bytes still come, in smaller steps.
    }
}

bool GzipStream::feed(std::string_view piece) {
    State& state = *state_;
    try {
        while (true) {
            switch (state.step) {
                case State::Step::MemberStart:
                case State::Step::AfterMember:
                    state.startMember(piece);
                    if (state.step == State::Step::MemberStart || state.step == State::Step::AfterMember) return true;
                    break;
                case State::Step::InMember:
                    state.inflateMember(piece);
                    if (state.step == State::Step::InMember) return true;
                    break;
                case State::Step::Ignoring:
                    return true;
                case State::Step::Settled:
                    return false;
            }
        }
    } catch (const std::bad_alloc&) {
        // What does not fit in memory is too large, however the budget was set.
        state.settle(GzipOutcome::Result::TooLarge);
        return false;
    }
}

GzipOutcome GzipStream::finish() {
    State& state = *state_;
    switch (state.step) {
        case State::Step::MemberStart:  // fewer than two bytes: no gzip
        case State::Step::InMember:     // cut short
            return {GzipOutcome::Result::Damaged, {}};
        case State::Step::AfterMember:  // a lone byte after the last member starts nothing
        case State::Step::Ignoring:
            return {GzipOutcome::Result::Decompressed, std::move(state.output)};
        case State::Step::Settled:
            break;
    }
    return {state.outcome, {}};
}

std::optional<std::string> gzipDecompress(std::string_view data, std::size_t maxOutputBytes) {
    GzipOutcome outcome = gzipDecompressWithin(data, maxOutputBytes);
    if (outcome.result != GzipOutcome::Result::Decompressed) return std::nullopt;
    // The move is spelled out because a member of a local is not moved implicitly on return.
    return std::move(outcome.bytes);
}

GzipOutcome gzipDecompressWithin(std::string_view data, std::size_t maxOutputBytes) {
    GzipStream stream(maxOutputBytes);
    if (data.size() >= 18) stream.reserve(gzipStatedSize(data.substr(data.size() - 4), data.size(), maxOutputBytes));
    stream.feed(data);
    return stream.finish();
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
