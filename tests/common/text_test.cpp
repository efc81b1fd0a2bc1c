#include "common/text.h"

#include "common/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace goods {
namespace {

// GBK bytes, written as escapes so the test does not depend on the source file's charset.
const std::string kZhong = "\xD6\xD0";  // 中
const std::string kWen = "\xCE\xC4";    // 文
// The second byte of 中 and the first of 文 form the lead and trail of another character (形),
// which must never be found inside 中文.
const std::string kAcross = "\xD0\xCE";
// A character whose second byte is the ASCII code of 'A', and one whose second byte is 'a'.
const std::string kTrailUpperA = "\x81\x41";
const std::string kTrailLowerA = "\x81\x61";

TEST(LowerAscii, MakesOnlySingleByteCapitalsSmall) {
    const struct {
        std::string text;
        std::string lowered;
    } cases[] = {
        {"", ""},
        {"Settings.INI", "settings.ini"},
        {"@[`{ 09az", "@[`{ 09az"},
        {kTrailUpperA + "A", kTrailUpperA + "a"},
        {"CON" + kZhong + "X", "con" + kZhong + "x"},
        {"\x81", "\x81"},  // a lead byte at the end stands alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lowerAscii(c.text), c.lowered) << c.text;
    }
    EXPECT_EQ(lowerAscii('Q'), 'q');
    EXPECT_EQ(lowerAscii('\xC1'), '\xC1');
}

TEST(TrimmedText, DropsBlanksAtBothEndsOnly) {
    const struct {
        std::string text;
        std::string blanks;
        std::string trimmed;
    } cases[] = {
        {"", " \t\r\n", ""},   {" \t\r\n", " \t\r\n", ""},  {"\t key = a b \r\n", " \t\r\n", "key = a b"},
        {"x", " \t\r\n", "x"}, {"\t a \t", " ", "\t a \t"}, {"  a  b  ", " ", "a  b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimmedText(c.text, c.blanks), c.trimmed) << c.text;
    }
    EXPECT_EQ(trimmedText(" \tx\n"), "x") << "spaces, tabs and line breaks by default";
}

TEST(SplitText, CutsAtEverySeparator) {
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {",", ",", {""}},
        {"a,b", "", {"a,b"}},
        {"a::b::", "::", {"a", "b"}},
        // The 'A' inside a double-byte character is not a separator.
        {kTrailUpperA + "AbA", "A", {kTrailUpperA, "b"}},
        {kZhong + kWen + "," + kAcross, kAcross, {kZhong + kWen + ","}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitText(c.text, c.separator), c.pieces) << "text: " << c.text;
    }
}

TEST(SplitText, DefaultSeparatorIsComma) { EXPECT_EQ(splitText("x,y"), (std::vector<std::string>{"x", "y"})); }

TEST(FindText, FindsFirstMatchFromStart) {
    struct Case {
        std::string text;
        std::string search;
        std::ptrdiff_t start;
        bool ignoreCase;
        std::ptrdiff_t expected;
    };
    const Case cases[] = {
        {"abcabc", "bc", 1, false, 2},
        {"abcabc", "bc", 3, false, 5},
        {"abcabc", "bc", 6, false, -1},
        {"abcabc", "c", 6, false, 6},
        {"abcabc", "bc", 0, false, 2},
        {"abcabc", "bc", -7, false, 2},
        {"abcabc", "bc", 99, false, -1},
        {"abc", "abcd", 1, false, -1},
        {"abc", "", 1, false, 1},
        {"abc", "", 3, false, 1},
        {"", "", 1, false, -1},
        {"", "a", 1, false, -1},
        {"ABC", "bc", 1, false, -1},
        {"ABC", "bc", 1, true, 2},
        {"a[b", "[B", 1, true, 2},
        // Never from the second byte of a double-byte character ...
        {kZhong + kWen, kAcross, 1, false, -1},
        {kZhong + kWen, kAcross, 1, true, -1},
        // ... but the same bytes as a character of their own are found.
        {kZhong + kWen + kAcross, kAcross, 1, false, 5},
        {kZhong + "a" + kZhong, kZhong, 2, false, 4},
        // Ignoring case folds ASCII letters only, not a second byte that looks like one.
        {kTrailUpperA, kTrailLowerA, 1, true, -1},
        {kTrailUpperA + "x", kTrailUpperA + "X", 1, true, 1},
        {"x" + kTrailUpperA, "A", 1, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findText(c.text, c.search, c.start, c.ignoreCase), c.expected)
            << "text: " << c.text << " search: " << c.search << " start: " << c.start;
    }
}

// Whether search stands at pos, ASCII letters folded where asked: a byte above ASCII is compared
// exactly, with the rest of its character.
bool matchesAt(const std::string& text, std::size_t pos, const std::string& search, bool ignoreCase) {
    if (!ignoreCase) return text.compare(pos, search.size(), search) == 0;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < search.size();) {
        if (static_cast<unsigned char>(text[pos + i]) >= 0x80) {
            const std::size_t length = std::min(gbk::characterLength(text, pos + i), search.size() - i);
            if (text.compare(pos + i, length, search, i, length) != 0) return false;
            i += length;
        } else {
            if (fold(text[pos + i]) != fold(search[i])) return false;
            ++i;
        }
    }
    return true;
}

// The rule the searches keep, walked the slow way: from the start position (taken as the start of
// a character) one character at a time, comparing at each character's first byte.
std::ptrdiff_t findByWalking(const std::string& text, const std::string& search, std::size_t from,
                             bool ignoreCase = false) {
    for (std::size_t pos = from; pos + search.size() <= text.size(); pos += gbk::characterLength(text, pos)) {
        if (matchesAt(text, pos, search, ignoreCase)) return static_cast<std::ptrdiff_t>(pos) + 1;
    }
    return -1;
}

TEST(FindText, AgreesWithTheCharacterWalkOnRandomBytes) {
    // Bytes of every kind: ASCII that can and cannot be a trail byte, lead bytes (which can all be
    // trail bytes too), 0x7F, 0x80 and 0xFF; few of them, so that matches and near misses abound.
    const unsigned char alphabet[] = {'1', 'A', 'a', ':', 0x7F, 0x80, 0x81, 0xA1, 0xD0, 0xFE, 0xFF};
    std::mt19937 generator(20261214);
    auto randomText = [&](std::size_t maxLength) {
        std::string text(generator() % (maxLength + 1), '\0');
        for (char& c : text) c = static_cast<char>(alphabet[generator() % std::size(alphabet)]);
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(24);
        std::string search = randomText(3);
        if (search.empty()) search = "\x81";
        const std::size_t from = text.empty() ? 0 : generator() % text.size();
        ASSERT_EQ(findText(text, search, static_cast<std::ptrdiff_t>(from) + 1), findByWalking(text, search, from))
            << "round " << round;
        ASSERT_EQ(findText(text, search, static_cast<std::ptrdiff_t>(from) + 1, true),
                  findByWalking(text, search, from, true))
            << "round " << round << ", case ignored";
        // Replacing resumes after each match as the walk would, from the byte after it.
        std::string expected;
        std::size_t pos = 0;
        for (std::ptrdiff_t match = findByWalking(text, search, 0); match != -1;
             match = findByWalking(text, search, pos)) {
            expected.append(text, pos, static_cast<std::size_t>(match - 1) - pos).append("#");
            pos = static_cast<std::size_t>(match - 1) + search.size();
        }
        expected.append(text, std::min(pos, text.size()));
        ASSERT_EQ(replaceAll(text, search, "#", true), expected) << "round " << round;
    }
}

TEST(ReplaceAll, ReplacesNonOverlappingMatchesLeftToRight) {
    struct Case {
        std::string text;
        std::string search;
        std::string replacement;
        bool caseSensitive;
        std::string expected;
    };
    const Case cases[] = {
        {"aaa", "aa", "b", true, "ba"},
        {"ab", "a", "aa", true, "aab"},  // a replacement is not searched again
        {"a-b-c", "-", "", true, "abc"},
        {"Hello hello", "hello", "x", true, "Hello x"},
        {"Hello hello", "HELLO", "x", false, "x x"},
        {"", "a", "b", true, ""},
        {"abc", "", "x", true, "abc"},
        {"abc", "abcd", "x", true, "abc"},
        {kZhong + kWen, kAcross, "x", true, kZhong + kWen},
        {kZhong + "," + kWen, ",", kZhong, true, kZhong + kZhong + kWen},
        {kTrailUpperA + "a", "A", "-", false, kTrailUpperA + "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replaceAll(c.text, c.search, c.replacement, c.caseSensitive), c.expected)
            << "text: " << c.text << " search: " << c.search;
    }
}

TEST(ReplaceMany, AppliesPairsInOrderIgnoringCase) {
    EXPECT_EQ(replaceMany("Name: PRICE", {{"name", "n"}, {"price", "p"}}), "n: p");
    // Each pair works on the result of the one before.
    EXPECT_EQ(replaceMany("ab", {{"a", "b"}, {"B", "c"}}), "cc");
    EXPECT_EQ(replaceMany("abc", {}), "abc");

    const std::vector<TextReplacement> five = {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}};
    EXPECT_EQ(replaceMany("54321", five), "edcba");
}

TEST(TextCuts, LeftOfFirstAndRightOfLastMarker) {
    struct Case {
        std::string text;
        std::string marker;
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {"a=b=c", "=", "a", "c"},
        {"a==b==c", "==", "a", "c"},
        {"abc", "=", "", ""},
        {"=abc", "=", "", "abc"},
        {"abc=", "=", "abc", ""},
        {"aaa", "aa", "", ""},  // the last occurrence starts at the second 'a'
        {"abc", "", "", ""},
        {"A=b", "a", "", ""},  // case-sensitive
        {"x" + kZhong + kWen + "y", kAcross, "", ""},
        {kZhong + "/" + kWen + "/" + kZhong, "/", kZhong, kZhong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textLeftOf(c.text, c.marker), c.left) << "text: " << c.text;
        EXPECT_EQ(textRightOf(c.text, c.marker), c.right) << "text: " << c.text;
    }
}

TEST(TextBetween, TakesTextBetweenFirstLeftAndNextRight) {
    const std::string quote(kQuotePlaceholder);
    struct Case {
        std::string text;
        std::string left;
        std::string right;
        std::string expected;
    };
    const Case cases[] = {
        {"<b>x</b>", "<b>", "</b>", "x"},
        {"[a][b]", "[", "]", "a"},
        {"[]", "[", "]", ""},
        {"[abc", "[", "]", ""},
        {"]abc[", "[", "]", ""},  // the right marker only before the left one
        {"abc]", "[", "]", ""},
        {"src=\"pic.jpg\" alt", "src=" + quote, quote, "pic.jpg"},
        {"k=\"v\"", "k=\"", "\"", "v"},
        {"(" + kZhong + kWen + ")", "(", ")", kZhong + kWen},
        // The left marker's bytes also straddle 中文; only the real character counts.
        {"<" + kZhong + kWen + kAcross + ">", kAcross, ">", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textBetween(c.text, c.left, c.right), c.expected) << "text: " << c.text;
    }
}

TEST(TextBetween, PlaceholderIsTheGbkText) {
    // "#引号" in GBK.
    EXPECT_EQ(kQuotePlaceholder, "#\xD2\xFD\xBA\xC5");
}

TEST(DistinctTexts, KeepsFirstOfEqualEntriesInOrder) {
    std::vector<std::string> texts = {"b", "a", "b", "c", "a", "A", kZhong, kZhong};
    EXPECT_EQ(distinctTexts(texts), 5u);
    EXPECT_EQ(texts, (std::vector<std::string>{"b", "a", "c", "A", kZhong}));

    // Long entries (beyond the small-string buffer) move correctly too.
    const std::string longText(100, 'x');
    std::vector<std::string> longTexts = {"y", longText, "y", longText + "z", longText};
    EXPECT_EQ(distinctTexts(longTexts), 3u);
    EXPECT_EQ(longTexts, (std::vector<std::string>{"y", longText, longText + "z"}));

    std::vector<std::string> empty;
    EXPECT_EQ(distinctTexts(empty), 0u);

    // Many entries take another way; the result is the same.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back(std::to_string((i * 5) % 7) + (i % 2 ? longText : ""));
    EXPECT_EQ(distinctTexts(many), 14u);
    EXPECT_EQ(many[0], "0");
    EXPECT_EQ(many[1], "5" + longText);
    EXPECT_EQ(many[2], "3");
    EXPECT_EQ(many[13], "2" + longText);
}

TEST(RandomInt, StaysInRangeAndReachesEveryValue) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = randomInt(-3, 2);
        ASSERT_GE(value, -3);
        ASSERT_LE(value, 2);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);

    for (int i = 0; i < 100; ++i) EXPECT_EQ(randomInt(7, 7), 7);
}

TEST(RandomInt, WideRangesReachOnlyTheirLowest32768Values) {
    struct Case {
        int lowest;
        int highest;
    };
    // A highest of 0 counts as INT_MAX; the full int range makes the divisor wrap to 0.
    const Case cases[] = {{0, 1000000}, {5, 0}, {-100, 0}, {INT_MIN, INT_MAX}, {INT_MIN, -1}};
    for (const Case& c : cases) {
        int largestOffset = 0;
        for (int i = 0; i < 2000; ++i) {
            const long long offset = static_cast<long long>(randomInt(c.lowest, c.highest)) - c.lowest;
            ASSERT_GE(offset, 0) << c.lowest << ".." << c.highest;
            ASSERT_LE(offset, 32767) << c.lowest << ".." << c.highest;
            largestOffset = std::max(largestOffset, static_cast<int>(offset));
        }
        // 2000 draws of 15 bits all below 1000 would mean the draw is broken.
        EXPECT_GT(largestOffset, 1000) << c.lowest << ".." << c.highest;
    }
}

TEST(SeedRandom, ASeedFixesTheDrawsOfItsThreadToTheDocumentedRule) {
    // Each draw is lowest + (r mod (highest - lowest + 1)) of the 15 lowest bits r of the next
    // std::mt19937 output, unsigned 32-bit arithmetic throughout.
    constexpr std::uint32_t seed = 20240506;
    struct Range {
        int lowest;
        int highest;
    };
    const Range ranges[] = {{0, 999}, {-3, 2}, {'A', 'Z'}, {7, 7}, {5, 0}, {INT_MIN, INT_MAX}, {0, 1000000}};
    std::mt19937 reference(seed);
    seedRandom(seed);
    for (int round = 0; round < 50; ++round) {
        for (const Range& range : ranges) {
            const auto r = static_cast<std::uint32_t>(reference() & 0x7FFFu);
            const std::uint32_t highest = range.highest == 0 ? 2147483647u : static_cast<std::uint32_t>(range.highest);
            const std::uint32_t divisor = highest - static_cast<std::uint32_t>(range.lowest) + 1u;
            const auto expected =
                static_cast<int>(static_cast<std::uint32_t>(range.lowest) + (divisor == 0 ? r : r % divisor));
            ASSERT_EQ(randomInt(range.lowest, range.highest), expected)
                << "round " << round << ", " << range.lowest << ".." << range.highest;
        }
    }
}

TEST(SeedRandom, TheSameSeedRepeatsTheDrawsAndOtherThreadsKeepTheirOwn) {
    const auto draws = [] {
        std::vector<int> values;
        for (int i = 0; i < 100; ++i) values.push_back(randomInt(0, 999));
        return values;
    };
    seedRandom(12345);
    const std::vector<int> first = draws();
    seedRandom(12345);
    EXPECT_EQ(draws(), first);
    seedRandom(54321);
    EXPECT_NE(draws(), first);

    // randomIntText draws from the same generator, whichever bound comes first.
    seedRandom(12345);
    EXPECT_EQ(randomIntText(0, 999), std::to_string(first[0]));
    EXPECT_EQ(randomIntText(999, 0), std::to_string(first[1]));

    // A seed given on another thread, and that thread's draws, leave this thread's draws alone.
    seedRandom(12345);
    EXPECT_EQ(randomInt(0, 999), first[0]);
    std::vector<int> elsewhere;
    std::thread([&] {
        seedRandom(54321);
        elsewhere = draws();
    }).join();
    EXPECT_NE(elsewhere, first);
    EXPECT_EQ(randomInt(0, 999), first[1]);
    EXPECT_EQ(randomInt(0, 999), first[2]);
}

TEST(RandomIntText, EitherOrderOfBounds) {
    EXPECT_EQ(randomIntText(-3, -3), "-3");
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        const std::string text = randomIntText(12, 10);
        ASSERT_TRUE(text == "10" || text == "11" || text == "12") << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace goods
