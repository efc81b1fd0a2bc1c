#include "common/compression.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace goods {
namespace {

// Taking unsigned char lets the tables list values such as 0x8b without casts; where char is
// signed they would not fit a braced list of char.
std::string bytes(std::initializer_list<unsigned char> values) { return std::string(values.begin(), values.end()); }

// Written by gzip(1): "hello\n" (gzip -n), "world\n" (gzip -n -9), the empty text, and "abc" with
// the original file name "a.txt" in the header.
const std::string kHello = bytes({0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcb, 0x48, 0xcd,
                                  0xc9, 0xc9, 0xe7, 0x02, 0x00, 0x20, 0x30, 0x3a, 0x36, 0x06, 0x00, 0x00, 0x00});
const std::string kWorld = bytes({0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x2b, 0xcf, 0x2f,
                                  0xca, 0x49, 0xe1, 0x02, 0x00, 0xa8, 0x61, 0x38, 0xdd, 0x06, 0x00, 0x00, 0x00});
const std::string kEmpty = bytes({0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
                                  0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
// The fourth byte, 0x08, announces the name. "a.txt" and its zero byte fill places 10 to 15, so
// the compressed data starts at 16 and not at 10.
const std::string kNamedAbc =
    bytes({0x1f, 0x8b, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x61, 0x2e, 0x74, 0x78, 0x74,
           0x00, 0x4b, 0x4c, 0x4a, 0x06, 0x00, 0xc2, 0x41, 0x24, 0x35, 0x03, 0x00, 0x00, 0x00});

// 1 GiB, far above the largest text used with it (300,000 bytes), so the limit plays no part in
// those tests.
constexpr std::size_t kNoLimit = std::size_t{1} << 30;

TEST(GzipDecompress, ReadsWhatGzipWrites) {
    const struct {
        std::string data;
        std::string expected;
    } cases[] = {
        {kHello, "hello\n"},
        {kWorld, "world\n"},
        {kEmpty, ""},
        {kNamedAbc, "abc"},
        // Members one after another, and bytes after the last member that start no other.
        {kHello + kWorld, "hello\nworld\n"},
        {kHello + kEmpty + kWorld, "hello\nworld\n"},
        {kHello + std::string(8, '\0'), "hello\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(gzipDecompress(c.data, kNoLimit), std::optional<std::string>(c.expected));
}

TEST(GzipDecompress, RefusesDataThatIsNotWholeGzip) {
    std::string damaged = kHello;
    // The header takes ten bytes, so this one lies inside the compressed data.
    damaged[12] = static_cast<char>(damaged[12] ^ 0x55);
    std::string wrongCheck = kHello;
    // The last eight bytes are the CRC-32 and the length. Changing the first of them leaves data
    // that still unpacks, so only comparing the checksum can refuse it.
    wrongCheck[kHello.size() - 8] = static_cast<char>(wrongCheck[kHello.size() - 8] ^ 1);
    // The last case is a good member followed by a cut one: the whole is refused, unlike the zero
    // bytes after a member above, which start no other.
    for (const std::string& data : {std::string(), std::string("hello"), std::string("{\"code\":200}"),
                                    kHello.substr(0, 2), kHello.substr(0, kHello.size() - 1), kHello.substr(0, 14),
                                    damaged, wrongCheck, kHello + kWorld.substr(0, 12)}) {
        EXPECT_EQ(gzipDecompress(data, kNoLimit), std::nullopt) << data.size() << " bytes";
    }
}

TEST(GzipDecompress, StopsAtTheSizeLimit) {
    // A small reply that would grow to 64 MB: a hostile export must not take the memory.
    const std::string bomb = gzipCompress(std::string(64 << 20, 'a'), 9);
    // Shows that the input really is small: 67,108,864 bytes packed more than 335 to 1.
    ASSERT_LT(bomb.size(), 200'000u);
    EXPECT_EQ(gzipDecompress(bomb, 1 << 20), std::nullopt);
    // "hello\n" is 6 bytes, so 5 is too few and exactly 6 is enough.
    EXPECT_EQ(gzipDecompress(kHello, 5), std::nullopt);
    EXPECT_EQ(gzipDecompress(kHello, 6), std::optional<std::string>("hello\n"));
    // The limit counts all members together: 6 + 6 = 12 is over 11, though each alone would fit.
    EXPECT_EQ(gzipDecompress(kHello + kWorld, 11), std::nullopt);
}

// Fed a piece at a time, however the data is cut (the two bytes that start a member split, a
// member's end in the middle of a piece), the stream gives what the whole data gives.
TEST(GzipStream, GivesWhatTheWholeDataGivesHoweverItIsCut) {
    std::string damaged = kHello;
    damaged[12] = static_cast<char>(damaged[12] ^ 0x55);
    const std::string bomb = gzipCompress(std::string(1 << 20, 'a'), 9);
    const std::string datas[] = {kHello,
                                 kHello + kWorld,
                                 kHello + kEmpty + kWorld,
                                 kHello + std::string(8, '\0'),
                                 kHello + "\x1f",
                                 kHello + "\x1f\x8b",
                                 kNamedAbc,
                                 std::string(),
                                 "\x1f",
                                 "hello",
                                 kHello.substr(0, kHello.size() - 1),
                                 damaged,
                                 kHello + kWorld.substr(0, 12),
                                 bomb,
                                 bomb + "junk after it"};
    for (const std::size_t limit : {kNoLimit, std::size_t{11}, std::size_t{100'000}}) {
        for (const std::string& data : datas) {
            const GzipOutcome whole = gzipDecompressWithin(data, limit);
            for (const std::size_t pieceBytes :
                 {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1000}}) {
                GzipStream stream(limit);
                for (std::size_t at = 0; at < data.size(); at += pieceBytes) {
                    stream.feed(std::string_view(data).substr(at, pieceBytes));
                }
                const GzipOutcome pieces = stream.finish();
                EXPECT_EQ(pieces.result, whole.result) << data.size() << " bytes in pieces of " << pieceBytes;
                EXPECT_EQ(pieces.bytes, whole.bytes) << data.size() << " bytes in pieces of " << pieceBytes;
            }
        }
    }
}

// The trailer's size is a hint held to what deflate can make of the data and to the limit.
TEST(GzipStatedSize, IsHeldToWhatTheDataCanGive) {
    EXPECT_EQ(gzipStatedSize(kHello.substr(kHello.size() - 4), kHello.size(), kNoLimit), 6u);
    EXPECT_EQ(gzipStatedSize("\xFF\xFF\xFF\x7F", 100, kNoLimit), 100u * 1032);
    EXPECT_EQ(gzipStatedSize("\xFF\xFF\xFF\x7F", 1 << 20, 5000), 5000u);
    EXPECT_EQ(gzipStatedSize("abc", 100, kNoLimit), 0u);
}

TEST(GzipCompress, RoundTripsAtEveryLevel) {
    // A fixed seed, so a failure comes back with the same bytes.
    std::mt19937 random(7);
    std::string mixed;
    // Larger than the working chunk, partly compressible, partly not.
    for (int i = 0; i < 300'000; ++i) mixed += static_cast<char>(i % 3 ? random() & 0xFF : 'x');
    for (const std::string& input : {std::string(), std::string("a"), std::string("\0\xD6\xD0", 3), mixed}) {
        // -1 is zlib's own default level; 42 is outside its range, and the output must still be
        // readable.
        for (int level : {-1, 1, 6, 9, 42}) {
            const std::string compressed = gzipCompress(input, level);
            EXPECT_EQ(gzipDecompress(compressed, kNoLimit), std::optional<std::string>(input))
                << input.size() << " bytes at level " << level;
        }
    }
}

}  // namespace
}  // namespace goods
