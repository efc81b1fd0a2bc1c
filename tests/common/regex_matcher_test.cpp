/*
 * Exercises RegexMatcher by running a pattern over GBK text with execute() and then reading the
 * stored results by number. Matches and groups count from 1, and each run replaces the results of
 * the one before, including when it fails. The tables cover the flags, the pattern dialect and
 * empty matches; the other tests cover the quote placeholder, out-of-range reads, failed patterns,
 * reuse and a large subject.
 */
#include "common/regex_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace goods {
namespace {

const std::string kZhong = "\xD6\xD0";  // 中, GBK
const std::string kGuo = "\xB9\xFA";    // 国
const std::string kWen = "\xCE\xC4";    // 文

// Collects the full text of every match of the last run, in order. Numbering starts at 1, so the
// loop includes matchCount() itself.
std::vector<std::string> allMatches(const RegexMatcher& matcher) {
    std::vector<std::string> texts;
    for (int m = 1; m <= matcher.matchCount(); ++m) texts.push_back(matcher.matchText(m));
    return texts;
}

const std::string kImages = "<p><img SRC=\"http://a/1.jpg\"><img src=\"http://a/2.png\" alt=\"\"></p>";

TEST(RegexMatcher, DefaultsIgnoreCaseAndFindEveryMatch) {
    RegexMatcher matcher;
    // The pattern is lower case but the first attribute is "SRC": it matches, and the returned
    // text keeps the subject's own case. The lazy group stops at the first closing quote.
    ASSERT_TRUE(matcher.execute("src=\"(.*?)\"", kImages));
    EXPECT_EQ(matcher.matchCount(), 2);
    EXPECT_EQ(matcher.groupCount(), 1);
    EXPECT_EQ(matcher.matchText(1), "SRC=\"http://a/1.jpg\"");
    EXPECT_EQ(matcher.groupText(1, 1), "http://a/1.jpg");
    EXPECT_EQ(matcher.groupText(2, 1), "http://a/2.png");

    ASSERT_TRUE(matcher.execute("[0-9]", "a1b22c3d"));
    EXPECT_EQ(allMatches(matcher), (std::vector<std::string>{"1", "2", "2", "3"}));
    EXPECT_EQ(matcher.groupCount(), 0);
}

TEST(RegexMatcher, QuotePlaceholder) {
    const std::string quote(kQuotePlaceholder);
    const std::string pattern = "src=" + quote + "(.*?)" + quote;
    RegexMatcher matcher;
    // The first three flags repeat the defaults (ignore case, multiline, global); they are spelled
    // out only to reach the last one, which turns the placeholder on.
    ASSERT_TRUE(matcher.execute(pattern, kImages, false, true, true, true));
    EXPECT_EQ(allMatches(matcher), (std::vector<std::string>{"SRC=\"http://a/1.jpg\"", "src=\"http://a/2.png\""}));
    EXPECT_EQ(matcher.groupText(2, 1), "http://a/2.png");

    // Off, the placeholder's own characters are looked for.
    ASSERT_TRUE(matcher.execute(pattern, kImages));
    EXPECT_EQ(matcher.matchCount(), 0);
    ASSERT_TRUE(matcher.execute(pattern, "src=" + quote + "x" + quote));
    EXPECT_EQ(matcher.matchCount(), 1);
    EXPECT_EQ(matcher.groupText(1, 1), "x");
}

TEST(RegexMatcher, FlagsChangeTheMatches) {
    struct Case {
        std::string name;
        std::string pattern;
        std::string subject;
        bool caseSensitive;
        bool multiline;
        bool global;
        std::vector<std::string> matches;
    };
    // In the "lines" rows the subject mixes "\n" and "\r\n". With multiline on, "$" matches ahead
    // of the whole "\r\n", so the second match is "34" without a "\r". With it off, the digits
    // would have to span the entire text, so nothing matches, yet execute() still succeeds.
    const Case cases[] = {
        {"case-sensitive", "src", "SRC src Src", true, true, true, {"src"}},
        {"case ignored", "src", "SRC src Src", false, true, true, {"SRC", "src", "Src"}},
        {"first match only", "[0-9]+", "a12b34", false, true, false, {"12"}},
        {"lines", "^[0-9]+$", "12\n34\r\n56", false, true, true, {"12", "34", "56"}},
        {"no lines", "^[0-9]+$", "12\n34\r\n56", false, false, true, {}},
        {"start of text only", "^[0-9]+", "12\n34", false, false, true, {"12"}},
        // Without multiline "$" is the very end, not before a final line break.
        {"end of text only", "b$", "ab\n", false, false, true, {}},
        {"end of line", "b$", "ab\n", false, true, true, {"b"}},
        {"dot stops at line breaks", "a.b", "a\nb a\rb axb", false, true, true, {"axb"}},
    };
    RegexMatcher matcher;
    for (const Case& c : cases) {
        ASSERT_TRUE(matcher.execute(c.pattern, c.subject, c.caseSensitive, c.multiline, c.global)) << c.name;
        EXPECT_EQ(allMatches(matcher), c.matches) << c.name;
    }
}

TEST(RegexMatcher, DialectDetails) {
    struct Case {
        std::string name;
        std::string pattern;
        std::string subject;
        std::vector<std::string> matches;
    };
    // For the unset group, "(a)?" takes nothing, "\1" then matches empty text and "b" completes
    // the match; a dialect where such a reference fails would find nothing. The dot row works only
    // if matching goes by character, since the character between the two ends is two bytes long.
    const Case cases[] = {
        {"unicode escape", "\\u4E2D", "a" + kZhong + "b", {kZhong}},
        {"hex escape", "\\x41", "zAz", {"A"}},
        {"lazy", "<.+?>", "<a><b>", {"<a>", "<b>"}},
        {"greedy", "<.+>", "<a><b>", {"<a><b>"}},
        {"back reference to an unset group", "(a)?\\1b", "b", {"b"}},
        {"dot is one Chinese character",
         kZhong + "." + kWen,
         kZhong + kGuo + kWen + kZhong + kWen,
         {kZhong + kGuo + kWen}},
        {"class of Chinese characters", "[" + kZhong + kWen + "]+", "x" + kWen + kZhong + "y" + kGuo, {kWen + kZhong}},
    };
    RegexMatcher matcher;
    for (const Case& c : cases) {
        ASSERT_TRUE(matcher.execute(c.pattern, c.subject)) << c.name;
        EXPECT_EQ(allMatches(matcher), c.matches) << c.name;
    }
}

TEST(RegexMatcher, EmptyMatchesAlwaysAdvance) {
    struct Case {
        std::string name;
        std::string pattern;
        std::string subject;
        std::vector<std::string> matches;
    };
    // In "axxb" the matches are: empty before "a", "xx", empty before "b", and empty at the end.
    // After an empty match the search has to step forward by one character, or it would find the
    // same place forever. The two Chinese characters have three boundaries, whereas stepping by
    // bytes would give five positions.
    const Case cases[] = {
        {"star", "x*", "axxb", {"", "xx", "", ""}},
        {"empty subject", "x*", "", {""}},
        // One empty match per character boundary, not per byte.
        {"between Chinese characters", "", kZhong + kWen, {"", "", ""}},
        // "\r\n" is one line break: "^" does not match between its two bytes.
        {"line starts", "^", "a\r\nb\nc", {"", "", ""}},
    };
    RegexMatcher matcher;
    for (const Case& c : cases) {
        ASSERT_TRUE(matcher.execute(c.pattern, c.subject)) << c.name;
        EXPECT_EQ(allMatches(matcher), c.matches) << c.name;
    }
}

TEST(RegexMatcher, GroupsAndOutOfRangeReaders) {
    RegexMatcher matcher;
    // The subject is a temporary that is gone after this statement, so the reads below must rely
    // on text the matcher keeps itself. Match 1 comes from the second alternative and match 2 from
    // the first.
    ASSERT_TRUE(matcher.execute("(a)|(" + kZhong + ")", "b" + kZhong + "a"));
    ASSERT_EQ(matcher.matchCount(), 2);
    EXPECT_EQ(matcher.groupCount(), 2);
    // A group that took no part in its match yields "".
    EXPECT_EQ(matcher.groupText(1, 1), "");
    EXPECT_EQ(matcher.groupText(1, 2), kZhong);
    EXPECT_EQ(matcher.groupText(2, 1), "a");
    EXPECT_EQ(matcher.groupText(2, 2), "");

    // Numbers outside the range give "" just as an unset group does, so callers needing the
    // difference must check the counts.
    EXPECT_EQ(matcher.matchText(0), "");
    EXPECT_EQ(matcher.matchText(3), "");
    EXPECT_EQ(matcher.matchText(-1), "");
    EXPECT_EQ(matcher.groupText(1, 0), "");
    EXPECT_EQ(matcher.groupText(1, 3), "");
    EXPECT_EQ(matcher.groupText(0, 1), "");
    EXPECT_EQ(matcher.groupText(3, 1), "");
}

TEST(RegexMatcher, NoMatchAndFailures) {
    RegexMatcher matcher;
    EXPECT_EQ(matcher.matchCount(), 0);  // nothing run yet
    EXPECT_EQ(matcher.matchText(1), "");

    // True means the pattern ran, not that it matched; matchCount() tells that. Without a match
    // groupCount() is 0 too, although the pattern has a group.
    EXPECT_TRUE(matcher.execute("([0-9]+)", "no digits"));
    EXPECT_EQ(matcher.matchCount(), 0);
    EXPECT_EQ(matcher.groupCount(), 0);
    EXPECT_EQ(matcher.groupText(1, 1), "");

    // A failed run drops the results of the one before.
    ASSERT_TRUE(matcher.execute("([0-9]+)", "a1"));
    ASSERT_EQ(matcher.matchCount(), 1);
    EXPECT_FALSE(matcher.execute("(abc", "abc"));
    EXPECT_EQ(matcher.matchCount(), 0);
    EXPECT_EQ(matcher.groupCount(), 0);
    EXPECT_EQ(matcher.matchText(1), "");

    // A repeat whose minimum exceeds its maximum is refused as a bad pattern.
    EXPECT_FALSE(matcher.execute("a{2,1}", "aa"));
    EXPECT_EQ(matcher.matchCount(), 0);
}

TEST(RegexMatcher, SecondRunReplacesTheFirst) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.execute("(a)(b)", "ab ab ab"));
    ASSERT_EQ(matcher.matchCount(), 3);
    // Goes from three matches with two groups to one match with none, so anything left over from
    // the first run would show up in the reads below.
    ASSERT_TRUE(matcher.execute("[0-9]", "x7"));
    EXPECT_EQ(matcher.matchCount(), 1);
    EXPECT_EQ(matcher.matchText(1), "7");
    EXPECT_EQ(matcher.groupCount(), 0);
    EXPECT_EQ(matcher.matchText(2), "");

    // Results travel with the object and stay readable after a move.
    RegexMatcher moved = std::move(matcher);
    EXPECT_EQ(moved.matchText(1), "7");
}

TEST(RegexMatcher, ManyMatchesInALargeSubject) {
    std::string subject;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string id = std::to_string(i);
        // Two-byte characters surround every id, so a slip in converting match positions back to
        // bytes would add up along the subject and spoil later ids.
        subject += kZhong + "id=" + id + ";" + kWen + "\n";
        expected.push_back(id);
    }
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.execute("id=([0-9]+);", subject));
    ASSERT_EQ(matcher.matchCount(), 20000);
    for (int m = 1; m <= matcher.matchCount(); ++m) {
        // Match m holds id m - 1, as matches count from 1 and ids from 0.
        ASSERT_EQ(matcher.groupText(m, 1), expected[static_cast<std::size_t>(m - 1)]) << m;
    }
}

}  // namespace
}  // namespace goods
