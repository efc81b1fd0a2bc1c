#include "json/json_doc.h"

#include "common/encoding.h"
#include "common/encoding_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace goods {
namespace {

// GBK bytes, spelled out so the test does not depend on the source file's encoding.
const std::string zhong = "\xD6\xD0";          // 中
const std::string withBackslash = "\x81\x5C";  // 乗: second byte is '\'
const std::string zhen = "\xD5\xE6";           // 真
const std::string jia = "\xBC\xD9";            // 假

// Uses EXPECT_TRUE because the ASSERT macros return void and cannot stand in a function that
// returns a document. When a parse fails the caller still gets an instance, an empty one, so its
// own expectations run and fail as well.
JsonDoc parsed(const std::string& text, std::uint32_t flags = 0) {
    JsonDoc doc;
    EXPECT_TRUE(doc.parse(text, flags)) << text;
    return doc;
}

TEST(JsonDocParse, AcceptsAndRejectsWholeDocuments) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Any kind of value may be the root, with white space around it. Empty text, a second value,
    // trailing commas, comments, NaN, single quotes and leading zeros are all refused.
    const std::vector<Case> cases = {
        {"{}", true},          {"[]", true},           {" \t\r\n{\"a\":1} \n", true},
        {"12", true},          {"\"x\"", true},        {"", false},
        {"   ", false},        {"{\"a\":1} x", false}, {"{\"a\":1}{}", false},
        {"{\"a\":1,}", false}, {"[1,2,]", false},      {"{/*c*/}", false},
        {"// c\n{}", false},   {"[NaN]", false},       {"[Infinity]", false},
        {"{'a':1}", false},    {"[01]", false},        {"{\"a\" 1}", false},
    };
    for (const Case& c : cases) {
        // These texts are pure ASCII, so the text mode must make no difference to what the grammar
        // accepts.
        for (const std::uint32_t flags : {0u, JSON_ANSI_TEXT}) {
            JsonDoc doc;
            EXPECT_EQ(doc.parse(c.text, flags), c.accepted) << "'" << c.text << "' flags " << flags;
            EXPECT_EQ(doc.isEmpty(), !c.accepted) << c.text;
        }
    }
}

TEST(JsonDocParse, ZeroBytesAreContentInAStringAndTheEndOfACString) {
    JsonDoc doc;
    // The explicit lengths matter: a std::string built from the literal alone would stop at the
    // first zero byte. Here 7 bytes of JSON, the zero and 7 more bytes make 15, and the zero
    // counts as content after the document.
    EXPECT_FALSE(doc.parse(std::string("{\"a\":1}\0garbage", 15)));
    EXPECT_FALSE(doc.parse(std::string("{\"a\":1}\0", 8)));
    EXPECT_FALSE(doc.parse(std::string("{\"a\":\"x\0y\"}", 11)));
    // A plain literal arrives as a C string, so reading ends at the zero byte and the garbage
    // behind it is not seen.
    EXPECT_TRUE(doc.parse("{\"a\":1}\0garbage"));
    EXPECT_EQ(doc.intAt("a"), 1);
    // The cast gives the null a C-string type; a null text counts as a failed parse.
    EXPECT_FALSE(doc.parse(static_cast<const char*>(nullptr)));
}

TEST(JsonDocParse, FailedParseLeavesTheInstanceEmptyNotHoldingTheOldDocument) {
    JsonDoc doc;
    ASSERT_TRUE(doc.parse("{\"a\":1}"));
    EXPECT_FALSE(doc.parse("{\"a\":"));
    EXPECT_TRUE(doc.isEmpty());
    // An empty path asks for the root here, so None shows that no root is left, not merely that a
    // member is gone.
    EXPECT_EQ(doc.typeAt(""), JsonValueType::None);
    EXPECT_EQ(doc.intAt("a"), 0);
    EXPECT_FALSE(doc.toJson().has_value());
    // The instance stays usable after a failure, and the next document starts from nothing: "a"
    // must not come back beside "b".
    EXPECT_TRUE(doc.parse("{\"b\":2}"));
    EXPECT_EQ(doc.intAt("b"), 2);
    EXPECT_EQ(doc.typeAt("a"), JsonValueType::None);
}

TEST(JsonDocParse, GbkModeTakesASecondByteAsPartOfTheCharacter) {
    // The last two bytes before the closing quote are 0x87 0x5C. If 0x5C were read as an escape,
    // it would take the quote with it and the string would run on past its end.
    const std::string title = zhong + withBackslash + "\x87\x5C";  // ends on a '\' second byte
    const std::string text = "{\"title\":\"" + title + "\"}";

    JsonDoc gbk;
    ASSERT_TRUE(gbk.parse(text, JSON_ANSI_TEXT));
    EXPECT_EQ(gbk.textAt("title"), title);

    JsonDoc plain;
    EXPECT_FALSE(plain.parse(text)) << "GBK bytes are not UTF-8";
}

TEST(JsonDocParse, GbkModeNeverLetsALeadByteSwallowAQuote) {
    // A quote is no trail byte: the lead stands alone and the quote ends the string.
    JsonDoc doc;
    ASSERT_TRUE(doc.parse("[\"\xB1\"]", JSON_ANSI_TEXT));
    EXPECT_EQ(doc.textAt("0"), "\xB1");
    EXPECT_FALSE(doc.parse("[\"\xB1\"\"]", JSON_ANSI_TEXT)) << "the second quote is left over";
    // The text ends right after the lead byte, so looking for a trail byte must stop at the end of
    // the text.
    EXPECT_FALSE(doc.parse(std::string("[\"\xB1", 3), JSON_ANSI_TEXT));
}

// Runs without escapes are copied in one piece, plain ASCII eight bytes at a time: a character
// that ends the run (a '\' second byte, an escape, a lone high byte, a quote) reads the same at
// every place of a word.
TEST(JsonDocParse, EveryCharacterReadsTheSameWhereverItStandsInAString) {
    // "written" and "read" differ only where an escape is decoded. The unicode escape gives UTF-8
    // bytes even in GBK mode, since escapes are not converted to the document's encoding.
    const struct {
        const char* what;
        std::string written;  // as it stands between the quotes
        std::string read;
        std::uint32_t flags;
    } cases[] = {
        {"second byte '\\'", withBackslash, withBackslash, JSON_ANSI_TEXT},
        {"GBK then escaped quote", zhong + "\\\"", zhong + "\"", JSON_ANSI_TEXT},
        {"escaped backslash", "\\\\", "\\", JSON_ANSI_TEXT},
        {"escaped line break", "\\n", "\n", JSON_ANSI_TEXT},
        {"lone high byte", "\xFF", "\xFF", JSON_ANSI_TEXT},
        {"unicode escape", "\\u4E2D", "\xE4\xB8\xAD", JSON_ANSI_TEXT},
        {"UTF-8 before an escaped quote", "\xC3\xA9\\\"", "\xC3\xA9\"", 0},
        {"UTF-8 before an escaped backslash", "\xE4\xB8\xAD\\\\", "\xE4\xB8\xAD\\", 0},
    };
    for (const auto& c : cases) {
        // Places 0 to 17 move the character through every position of an eight-byte word twice
        // over, with two more to spare.
        for (std::size_t place = 0; place < 18; ++place) {
            const std::string before(place, 'a');
            // Twelve plain bytes leave room for a full word after the character, so the fast
            // copying has to resume correctly as well as stop.
            const std::string after = "bcdefghijk/~";
            JsonDoc doc;
            // The second element holds the character alone, with no plain bytes on either side, so
            // it also meets the closing quote directly.
            ASSERT_TRUE(doc.parse("[\"" + before + c.written + after + "\",\"" + c.written + "\"]", c.flags))
                << c.what << " at " << place;
            EXPECT_EQ(doc.textAt("0"), before + c.read + after) << c.what << " at " << place;
            EXPECT_EQ(doc.textAt("1"), c.read) << c.what;
        }
    }
    // A control byte ends the run and fails the parse wherever it stands.
    for (std::size_t place = 0; place < 18; ++place) {
        JsonDoc doc;
        EXPECT_FALSE(doc.parse("[\"" + std::string(place, 'a') + "\x01" + "tail\"]", JSON_ANSI_TEXT)) << place;
    }
}

// A document read in place keeps the text its strings point into for as long as it lives: through
// stores, copies to other documents, a move, changed texts; a failed parse or a clear empties it.
TEST(JsonDocParse, ADocumentReadInPlaceKeepsItsTextWhileItLives) {
    JsonDoc doc;
    std::string text = "{\"name\":\"" + zhong + "\\n\",\"list\":[\"a\",\"b\\\"c\"],\"n\":12}";
    // The text is moved in because the document takes it over: its strings point into that buffer
    // instead of into copies.
    ASSERT_TRUE(doc.parseInPlace(std::move(text), JSON_ANSI_TEXT));
    // From here the document mixes strings that lie in its own text with strings stored later;
    // everything below must work for both kinds.
    EXPECT_TRUE(doc.setTextAt("added", std::string(100, 'x')));
    EXPECT_TRUE(doc.setTextAt("list/-", "d"));
    JsonDoc copy;
    ASSERT_TRUE(copy.parse("{}", JSON_ANSI_TEXT));
    // The copy is taken after "d" was appended, so the copied list has three elements, two read in
    // place and one stored.
    copy.setCopyAt("from", doc, "list");
    JsonDoc moved = std::move(doc);
    EXPECT_EQ(moved.textAt("name"), zhong + "\n");
    EXPECT_EQ(moved.textAt("list/1"), "b\"c");
    EXPECT_EQ(moved.intAt("n"), 12);
    EXPECT_EQ(copy.toJson(JSON_ANSI_TEXT), "{\"from\":[\"a\",\"b\\\"c\",\"d\"]}");
    // Texts cut to their first two bytes, where they stand or (added ones) as copies.
    ASSERT_TRUE(moved.shrinkTexts([](char*, std::size_t length) { return std::min<std::size_t>(length, 2); }, JSON_ANSI_TEXT));
    // Names are shortened along with values, so "list" is now found as "li", "added" as "ad" and
    // "name" as "na". The GBK character is exactly two bytes and stays whole, while the line break
    // after it is cut off.
    EXPECT_EQ(moved.textAt("li/1"), "b\"");
    EXPECT_EQ(moved.textAt("ad"), "xx");
    EXPECT_EQ(moved.textAt("na"), zhong);

    std::string bad = "[\"unterminated";
    EXPECT_FALSE(moved.parseInPlace(std::move(bad), JSON_ANSI_TEXT));
    EXPECT_TRUE(moved.isEmpty());
    std::string good = "[\"again\"]";
    // Without flags the default mode applies, so the instance changes both its text and its mode
    // after the failure.
    ASSERT_TRUE(moved.parseInPlace(std::move(good)));
    EXPECT_EQ(moved.textAt("0"), "again");
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());
}

// Giving back the unused part of a text read in place moves every string, keys included, to the
// front of it: the document reads the same, stores and copies still work, also after texts were
// changed where they stand.
TEST(JsonDocParse, ReleasingTheUnusedTextKeepsEveryString) {
    std::string text = "{\"name\":\"" + zhong + "\\n\",\"empty\":\"\",\"list\":[\"a\\\"b\",12,{\"k\":[\"\\u4e2d\",true]}],";
    // The extra spaces and the two-byte \t escapes leave bytes in the text that no decoded string
    // needs, which gives the release something to give back.
    for (int i = 0; i < 200; ++i) text += "\"key" + std::to_string(i) + "\":  [ \"value\\t" + std::to_string(i) + "\" ,  " + std::to_string(i) + " ],";
    text += "\"last\":null}";
    JsonDoc copied;
    // This document is read by copying and serves as the reference: whatever is done to the
    // in-place one, both must write the same JSON.
    ASSERT_TRUE(copied.parse(text, JSON_ANSI_TEXT));
    const std::string expected = copied.toJson(JSON_ANSI_TEXT).value();

    JsonDoc doc;
    std::string held = text;
    ASSERT_TRUE(doc.parseInPlace(std::move(held), JSON_ANSI_TEXT));
    doc.releaseUnusedText(text.size() + 1);  // shorter than asked: left alone
    EXPECT_EQ(doc.toJson(JSON_ANSI_TEXT), expected);
    // Stored between the read and the release, so the document holds a string outside its original
    // text when the others are moved.
    ASSERT_TRUE(doc.setTextAt("added", "copy"));
    // A threshold of 0 lets the release go ahead whatever the length of the text.
    doc.releaseUnusedText(0);
    ASSERT_TRUE(doc.setTextAt("added2", "copy2"));
    JsonDoc extracted;
    // Extracting walks strings that have just been moved, nested keys and decoded escapes
    // included, so a pointer left at an old place would show here.
    ASSERT_TRUE(doc.extractAt("list", extracted));
    EXPECT_EQ(extracted.toJson(JSON_ANSI_TEXT), copied.jsonAt("list", JSON_ANSI_TEXT));
    EXPECT_EQ(doc.textAt("key199/0"), "value\t199");
    // The reference gets the same stores in the same order, because members are written in the
    // order they were added.
    ASSERT_TRUE(copied.setTextAt("added", "copy"));
    ASSERT_TRUE(copied.setTextAt("added2", "copy2"));
    const std::string withAdded = copied.toJson(JSON_ANSI_TEXT).value();
    EXPECT_EQ(doc.toJson(JSON_ANSI_TEXT), withAdded);

    // Returning the full length changes no text, so the output must stay the same although every
    // string has been visited.
    ASSERT_TRUE(doc.shrinkTexts([](char*, std::size_t length) { return length; }, JSON_ANSI_TEXT));
    doc.releaseUnusedText(0);
    EXPECT_EQ(doc.toJson(JSON_ANSI_TEXT), withAdded);

    // Right after the read, and after texts shrunk where they stand (each loses its last byte),
    // nothing was stored: the strings are moved without their order being looked at first.
    JsonDoc untouched;
    // The string was moved from above, so it is filled again before it is used.
    held = text;
    ASSERT_TRUE(untouched.parseInPlace(std::move(held), JSON_ANSI_TEXT));
    untouched.releaseUnusedText(0);
    EXPECT_EQ(untouched.toJson(JSON_ANSI_TEXT), expected);
    // The empty text needs its own case: length is unsigned, and 0 - 1 would wrap round to a huge
    // value.
    ASSERT_TRUE(untouched.shrinkTexts([](char*, std::size_t length) { return length == 0 ? 0 : length - 1; },
                                      JSON_ANSI_TEXT));
    untouched.releaseUnusedText(0);
    // A second release finds the strings already at the front and must leave them readable.
    untouched.releaseUnusedText(0);
    EXPECT_EQ(untouched.memberNameAt("", 0), "nam");
    // The value was the GBK character and a line break; losing its last byte removes just the line
    // break.
    EXPECT_EQ(untouched.textAt("nam"), zhong);
    EXPECT_EQ(untouched.textAt("lis/0"), "a\"");
    // The key "k" has shrunk to an empty name, which is why the path has two slashes in a row. The
    // value loses the third byte of its UTF-8 character, as shrinking works on bytes and not on
    // characters.
    EXPECT_EQ(untouched.textAt("lis/2//0"), "\xE4\xB8");
    // Members 0 to 2 are "name", "empty" and "list", so index 3 is what was "key0".
    EXPECT_EQ(untouched.memberNameAt("", 3), "key");
    // "key0" to "key9" are all named "key" now. A lookup takes the first of equal names, so this
    // reads the value of "key0", "value\t0" without its last digit.
    EXPECT_EQ(untouched.textAt("key/0"), "value\t");
}

// Short texts leave the released text for their own values; around that length every text, name
// or value, with zero bytes and GBK inside, reads the same, and a shrink afterwards changes each once.
TEST(JsonDocParse, ReleasingTheUnusedTextKeepsTextsOfEveryLength) {
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= 24; ++length)
        texts.push_back(std::string(length, static_cast<char>('a' + length % 26)));
    texts.push_back(std::string("12345678901\0z", 13));
    texts.push_back(std::string("123456789012\0", 13));
    texts.push_back(zhong + zhong + zhong + "1");  // 13 bytes of GBK
    texts.push_back(zhong + zhong + zhong + "12");
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (const char c : text) out += c == '\0' ? std::string("\\u0000") : std::string(1, c);
        return out;
    };
    std::string source = "{";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        source += (i ? "," : "") + ("\"" + escaped(texts[i]) + "\":[\"" + escaped(texts[i]) + "\"]");
    }
    source += "}";
    JsonDoc doc;
    std::string held = source;
    ASSERT_TRUE(doc.parseInPlace(std::move(held), JSON_ANSI_TEXT));
    doc.releaseUnusedText(0);
    ASSERT_EQ(doc.sizeAt(""), texts.size());
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(doc.memberNameAt("", i), texts[i]) << i;
        EXPECT_EQ(doc.textOf(doc.elementOf(doc.memberValueAt("", i), 0)), texts[i]) << i;
    }
    ASSERT_TRUE(
        doc.shrinkTexts([](char*, std::size_t length) { return length == 0 ? 0 : length - 1; }, JSON_ANSI_TEXT));
    doc.releaseUnusedText(0);
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
        const std::string shrunk = texts[i].substr(0, texts[i].empty() ? 0 : texts[i].size() - 1);
        EXPECT_EQ(doc.memberNameAt("", i), shrunk) << i;
        EXPECT_EQ(doc.textOf(doc.elementOf(doc.memberValueAt("", i), 0)), shrunk) << i;
    }
}

// About six MiB of JSON in one text mode: objects whose names and strings run from empty to a few
// hundred bytes (and now and then tens of KB), full of escapes that shorten them, characters of
// the mode (GBK ones whose second byte is '\' or raw UTF-8), pairs and "\u0000", names that are
// such strings, each string right before a number or another string.
std::string largeText(bool gbkText) {
    const std::vector<std::string> pieces =
        gbkText ? std::vector<std::string>{zhong,  withBackslash, "\\n",  "\\\"",           "\\u4e2d", "\\u0000",
                                           "\\\\", "a",           "\x80", "\\ud83d\\ude00", "bc",      "\xFF"}
                : std::vector<std::string>{"\xE4\xB8\xAD",  "\\n", "\\\"",     "\\u4e2d",        "\\u0000",
                                           "\\\\",          "a",   "\xC3\xA9", "\\ud83d\\ude00", "bc",
                                           "\\u00e9\\u0041"};
    std::string text = "[";
    for (std::size_t i = 0; text.size() < (std::size_t{6} << 20); ++i) {
        std::string value;
        const std::size_t count = i % 211 == 0 ? 9000 : i % 41;
        for (std::size_t k = 0; k < count; ++k) value += pieces[(i + k * 5) % pieces.size()];
        const std::string n = std::to_string(i);
        text += (i == 0 ? "{\"k" : ",{\"k") + std::to_string(i % 50) + "\":\"" + value + "\",\"" + value + "\":" + n +
                ",\"a_long_member_name_" + std::to_string(i % 7) + "\":[\"" + value + "\",-" + n + ".5e1,\"\"," + n +
                "]}";
    }
    return text + "]";
}

// A large text read packed (each string moved to the text's front as it is read, the text behind
// the reader given back on the way) is the document a copy of it reads, in both modes, and stays
// so with its unused text given back afterwards; changing each text as it is read (UTF-8 to GBK,
// escapes changed at once or not) gives what changing them after an unpacked read gives. A text
// cut short fails as it does unpacked.
TEST(JsonDocParse, ALargeTextReadPackedIsTheDocumentACopyReads) {
    for (const std::uint32_t flags : {0u, JSON_ANSI_TEXT}) {
        SCOPED_TRACE(flags);
        const std::string text = largeText(flags != 0);
        JsonDoc copied;
        ASSERT_TRUE(copied.parse(text, flags));
        const std::string expected = copied.toJson(flags).value();
        JsonDoc packed;
        ASSERT_TRUE(packed.parseInPlace(std::string(text), flags, 0));
        EXPECT_EQ(packed.sizeAt(""), copied.sizeAt(""));
        EXPECT_TRUE(packed.toJson(flags) == expected);
        const std::string last = std::to_string(copied.sizeAt("") - 1);
        EXPECT_EQ(packed.jsonAt(last, flags), copied.jsonAt(last, flags));
        EXPECT_EQ(packed.textAt("211/k11"), copied.textAt("211/k11"));
        packed.releaseUnusedText(0);
        EXPECT_TRUE(packed.toJson(flags) == expected) << "with the unused text given back";

        JsonDoc cut;
        EXPECT_FALSE(cut.parseInPlace(text.substr(0, text.size() - 3), flags, 0));
        EXPECT_TRUE(cut.isEmpty());
    }
    const std::string utf8 = largeText(false);
    JsonDoc afterwards;
    ASSERT_TRUE(afterwards.parseInPlace(std::string(utf8), 0));
    ASSERT_TRUE(afterwards.shrinkTexts(utf8TextToLocalInPlace, JSON_ANSI_TEXT));
    const std::string expected = afterwards.toJson(JSON_ANSI_TEXT).value();
    for (const JsonDoc::EscapeShrink shrinkEscape : {JsonDoc::EscapeShrink{nullptr}, &codePointToLocal}) {
        JsonDoc asRead;
        ASSERT_TRUE(asRead.parseInPlaceShrinking(std::string(utf8), 0, utf8TextToLocalInPlace, JSON_ANSI_TEXT,
                                                 shrinkEscape, 0));
        EXPECT_TRUE(asRead.toJson(JSON_ANSI_TEXT) == expected) << (shrinkEscape ? "escapes changed at once" : "");
        asRead.releaseUnusedText(0);
        EXPECT_TRUE(asRead.toJson(JSON_ANSI_TEXT) == expected);
    }
}

TEST(JsonDocParse, PlainModeRequiresValidUtf8) {
    JsonDoc doc;
    EXPECT_TRUE(doc.parse("[\"\xE4\xB8\xAD\"]"));  // 中 in UTF-8
    EXPECT_EQ(doc.textAt("0"), "\xE4\xB8\xAD");
    // The three-byte sequence is cut short by the closing quote.
    EXPECT_FALSE(doc.parse("[\"\xE4\xB8\"]"));
    EXPECT_FALSE(doc.parse("[\"\xC0\xAF\"]"));  // overlong
    EXPECT_FALSE(doc.parse("[\"\xFF\"]"));
}

TEST(JsonDocParse, UnicodeEscapesBecomeUtf8BytesInBothModes) {
    for (const std::uint32_t flags : {0u, JSON_ANSI_TEXT}) {
        JsonDoc doc;
        // The last two escapes are a surrogate pair: 0x10000 + 0x3D * 0x400 + 0x200 is 0x1F600,
        // written in UTF-8 as F0 9F 98 80.
        ASSERT_TRUE(doc.parse("[\"\\u4e2d\\n\\/\\ud83d\\ude00\"]", flags));
        EXPECT_EQ(doc.textAt("0"), "\xE4\xB8\xAD\n/\xF0\x9F\x98\x80");
    }
}

// Every character of the basic plane written as an escape (hex digits in either case), beside
// plain bytes and right after another escape, reads as its UTF-8 bytes: in both modes, read in
// place and from a copy. Surrogates, pairs and bad escapes are read as before.
TEST(JsonDocParse, EveryBasicUnicodeEscapeReadsAsItsUtf8Bytes) {
    const auto utf8 = encoding_detail::utf8OfCodePoint;
    std::string text = "[";
    std::vector<std::string> expected;
    for (unsigned codePoint = 0; codePoint < 0x10000; ++codePoint) {
        // Surrogates are no characters of their own and are covered by the cases further down;
        // leaving them out makes 65536 - 2048 = 63488 elements.
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
        // Backslash, u, four digits and the terminating zero take seven bytes.
        char escape[8];
        // Odd code points get upper-case digits and even ones lower-case, so 0xAB is written as
        // 00AB and 0xAA as 00aa.
        std::snprintf(escape, sizeof escape, codePoint % 2 ? "\\u%04X" : "\\u%04x", codePoint);
        // Each element has its escape three times: after a plain byte twice, then directly after
        // another escape.
        text += std::string(expected.empty() ? "\"" : ",\"") + "x" + escape + "y" + escape + escape + "\"";
        expected.push_back("x" + utf8(codePoint) + "y" + utf8(codePoint) + utf8(codePoint));
    }
    text += "]";
    for (const std::uint32_t flags : {0u, JSON_ANSI_TEXT}) {
        for (const bool inPlace : {false, true}) {
            JsonDoc doc;
            // Reading in place consumes its text, so each round hands over a fresh copy and keeps
            // the original for the next one.
            ASSERT_TRUE(inPlace ? doc.parseInPlace(std::string(text), flags) : doc.parse(text, flags));
            ASSERT_EQ(doc.sizeAt(""), expected.size());
            for (std::uint32_t i = 0; i < expected.size(); ++i) {
                // ASSERT stops at the first wrong element instead of reporting tens of thousands
                // of them.
                ASSERT_EQ(doc.textOf(doc.elementOf(JsonValue::root(), i)), expected[i])
                    << "element " << i << ", flags " << flags << (inPlace ? ", in place" : "");
            }
        }
    }
    // A null "read" means that both modes refuse the text: a bad or missing hex digit, or a high
    // surrogate with no low one after it. A lone low surrogate splits the modes: GBK mode reads it
    // as the three bytes ED B0 80, strict mode refuses it.
    const struct {
        const char* json;
        bool strictReads;
        const char* read;  // in GBK mode (and in strict mode, where it reads)
    } others[] = {
        {"[\"\\ud83d\\ude00a\"]", true, "\xF0\x9F\x98\x80" "a"},
        {"[\"a\\u12G4\"]", false, nullptr},
        {"[\"a\\u00\"]", false, nullptr},
        {"[\"\\ud800x\"]", false, nullptr},
        {"[\"\\udc00\"]", false, "\xED\xB0\x80"},
    };
    for (const auto& c : others) {
        for (const bool inPlace : {false, true}) {
            JsonDoc gbk, strict;
            const bool gbkRead = inPlace ? gbk.parseInPlace(c.json, JSON_ANSI_TEXT) : gbk.parse(c.json, JSON_ANSI_TEXT);
            const bool strictRead = inPlace ? strict.parseInPlace(c.json, 0) : strict.parse(c.json, 0);
            EXPECT_EQ(gbkRead, c.read != nullptr) << c.json;
            EXPECT_EQ(strictRead, c.strictReads) << c.json;
            if (gbkRead) {
                EXPECT_EQ(gbk.textAt("0"), c.read) << c.json;
            }
            if (strictRead) {
                EXPECT_EQ(strict.textAt("0"), c.read) << c.json;
            }
        }
    }
}

TEST(JsonDocParse, DeepNestingIsRefusedWithoutCrashing) {
    const int limit = JsonDoc::maxNestingDepth;
    JsonDoc doc;
    // The limit itself is still accepted; one level more is refused although the brackets match.
    EXPECT_TRUE(doc.parse(std::string(limit, '[') + std::string(limit, ']')));
    EXPECT_FALSE(doc.parse(std::string(limit + 1, '[') + std::string(limit + 1, ']')));
    // Unclosed brackets would fail in any case. What counts here and with the nested objects below
    // is that so many levels do not exhaust the stack.
    EXPECT_FALSE(doc.parse(std::string(200000, '[')));
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(doc.parse(objects, JSON_ANSI_TEXT));
}

struct TextCase {
    std::string json;
    std::string path;
    std::string expected;
};

TEST(JsonDocRead, TextAtCoercesEveryType) {
    // Booleans come out as GBK characters even from a document read in strict mode. Reals lose
    // trailing zeros and have at least three exponent digits. In paths, ~1 stands for a slash and
    // ~0 for a tilde, "01" and "-" name no element when reading, and the first of two equal keys
    // wins.
    const std::vector<TextCase> cases = {
        {"{\"n\":12}", "n", "12"},
        {"{\"n\":12.50}", "n", "12.5"},
        {"{\"n\":-3}", "n", "-3"},
        {"{\"n\":true}", "n", zhen},
        {"{\"n\":false}", "n", jia},
        {"{\"n\":null}", "n", ""},
        {"{\"n\":\"\"}", "n", ""},
        {"{\"n\":{\"x\":1}}", "n", "{\"x\":1}"},
        {"{\"n\":[1,\"a\",null]}", "n", "[1,\"a\",null]"},
        {"{\"n\":\"text\"}", "n", "text"},
        {"{\"n\":100.0}", "n", "100"},
        {"{\"n\":1e20}", "n", "1e+020"},
        {"{\"n\":1.5e-7}", "n", "1.5e-007"},
        {"{\"n\":0.30000000000000004}", "n", "0.3"},
        {"{\"n\":1234567890123456789}", "n", "1234567890123456789"},
        {"{\"n\":18446744073709551615}", "n", "-1"},  // integers are written as signed 64-bit
        {"{\"n\":-9223372036854775808}", "n", "-9223372036854775808"},
        {"{\"a\":[\"x\",\"y\"]}", "a/1", "y"},
        {"{\"a\":[\"x\",\"y\"]}", "a/2", ""},
        {"{\"a\":[\"x\",\"y\"]}", "a/01", ""},
        {"{\"a\":[\"x\",\"y\"]}", "a/-", ""},
        {"{\"a\":{\"1\":\"one\"}}", "a/1", "one"},
        {"{\"\":\"v\"}", "", "v"},
        {"{\"a/b\":1,\"c~d\":2}", "a~1b", "1"},
        {"{\"a/b\":1,\"c~d\":2}", "c~0d", "2"},
        {"{\"a/b\":1,\"c~d\":2}", "c~2d", ""},
        {"{\"a\":{\"\":{\"b\":5}}}", "a//b", "5"},
        {"{\"a\":1}", "a/b", ""},
        {"{\"a\":1,\"a\":2}", "a", "1"},
        {"[10,20]", "1", "20"},
    };
    for (const TextCase& c : cases) {
        const JsonDoc doc = parsed(c.json);
        EXPECT_EQ(doc.textAt(c.path), c.expected) << c.json << " at '" << c.path << "'";
        // The view gives the same text, whether it points into the document or into scratch.
        std::string scratch = "left over";
        // The scratch starts out filled, so a view that wrongly returned its old content for an
        // empty or missing value would not match.
        EXPECT_EQ(doc.textViewAt(c.path, scratch), c.expected) << c.json << " at '" << c.path << "'";
    }
}

TEST(JsonDocRead, TextAtOfAContainerKeepsTheDocumentsTextMode) {
    const std::string text = "{\"n\":[\"" + withBackslash + "\"]}";
    const JsonDoc doc = parsed(text, JSON_ANSI_TEXT);
    // The 0x5C here is a trail byte and must be written as it is; a writer that ignored the mode
    // would double it as a backslash.
    EXPECT_EQ(doc.textAt("n"), "[\"" + withBackslash + "\"]");
    EXPECT_EQ(doc.jsonAt("n").value(), "[\"" + withBackslash + "\"]");
}

TEST(JsonDocRead, IntegerGettersCoerceLikeTheCRuntime) {
    struct Case {
        std::string json;
        std::int64_t as64;
        std::int32_t as32;
    };
    // Texts are read from optional spaces and a sign up to the first non-digit, and are held at
    // the limits of the width asked for. Numbers stored as integers are cut to their low 32 bits
    // instead: 4294967297 is 2^32 + 1 and gives 1, and -2147483649 gives 2147483647. Reals drop
    // their fraction towards zero and are held at the limits.
    const std::vector<Case> cases = {
        {"{\"id\":\"3452345234523\"}", 3452345234523, 2147483647},
        {"{\"id\":\"abc\"}", 0, 0},
        {"{\"id\":\"12ab\"}", 12, 12},
        {"{\"id\":\" -7\"}", -7, -7},
        {"{\"id\":\"+8\"}", 8, 8},
        {"{\"id\":\"\\t5\"}", 0, 0},
        {"{\"id\":\"- 5\"}", 0, 0},
        {"{\"id\":\"99999999999999999999\"}", INT64_MAX, INT32_MAX},
        {"{\"id\":\"-99999999999999999999\"}", INT64_MIN, INT32_MIN},
        {"{\"id\":1.9}", 1, 1},
        {"{\"id\":-1.9}", -1, -1},
        {"{\"id\":1e30}", INT64_MAX, INT32_MAX},
        {"{\"id\":true}", 0, 0},
        {"{\"id\":null}", 0, 0},
        {"{\"id\":[1]}", 0, 0},
        {"{\"id\":4294967297}", 4294967297, 1},
        {"{\"id\":18446744073709551615}", -1, -1},
        {"{\"id\":-2147483649}", -2147483649, 2147483647},
        {"{}", 0, 0},
    };
    for (const Case& c : cases) {
        const JsonDoc doc = parsed(c.json);
        EXPECT_EQ(doc.int64At("id"), c.as64) << c.json;
        EXPECT_EQ(doc.intAt("id"), c.as32) << c.json;
    }
}

TEST(JsonDocRead, RealAtReadsNumbersAndLeadingDecimalTexts) {
    struct Case {
        std::string json;
        double expected;
    };
    // Reading a text stops at the first byte that cannot continue a decimal number. An exponent
    // mark without digits is left out, so "7e+" is 7, and a comma is no decimal point, so "1,5" is
    // 1.
    const std::vector<Case> cases = {
        {"{\"p\":46.03}", 46.03},     {"{\"p\":12}", 12.0},
        {"{\"p\":\"46.03\"}", 46.03}, {"{\"p\":\"  -1.5e2xyz\"}", -150.0},
        {"{\"p\":\"3.\"}", 3.0},      {"{\"p\":\".5\"}", 0.5},
        {"{\"p\":\"7e\"}", 7.0},      {"{\"p\":\"7e+\"}", 7.0},
        {"{\"p\":\"1,5\"}", 1.0},     {"{\"p\":\"abc\"}", 0.0},
        {"{\"p\":\".\"}", 0.0},       {"{\"p\":\"1e-400\"}", 0.0},
        {"{\"p\":true}", 0.0},        {"{}", 0.0},
    };
    for (const Case& c : cases) {
        const JsonDoc doc = parsed(c.json);
        EXPECT_DOUBLE_EQ(doc.realAt("p"), c.expected) << c.json;
    }
    // A text too large for a double gives infinity, whereas the same digits as a bare JSON number
    // make the parse fail.
    EXPECT_TRUE(std::isinf(parsed("{\"p\":\"1e400\"}").realAt("p")));
}

TEST(JsonDocRead, TypeSizeAndBoolAt) {
    const JsonDoc doc = parsed(
        "{\"list\":[1,2,3],\"s\":\"abc\",\"o\":{\"a\":1,\"b\":2},\"t\":true,\"f\":false,\"z\":null,"
        "\"i\":1,\"r\":1.0,\"one\":1}");
    struct Case {
        std::string path;
        JsonValueType type;
        std::uint32_t size;
        bool truth;
    };
    // Size counts the elements of an array or the members of an object and is 0 for everything
    // else, strings included. Only a JSON true is true; the number 1 is not.
    const std::vector<Case> cases = {
        {"list", JsonValueType::Array, 3, false},  {"s", JsonValueType::String, 0, false},
        {"o", JsonValueType::Object, 2, false},    {"t", JsonValueType::Boolean, 0, true},
        {"f", JsonValueType::Boolean, 0, false},   {"z", JsonValueType::Null, 0, false},
        {"i", JsonValueType::Number, 0, false},    {"missing", JsonValueType::None, 0, false},
        {"list/5", JsonValueType::None, 0, false}, {"", JsonValueType::Object, 9, false},
        {"one", JsonValueType::Number, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.typeAt(c.path), c.type) << c.path;
        EXPECT_EQ(doc.sizeAt(c.path), c.size) << c.path;
        EXPECT_EQ(doc.boolAt(c.path), c.truth) << c.path;
    }
    EXPECT_EQ(doc.numberKindAt("i"), JsonNumberKind::Integer);
    // The way the number is written decides its kind: 1.0 is a real although its value is whole.
    EXPECT_EQ(doc.numberKindAt("r"), JsonNumberKind::Real);
    EXPECT_EQ(doc.numberKindAt("s"), JsonNumberKind::NotNumber);
    EXPECT_EQ(parsed("[1,2]").sizeAt(""), 2u);
}

TEST(JsonDocRead, EmptyPathIsTheRootOnlyForValueTypeAndSize) {
    const JsonDoc doc = parsed("{\"\":\"v\"}");
    // The value getters take an empty path as the member with the empty name. Size and type take
    // it as the root: a size of 1 counts the root's one member, where the string "v" itself would
    // give 0.
    EXPECT_EQ(doc.textAt(""), "v");
    EXPECT_EQ(doc.sizeAt(""), 1u);
    EXPECT_EQ(doc.typeAt(""), JsonValueType::Object);
    EXPECT_EQ(doc.jsonAt("").value(), "\"v\"");
    EXPECT_EQ(parsed("{\"a\":1}").textAt(""), "");
}

TEST(JsonDocRead, EmptyInstanceGivesEmptyResults) {
    const JsonDoc doc;
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(doc.typeAt(""), JsonValueType::None);
    EXPECT_EQ(doc.sizeAt(""), 0u);
    EXPECT_EQ(doc.textAt("a"), "");
    EXPECT_EQ(doc.intAt("a"), 0);
    EXPECT_EQ(doc.int64At("a"), 0);
    EXPECT_EQ(doc.realAt("a"), 0.0);
    EXPECT_FALSE(doc.boolAt("a"));
    // An empty optional tells "no value" apart from JSON text such as null or an empty string.
    EXPECT_FALSE(doc.jsonAt("a").has_value());
    EXPECT_TRUE(doc.valueAt("").isNone());
    EXPECT_FALSE(doc.toJson().has_value());
}

TEST(JsonDocRead, StartValuesResolveRelativePaths) {
    const JsonDoc doc =
        parsed("{\"data\":{\"goods\":{\"name\":\"n\",\"skus\":[{\"id\":7},{\"id\":8}]}},\"name\":\"root\"}");
    const JsonValue goods = doc.valueAt("data/goods");
    ASSERT_FALSE(goods.isNone());
    // "name" exists both here and at the root with different texts, so the result shows which
    // start the path was resolved from.
    EXPECT_EQ(doc.textAt("name", goods), "n");
    EXPECT_EQ(doc.sizeAt("skus", goods), 2u);
    const JsonValue second = doc.valueAt("skus/1", goods);
    EXPECT_EQ(doc.intAt("id", second), 8);
    // With a start value given, an empty path means that value itself.
    EXPECT_EQ(doc.typeAt("", second), JsonValueType::Object);

    // A missing start is no value, never the root.
    const JsonValue missing = doc.valueAt("data/nothing");
    EXPECT_TRUE(missing.isNone());
    EXPECT_EQ(doc.textAt("name", missing), "");
    EXPECT_EQ(doc.typeAt("", missing), JsonValueType::None);
}

// A member looked up by its handle finds what a path of its one name finds, the name taken as it
// stands ('/' and '~' are no path marks there), and nothing where no object is.
TEST(JsonDocRead, MemberOfFindsTheMemberAPathOfItsNameFinds) {
    const JsonDoc doc = parsed(
        "{\"a\":{\"id\":1,\"id\":2,\"n\":\"x\",\"p/q\":3,\"t~1\":4,\"\":5,\"o\":{}},"
        "\"list\":[{\"id\":7}],\"s\":\"text\"}");
    const JsonValue a = doc.valueAt("a");
    std::string scratch;
    struct Case {
        std::string_view name;
        std::string_view text;
    };
    for (const Case& c : {Case{"id", "1"}, Case{"n", "x"}, Case{"p/q", "3"}, Case{"t~1", "4"}, Case{"", "5"},
                          Case{"o", "{}"}, Case{"missing", ""}, Case{"i", ""}, Case{"idd", ""}}) {
        const JsonValue member = doc.memberOf(a, c.name);
        EXPECT_EQ(member.isNone(), c.text.empty()) << c.name;
        EXPECT_EQ(doc.textViewOf(member, scratch), c.text) << c.name;
    }
    EXPECT_EQ(doc.textViewOf(doc.memberOf(a, "id"), scratch), doc.textAt("id", a)) << "the first of two, as paths";
    EXPECT_EQ(doc.textViewOf(doc.valueAt("s"), scratch), "text");
    // Neither an array (a path would read its elements by index), a text, nor no value has members.
    EXPECT_TRUE(doc.memberOf(doc.valueAt("list"), "0").isNone());
    EXPECT_TRUE(doc.memberOf(doc.valueAt("s"), "s").isNone());
    EXPECT_TRUE(doc.memberOf(JsonValue(), "a").isNone());
    EXPECT_EQ(doc.textViewOf(JsonValue(), scratch), "");
    EXPECT_EQ(doc.textViewOf(doc.memberOf(JsonValue::root(), "s"), scratch), "text");
}

TEST(JsonDocRead, HandlesGoStaleWhenTheDocumentChanges) {
    JsonDoc doc = parsed("{\"a\":{\"b\":1}}");
    const JsonValue a = doc.valueAt("a");
    EXPECT_EQ(doc.intAt("b", a), 1);

    ASSERT_TRUE(doc.setInt64At("c", 2));
    EXPECT_EQ(doc.intAt("b", a), 0) << "a store may move values: the old handle reads as none";
    EXPECT_EQ(doc.intAt("b", doc.valueAt("a")), 1);

    const JsonValue again = doc.valueAt("a");
    ASSERT_TRUE(doc.parse("{\"a\":{\"b\":3}}"));
    // The new document has the same shape and the same path, yet the handle taken before the parse
    // stays stale.
    EXPECT_TRUE(doc.valueAt("", again).isNone());

    const JsonDoc other = parsed("{\"a\":{\"b\":4}}");
    EXPECT_EQ(other.intAt("b", doc.valueAt("a")), 0) << "a handle of another document";
}

TEST(JsonDocRead, LargeArraysAreWalkedByIndex) {
    std::string text = "[";
    for (int i = 0; i < 5000; ++i) text += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + "}";
    text += "]";
    const JsonDoc doc = parsed(text);
    ASSERT_EQ(doc.sizeAt(""), 5000u);
    // Steps of 499 end at 4990, so the last element is checked separately below.
    for (int i = 0; i < 5000; i += 499) EXPECT_EQ(doc.intAt(std::to_string(i) + "/id"), i);
    EXPECT_EQ(doc.intAt("4999/id"), 4999);
    // An element found by its index is the one its digits name as a path; past the end, or of
    // anything but an array, there is none.
    for (const std::uint32_t index : {0u, 1u, 2500u, 4999u}) {
        EXPECT_EQ(doc.intAt("id", doc.elementOf(JsonValue::root(), index)), static_cast<int>(index));
    }
    EXPECT_TRUE(doc.elementOf(JsonValue::root(), 5000).isNone());
    // Element 0 of the array is an object, and index 0 finds nothing in it although it has a
    // member.
    EXPECT_TRUE(doc.elementOf(doc.valueAt("0"), 0).isNone());
    // A default-made value is none, which is not the same as the root.
    EXPECT_TRUE(doc.elementOf(JsonValue(), 0).isNone());
}

TEST(JsonDocExtract, CopiesTheValueAsTheTargetsWholeDocument) {
    const JsonDoc doc = parsed("{\"b\":[1,2],\"s\":\"" + zhong + "\"}", JSON_ANSI_TEXT);
    JsonDoc target;
    ASSERT_TRUE(target.parse("{\"old\":1}"));
    EXPECT_TRUE(doc.extractAt("b", target));
    EXPECT_EQ(target.toJson().value(), "[1,2]");
    // The mode travels with the value: the target was read in strict mode before and takes over
    // the source's GBK mode.
    EXPECT_EQ(target.flags(), JSON_ANSI_TEXT);

    EXPECT_TRUE(doc.extractAt("s", target));
    EXPECT_EQ(target.textAt("", JsonValue::root()), "") << "the root is a string, not an object";
    EXPECT_EQ(target.toJson().value(), "\"" + zhong + "\"");

    EXPECT_FALSE(doc.extractAt("missing", target));
    // A failed extract empties the target too, so an earlier result cannot be mistaken for this
    // one.
    EXPECT_TRUE(target.isEmpty());

    JsonDoc empty;
    EXPECT_FALSE(empty.extractAt("b", target));
    EXPECT_TRUE(target.isEmpty());
}

TEST(JsonDocExtract, IntoItselfReplacesTheDocumentWithTheValue) {
    JsonDoc doc = parsed("{\"b\":{\"c\":[1,{\"d\":2}]}}");
    // The value lies inside the document it replaces, so it has to outlive the content around it.
    EXPECT_TRUE(doc.extractAt("b/c", doc));
    EXPECT_EQ(doc.toJson().value(), "[1,{\"d\":2}]");
}

}  // namespace
}  // namespace goods

namespace goods {
namespace {

TEST(JsonDocParse, StrictModeRefusesEscapesOfLoneSurrogates) {
    JsonDoc doc;
    EXPECT_FALSE(doc.parse("[\"\\udc37\"]"));
    // Names are held to the same rule as values; here a high surrogate is followed by a plain
    // letter.
    EXPECT_FALSE(doc.parse("{\"\\ud800x\":1}"));
    // 0xD602 lies just below the surrogates, which begin at 0xD800, so it stands for a character
    // by itself.
    EXPECT_TRUE(doc.parse("[\"\\ud83d\\ude00\\uD602\"]")) << "a pair and a plain code point";
    EXPECT_TRUE(doc.parse("[\"\\udc37\"]", JSON_ANSI_TEXT)) << "GBK mode does not judge bytes";
    EXPECT_TRUE(doc.parse("[\"\xED\xCC\"]", JSON_ANSI_TEXT)) << "0xED is a GBK lead byte";
}

}  // namespace
}  // namespace goods

namespace goods {
namespace {

TEST(JsonDocParse, StrictTextEndingInsideAUtf8SequenceFailsWithoutReadingPastIt) {
    // Found by fuzzing: the engine's decoder took the bytes after the text's end.
    for (const char* tail : {"\xF0", "\xF0\x9F", "\xE4", "\xE4\xB8", "\xC3"}) {
        JsonDoc doc;
        EXPECT_FALSE(doc.parse(std::string("{\"a\":\"x") + tail)) << tail;
        // Here bytes do follow, but they are the quote and the bracket, which must not be taken as
        // the rest of the character.
        EXPECT_FALSE(doc.parse(std::string("[\"") + tail + "\"]")) << tail;
    }
}

}  // namespace
}  // namespace goods

namespace goods {
namespace {

TEST(JsonDocParse, LongNumbersReadCorrectlyAndNeverCrash) {
    // Found by fuzzing: the engine's full-precision conversion read out of bounds on this one.
    const std::string crasher =
        "[-1.000044000002000000000000002000000400000200002000000000000000200000000000000200000040000020000"
        "000000000000000000000200000000000000200000040000020000000000000002000000000000E-333]";
    for (const std::uint32_t flags : {0u, JSON_ANSI_TEXT}) {
        JsonDoc doc;
        ASSERT_TRUE(doc.parse(crasher, flags));
        EXPECT_EQ(doc.numberKindAt("0"), JsonNumberKind::Real);
        EXPECT_EQ(doc.realAt("0"), 0.0) << "below the smallest double: zero";
    }
    struct Case {
        std::string text;
        bool accepted;
        double value;
    };
    // Too large a number fails the parse, while one too small becomes zero. 18446744073709551616
    // is 2^64, one more than an unsigned 64-bit integer holds, so it is read as a real;
    // -9223372036854775809 is likewise one below the signed range.
    const std::vector<Case> cases = {
        {"[1e400]", false, 0},
        {"[-1e400]", false, 0},
        {"[1e-400]", true, 0.0},
        {"[123e-10000000]", true, 0.0},
        {"[0.0000001e-320]", true, 0.0},
        {"[4.9406564584124654e-324]", true, 4.9406564584124654e-324},
        {"[18446744073709551616]", true, 18446744073709551616.0},
        {"[-9223372036854775809]", true, -9223372036854775809.0},
    };
    for (const Case& c : cases) {
        JsonDoc doc;
        EXPECT_EQ(doc.parse(c.text), c.accepted) << c.text;
        if (c.accepted) {
            // Compared exactly, not within a tolerance: the parser has to hit the nearest double.
            EXPECT_EQ(doc.realAt("0"), c.value) << c.text;
        }
    }
    JsonDoc integers;
    ASSERT_TRUE(integers.parse("[18446744073709551615,-9223372036854775808,-0]"));
    EXPECT_EQ(integers.numberKindAt("0"), JsonNumberKind::Integer);
    EXPECT_EQ(integers.int64At("1"), INT64_MIN);
    // Writing keeps the full unsigned value, unlike reading it as text or int64, which gives -1.
    // The -0 comes back as a plain 0.
    EXPECT_EQ(integers.toJson().value(), "[18446744073709551615,-9223372036854775808,0]");
}

}  // namespace
}  // namespace goods
