#include "common/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace goods {
namespace {

using namespace std::string_literals;

// The same characters in the encodings involved, as byte escapes.
const std::string kZhongGbk = "\xD6\xD0";       // 中
const std::string kWenGbk = "\xCE\xC4";         // 文
const std::string kZhongUtf8 = "\xE4\xB8\xAD";  // 中
const std::string kWenUtf8 = "\xE6\x96\x87";    // 文
const std::string kEAcuteUtf8 = "\xC3\xA9";     // é, which GBK has as A8A6
const std::string kEAcuteGbk = "\xA8\xA6";
const std::string kEuroUtf8 = "\xE2\x82\xAC";       // €, 80 in code page 936
const std::string kEmojiUtf8 = "\xF0\x9F\x98\x80";  // U+1F600, which GBK lacks
const std::string kBomUtf8 = "\xEF\xBB\xBF";

std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(DetectTextEncoding, ByteOrderMarksAndUtf8Scan) {
    struct Case {
        std::string name;
        std::string bytes;
        TextEncoding expected;
    };
    const Case cases[] = {
        {"empty", "", TextEncoding::Ansi},
        {"UTF-8 mark alone", kBomUtf8, TextEncoding::Utf8},
        {"UTF-8 mark before GBK bytes", kBomUtf8 + kZhongGbk, TextEncoding::Utf8},
        {"UTF-16 LE mark", "\xFF\xFE" + utf16Bytes(u"a\u4E2D", false), TextEncoding::Utf16LittleEndian},
        {"UTF-16 BE mark", "\xFE\xFF" + utf16Bytes(u"a\u4E2D", true), TextEncoding::Utf16BigEndian},
        {"ASCII only", "plain text, 123", TextEncoding::Ansi},
        {"UTF-8 Chinese", "id:" + kZhongUtf8 + kWenUtf8, TextEncoding::Utf8},
        {"UTF-8 four-byte first", kEmojiUtf8 + "x", TextEncoding::Utf8},
        // A two-byte character first is skipped; the Chinese text after it decides.
        {"accent then Chinese", "caf" + kEAcuteUtf8 + " " + kZhongUtf8, TextEncoding::Utf8},
        {"only two-byte pairs", "caf" + kEAcuteUtf8, TextEncoding::Ansi},
        {"three-byte sequence cut short", "ab\xE4\xB8", TextEncoding::Ansi},
        {"four-byte sequence cut short", "ab\xF0\x9F\x98", TextEncoding::Ansi},
        {"broken continuation", "\xE4\xB8"s + "a", TextEncoding::Ansi},
        {"lone continuation byte", "a\x80"s + "b", TextEncoding::Ansi},
        {"GBK text", "name=" + kZhongGbk + kWenGbk + ";", TextEncoding::Ansi},
        // 年 C4 EA: a two-byte lead followed by a byte that is no continuation.
        {"GBK two-byte lead look-alike", "\xC4\xEA", TextEncoding::Ansi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectTextEncoding(c.bytes), c.expected) << c.name;
    }
}

TEST(DetectTextEncoding, Utf16WithoutByteOrderMark) {
    struct Case {
        std::string name;
        std::string bytes;
        TextEncoding expected;
    };
    const std::u16string mostlyLatin = u"{\"title\":\"\u4E2D\u6587 goods\",\"price\":12}\r\n";
    const Case cases[] = {
        {"LE ASCII", utf16Bytes(u"hello", false), TextEncoding::Utf16LittleEndian},
        {"BE ASCII", utf16Bytes(u"hello", true), TextEncoding::Utf16BigEndian},
        {"LE mostly Latin", utf16Bytes(mostlyLatin, false), TextEncoding::Utf16LittleEndian},
        {"BE mostly Latin", utf16Bytes(mostlyLatin, true), TextEncoding::Utf16BigEndian},
        // U+4E00 has a zero low byte; one such character among Latin ones changes nothing.
        {"LE with a zero low byte", utf16Bytes(u"abcdefghijklmnopqrst\u4E00", false), TextEncoding::Utf16LittleEndian},
        // Text with a stray zero byte is not UTF-16.
        {"GBK with a zero", "ab" + kZhongGbk + "\0c"s + kWenGbk, TextEncoding::Ansi},
        {"UTF-8 with a zero", kZhongUtf8 + "\0"s + kWenUtf8 + "x", TextEncoding::Utf8},
        {"all zeros", std::string(8, '\0'), TextEncoding::Ansi},
        {"odd length", utf16Bytes(u"hello", false) + "!", TextEncoding::Ansi},
        {"zeros on both sides", "a\0\0b"s + "c\0\0d"s, TextEncoding::Ansi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectTextEncoding(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8ToLocal, ConvertsAndMarksWhatGbkLacks) {
    struct Case {
        std::string name;
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII", "abc 123", "abc 123"},
        {"Chinese", kZhongUtf8 + "a" + kWenUtf8, kZhongGbk + "a" + kWenGbk},
        {"accent", kEAcuteUtf8, kEAcuteGbk},
        {"euro", kEuroUtf8, "\x80"},
        {"byte-order mark kept as a character", kBomUtf8 + "a", "?a"},
        {"stops at the first zero", "ab\0cd"s, "ab"},
        {"missing character", "a" + kEmojiUtf8 + "b", "a?b"},
        {"missing characters in a row", kEmojiUtf8 + kEmojiUtf8, "??"},
        {"invalid byte", "a\xFF"s + "b", "a?b"},
        {"lone continuation bytes", "\x80\x80", "??"},
        {"sequence broken by ASCII", "\xE4\xB8"s + "A" + kZhongUtf8, "?A" + kZhongGbk},
        {"sequence cut at the end", "a\xE4\xB8", "a?"},
        {"encoded surrogate", "\xED\xA0\x80"s + "a", "?a"},
        {"overlong forms", "\xC0\x80"s + "\xE0\x80\xAF", "??"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "?"},
        {"five-byte form: every byte alone", "\xF8\x88\x80\x80\x80", "?????"},
        // Where code pages differ between systems: the GBK forms, not look-alikes.
        {"middle dot and em dash", "\xC2\xB7\xE2\x80\x94", "\xA1\xA4\xA1\xAA"},
        {"katakana middle dot, which GBK lacks", "\xE3\x83\xBB", "?"},
        {"private use character", "\xEE\x80\x80", "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToLocal(c.utf8), c.gbk) << c.name;
        // Over the whole text (zero bytes too), also written over the text itself, behind ASCII
        // runs of every length up to two words (ASCII before the first other byte stays where it
        // stands, later runs are copied eight bytes at a time).
        for (std::size_t asciiBytes = 0; asciiBytes <= 17; ++asciiBytes) {
            const std::string before(asciiBytes, 'x');
            std::string text = before + c.utf8 + before + c.utf8;
            const std::string expected = utf8TextToLocal(text);
            text.resize(utf8TextToLocalInPlace(text.data(), text.size()));
            EXPECT_EQ(text, expected) << c.name;
        }
    }
}

TEST(LocalToUtf8, ConvertsAndMarksInvalidBytes) {
    struct Case {
        std::string name;
        std::string gbk;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"Chinese", kZhongGbk + "-" + kWenGbk, kZhongUtf8 + "-" + kWenUtf8},
        {"euro", "\x80", kEuroUtf8},
        {"stops at the first zero", kZhongGbk + "\0x"s, kZhongUtf8},
        {"invalid byte", "a\xFF"s + "b", "a?b"},
        {"lead byte cut at the end", "a\xD6", "a?"},
        {"lead byte before a byte that ends no pair", "\xD6"s + "1", "?1"},
        {"middle dot", "\xA1\xA4", "\xC2\xB7"},
        // The user-defined areas are no characters of GBK.
        {"user-defined pairs", "\xAA\xA1\xFE\x50\xA2\xE3", "???"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localToUtf8(c.gbk), c.utf8) << c.name;
    }
    // Into a string that held something, longer or shorter, the same text replaces it.
    std::string into = std::string(100, 'x');
    for (const Case& c : cases) {
        localToUtf8Into(c.gbk, into);
        EXPECT_EQ(into, c.utf8) << c.name;
    }
}

// Converted into a string whose memory is reused, long texts come out whole: pieces of every size
// around the buffer the conversion writes through, a character or a bad byte at each piece's edge.
TEST(LocalToUtf8, IntoAReusedStringKeepsEveryCharacter) {
    std::string into;
    for (const std::size_t pieces : {1u, 1365u, 1366u, 1367u, 4096u, 40000u}) {
        std::string gbk, expected;
        for (std::size_t i = 0; i < pieces; ++i) {
            gbk += i % 7 == 3 ? "\xFF" : kZhongGbk;  // no GBK byte: "?"
            gbk += i % 5 == 0 ? "abcdefghi" : "x";
            expected += i % 7 == 3 ? "?" : kZhongUtf8;
            expected += i % 5 == 0 ? "abcdefghi" : "x";
        }
        localToUtf8Into(gbk, into);
        ASSERT_TRUE(into == expected) << pieces << " pieces: " << into.size() << " bytes, " << expected.size() << " expected";
        EXPECT_TRUE(localToUtf8(gbk) == expected) << pieces;
    }
    // ASCII runs longer than that buffer, and one that just fills what is left of it.
    for (const std::size_t run : {4095u, 4096u, 4097u, 10000u}) {
        const std::string ascii(run, 'a');
        localToUtf8Into(kZhongGbk + ascii + kWenGbk + ascii, into);
        EXPECT_TRUE(into == kZhongUtf8 + ascii + kWenUtf8 + ascii) << run;
    }
}

TEST(Utf16ToLocal, BothByteOrders) {
    const std::u16string text = u"a\u4E2D\u6587";
    const std::string expected = "a" + kZhongGbk + kWenGbk;
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        EXPECT_EQ(utf16ToLocal(utf16Bytes(text, bigEndian), bigEndian), expected);
        EXPECT_EQ(utf16ToLocal(mark + utf16Bytes(text, bigEndian), bigEndian), expected);
        EXPECT_EQ(utf16ToLocal(mark, bigEndian), "");
        // Only a leading mark is skipped; a later one is a character GBK lacks.
        EXPECT_EQ(utf16ToLocal(mark + mark + utf16Bytes(u"x", bigEndian), bigEndian), "?x");
        EXPECT_EQ(utf16ToLocal(utf16Bytes(u"ab\0cd"s, bigEndian), bigEndian), "ab");
        // A surrogate pair GBK lacks is one "?", a lone surrogate too.
        EXPECT_EQ(utf16ToLocal(utf16Bytes(u"a\U0001F600b", bigEndian), bigEndian), "a?b");
        EXPECT_EQ(utf16ToLocal(utf16Bytes(u"a", bigEndian) + utf16Bytes(std::u16string(1, 0xD800), bigEndian) +
                                   utf16Bytes(u"b", bigEndian),
                               bigEndian),
                  "a?b");
        EXPECT_EQ(utf16ToLocal(utf16Bytes(u"ab", bigEndian) + "x", bigEndian), "ab?");
    }
}

TEST(DecodeTextFile, ConvertsByDetectedEncoding) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"UTF-8 with mark", kBomUtf8 + kZhongUtf8 + "1", kZhongGbk + "1"},
        {"UTF-8 without mark", "{" + kZhongUtf8 + kWenUtf8 + "}", "{" + kZhongGbk + kWenGbk + "}"},
        {"UTF-16 LE with mark", "\xFF\xFE" + utf16Bytes(u"\u4E2Dx", false), kZhongGbk + "x"},
        {"UTF-16 BE with mark", "\xFE\xFF" + utf16Bytes(u"\u4E2Dx", true), kZhongGbk + "x"},
        {"UTF-16 LE without mark", utf16Bytes(u"{\"a\":1}", false), "{\"a\":1}"},
        {"GBK", "{" + kZhongGbk + "}", "{" + kZhongGbk + "}"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeTextFile(c.bytes), c.text) << c.name;
    }
}

// Several megabytes, with characters GBK lacks spread through them, come out whole and in order.
TEST(Conversion, LargeInputsKeepEveryCharacter) {
    constexpr int kRepeats = 400000;
    std::string utf8;
    std::string expectedGbk;
    for (int i = 0; i < kRepeats; ++i) {
        utf8 += kZhongUtf8 + "ab" + kWenUtf8;
        expectedGbk += kZhongGbk + "ab" + kWenGbk;
        if (i % 1000 == 0) {
            utf8 += kEmojiUtf8;
            expectedGbk += "?";
        }
    }
    EXPECT_EQ(utf8ToLocal(utf8), expectedGbk);

    std::string gbkWithoutMissing;
    std::string expectedUtf8;
    for (int i = 0; i < kRepeats; ++i) {
        gbkWithoutMissing += kZhongGbk + "ab" + kWenGbk;
        expectedUtf8 += kZhongUtf8 + "ab" + kWenUtf8;
    }
    EXPECT_EQ(localToUtf8(gbkWithoutMissing), expectedUtf8);
}

TEST(Conversion, ThreadsConvertIndependently) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([t, &failures] {
            const std::string utf8 = std::to_string(t) + kZhongUtf8 + kEmojiUtf8 + kWenUtf8;
            const std::string gbk = std::to_string(t) + kZhongGbk + "?" + kWenGbk;
            for (int i = 0; i < 2000; ++i) {
                if (utf8ToLocal(utf8) != gbk || localToUtf8(gbk) != std::to_string(t) + kZhongUtf8 + "?" + kWenUtf8) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace goods

namespace goods {
namespace {

TEST(IsValidUtf8, AcceptsWellFormedTextOnly) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"plain ascii", true},
        {"\xE4\xB8\xAD\xE6\x96\x87", true},  // 中文
        {"\xC3\xA9", true},                  // é
        {"\xF0\x9F\x98\x80", true},          // an emoji
        {"\xE4\xB8\xB0\xA1", false},         // GBK 涓啊: a valid first sequence, then a stray byte
        {"\xD6\xD0\xCE\xC4", false},         // GBK 中文
        {"\xC0\xAF", false},                 // overlong
        {"\xE0\x80\xAF", false},             // overlong
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // above U+10FFFF
        {"\xE4\xB8", false},                 // cut short
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
        // The one-walk conversion agrees with the check and the conversion apart, also where the
        // case stands after a long ASCII run or before a zero byte.
        for (const std::string& bytes : {c.bytes, std::string(21, 'a') + c.bytes + "tail", c.bytes + "\0"s + "x",
                                         "x\0"s + c.bytes}) {
            const std::optional<std::string> converted = validUtf8ToLocal(bytes);
            ASSERT_EQ(converted.has_value(), isValidUtf8(bytes)) << bytes;
            if (converted) {
                EXPECT_EQ(*converted, utf8ToLocal(bytes)) << bytes;
            }
        }
    }
}

}  // namespace
}  // namespace goods
