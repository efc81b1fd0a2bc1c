#include "common/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace goods {
namespace {

// RFC 4648 section 10, plus bytes that use the last two alphabet characters and zero bytes.
struct Vector {
    std::string bytes;
    std::string text;
};
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xFB\xFF\xBF", 3), "+/+/"},
    {std::string("\0\0\0\0", 4), "AAAAAA=="},
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    for (const Vector& v : kVectors) {
        EXPECT_EQ(base64Encode(v.bytes), v.text);
        EXPECT_EQ(base64Decode(v.text), std::optional<std::string>(v.bytes)) << v.text;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    // 7 is odd, so i * 7 passes through all 256 byte values in each run of 256. As 256 leaves 1
    // when divided by 3, the three runs put each value at each place in a three-byte group. The
    // 769th byte leaves a last group of one, which needs "==".
    for (int i = 0; i < 256 * 3 + 1; ++i) bytes += static_cast<char>(i * 7);
    EXPECT_EQ(base64Decode(base64Encode(bytes)), std::optional<std::string>(bytes));
}

TEST(Base64, AcceptsWrappedLinesAndMissingFill) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"Zm9v\r\nYmFy\r\n", "foobar"}, {"Zm9v\nYmE=\n", "fooba"}, {" Zm 9v\tYg = = ", "foob"}, {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
    };
    for (const auto& c : cases) EXPECT_EQ(base64Decode(c.text), std::optional<std::string>(c.bytes)) << c.text;
}

TEST(Base64, RefusesTextsThatAreNotBase64) {
    // "Zm9vY" fails because its fifth character carries six bits, too few for a byte; "Zg="
    // because fill, once begun, must be complete.
    const std::string texts[] = {"Zm9v!",
                                 "Zm9v-_",
                                 "Z",
                                 "Zm9vY",
                                 "Zg=",
                                 "Zg===",
                                 "=Zg=",
                                 "Zg==Zg==",
                                 "Zm9v=",
                                 "Zm8=Zm8=",
                                 std::string("Zm\0v", 4),
                                 "\xD6\xD0"};
    for (const std::string& text : texts) {
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
    }
}

// A text fed a piece at a time decodes, or is refused, as it is whole.
TEST(Base64Decoder, GivesWhatTheWholeTextGivesHoweverItIsCut) {
    const std::string texts[] = {"",         "Zg==",
                                 "Zm9vYmFy", " Zm 9v\tYg = = ",
                                 "Zm9vYmE",  "Zm9v\r\nYmFy\r\n",
                                 "Z",        "Zm9vY",
                                 "Zg===",    "=Zg=",
                                 "Zg==Zg==", "Zm9v!",
                                 "Zm9v=",    base64Encode(std::string(300, 'x'))};
    for (const std::string& text : texts) {
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
            Base64Decoder decoder;
            std::string bytes;
            bool fine = true;
            for (std::size_t at = 0; at < text.size(); at += pieceBytes) {
                fine = decoder.feed(std::string_view(text).substr(at, pieceBytes), bytes) && fine;
            }
            fine = decoder.finish(bytes) && fine;
            EXPECT_EQ(fine ? std::optional<std::string>(bytes) : std::nullopt, base64Decode(text))
                << text << " in pieces of " << pieceBytes;
        }
    }
}

}  // namespace
}  // namespace goods
