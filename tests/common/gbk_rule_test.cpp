// The one GBK character rule, through every layer that splits text into characters: the rule
// itself, the text utilities, the JSON layer in both directions, and the converter from an
// imported UTF-8 file to its record. "€" is the single byte 0x80 in code page 936.

#include "common/encoding.h"
#include "common/gbk.h"
#include "common/text.h"
#include "converter/core/layout_table.h"
#include "converter/core/row_conversion.h"
#include "converter/core/source_files.h"
#include "json/json_doc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace goods {
namespace {

const std::string euro = "\x80";
const std::string lead = "\xB1";        // a lead byte with no trail after it in these cases
const std::string joinedBackslash = "\x81\x5C";  // "乗": its trail is a backslash

TEST(GbkRule, CharacterLengths) {
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"a", 1},
        {euro + "a", 1},
        {"\xFF\x41", 1},
        {joinedBackslash, 2},
        {"\xD6\xD0", 2},  // 中
        {"\x81\x40", 2},
        {"\xFE\xFE", 2},
        {"\x81\x7F", 1},    // 0x7F is no trail
        {"\x81\xFF", 1},
        {lead + "\"", 1},
        {lead + "\x01", 1},
        {lead, 1},          // at the end
        {lead + "a", 2},    // 'a' is a trail byte
    };
    for (const auto& c : cases) EXPECT_EQ(gbk::characterLength(c.text, 0), c.length) << testing::PrintToString(c.text);
}

TEST(GbkRule, TextsCutForShowingEndAtAWholeCharacter) {
    const std::string zhong = "\xD6\xD0";  // 中
    const struct {
        std::string text;
        std::size_t limit;
        std::size_t kept;
    } cases[] = {
        {"abc", 5, 3},                    // short enough: whole
        {"abcdef", 4, 4},                 // single bytes: at the limit
        {"a" + zhong + "b", 2, 1},        // the limit inside 中: before it
        {"a" + zhong + "b", 3, 3},        // 中 whole
        {zhong + joinedBackslash, 3, 2},  // a backslash trail stays with its lead
        {lead + "\"" + zhong, 2, 2},     // a stray lead byte is one character of its own
        {zhong, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbk::wholeCharactersWithin(c.text, c.limit), c.kept)
            << testing::PrintToString(c.text) << " within " << c.limit;
    }
}

TEST(GbkRule, TextSearchesSeeLoneBytesAsCharacters) {
    EXPECT_EQ(findText(euro + "a", "a"), 2);
    EXPECT_EQ(findText("x" + euro, euro), 2);           // "€" at the end of the text
    EXPECT_EQ(findText(euro + "A", "a", 1, true), 2);   // the letter after "€" still folds
    EXPECT_EQ(findText(lead + "\"", "\""), 2);          // a stray lead does not hide the quote
    EXPECT_EQ(findText(lead + "a", "a"), -1);           // but a trail byte belongs to its lead
    EXPECT_EQ(findText(joinedBackslash, "\\"), -1);
    EXPECT_EQ(textLeftOf("ab" + euro + "c", "c"), "ab" + euro);
    EXPECT_EQ(textLeftOf("ab" + euro, euro), "ab");
    EXPECT_EQ(textRightOf(euro + "=" + euro + "=x", "="), "x");
    EXPECT_EQ(textBetween("[" + euro + "]", "[", "]"), euro);
    EXPECT_EQ(replaceAll("a" + euro + "a", "a", "b", true), "b" + euro + "b");
}

// A document holding one text, read in the GBK text mode and written again.
struct JsonCase {
    const char* what;
    std::string json;                 // as read
    std::optional<std::string> text;  // the text inside; none when the JSON must be refused
};

TEST(GbkRule, JsonTextModeReadsEveryByteAsTheRuleSays) {
    const JsonCase cases[] = {
        {"euro at the end of a string", "[\"a" + euro + "\"]", "a" + euro},
        {"euro in the middle", "[\"a" + euro + "b\"]", "a" + euro + "b"},
        {"euro alone", "[\"" + euro + "\"]", euro},
        {"lone lead before the quote", "[\"" + lead + "\"]", lead},
        {"0xFF before the quote", "[\"\xFF\"]", std::string("\xFF")},
        {"a lead takes a backslash as its trail", "[\"" + lead + "\\\"]", lead + "\\"},
        {"a trail backslash stays in its character", "[\"" + joinedBackslash + "\"]", joinedBackslash},
        {"a control byte after a lead is still a control byte", "[\"" + lead + "\x01\"]", std::nullopt},
        {"a text cut after a lead", "[\"" + lead, std::nullopt},
        {"euro at the end of the file", "[\"a\"]" + euro, std::nullopt},
    };
    for (const JsonCase& c : cases) {
        JsonDoc doc;
        const bool parsed = doc.parse(c.json, JSON_ANSI_TEXT);
        ASSERT_EQ(parsed, c.text.has_value()) << c.what;
        if (!parsed) continue;
        EXPECT_EQ(doc.textAt("0"), *c.text) << c.what;
        EXPECT_EQ(doc.toJson(), std::optional<std::string>(c.json)) << c.what;
    }
}

TEST(GbkRule, EveryTextWrittenReadsBackAlsoAsUtf8) {
    // Every high byte before a quote, a backslash, a control byte and the end of the text. A lead
    // byte standing alone before a byte that is written escaped cannot be kept: the escape's
    // backslash would read as its trail. It is no character, and it is written as "?".
    for (int high = 0x80; high <= 0xFF; ++high) {
        for (const std::string after : {"\"", "\\", "\x01", "\n", ""}) {
            const std::string highByte(1, static_cast<char>(high));
            const std::string text = "x" + highByte + after;
            const bool escapedAfterLoneLead = gbk::isLeadByte(static_cast<unsigned char>(high)) && after != "\\" &&
                                              !after.empty();
            const std::string expected = "x" + (escapedAfterLoneLead ? std::string("?") : highByte) + after;
            JsonDoc doc;
            ASSERT_TRUE(doc.parse("[]", JSON_ANSI_TEXT));
            ASSERT_TRUE(doc.setTextAt("0", text));
            const std::optional<std::string> written = doc.toJson();
            ASSERT_TRUE(written.has_value());
            JsonDoc again;
            ASSERT_TRUE(again.parse(*written, JSON_ANSI_TEXT)) << testing::PrintToString(*written);
            EXPECT_EQ(again.textAt("0"), expected) << testing::PrintToString(*written);
            // The UTF-8 form of a record is the same JSON converted: it must read as strict JSON.
            JsonDoc strict;
            EXPECT_TRUE(strict.parse(localToUtf8(*written))) << testing::PrintToString(*written);
        }
    }
}

// A UTF-8 source whose title ends in "€" just before its closing quote converts, and its record
// holds the byte 0x80 (or "€" in UTF-8 when the record is written as UTF-8).
TEST(GbkRule, ConverterImportsAUtf8SourceWithEuroBeforeAQuote) {
    const struct {
        const char* layout;
        std::string source;  // UTF-8
    } cases[] = {
        {"pdd格式2",
         R"({"result":{"goods_id":1,"goods_name":"杯€","gallery":[{"url":"m","type":1},{"url":"d","type":2}],)"
         R"("sku_list":[{"sku_id":9,"normal_price":3990,"group_price":4900}]}})"},
        {"天梯转8",
         R"({"id":"18","标题":"毛毯€","主图":["m1"],"详情图":["d1"],"sku信息":[{"normal_price":1200,"group_price":999}]})"},
    };
    for (const auto& c : cases) {
        for (const std::string& format : {std::string(c.layout), std::string("auto")}) {
            for (const auto encoding : {converter::RecordEncoding::Gbk, converter::RecordEncoding::Utf8}) {
                converter::ReaderWorkspace workspace;
                const converter::RowConversion row =
                    converter::convertRow(converter::importedText(c.source), *converter::layoutIndexFromName(format),
                                          workspace, encoding);
                ASSERT_EQ(row.outcome, converter::RowConversion::Outcome::Record)
                    << c.layout << " " << format << ": " << localToUtf8(row.status);
                EXPECT_EQ(converter::layoutName(row.layoutIndex), c.layout);
                const bool gbkRecord = encoding == converter::RecordEncoding::Gbk;
                const std::string title = gbkRecord ? utf8ToLocal(c.layout == std::string("pdd格式2") ? "杯" : "毛毯") + euro
                                                    : (c.layout == std::string("pdd格式2") ? "杯€" : "毛毯€");
                EXPECT_NE(workspace.output.find("\"goodsName\":\"" + title + "\""), std::string::npos)
                    << workspace.output;
                JsonDoc record;
                EXPECT_TRUE(record.parse(workspace.output, gbkRecord ? JSON_ANSI_TEXT : 0u)) << workspace.output;
            }
        }
    }
}

}  // namespace
}  // namespace goods
