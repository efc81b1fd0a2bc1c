/*
 * Checks how JSON documents are built, written, copied and changed, largely by comparing whole
 * JSON texts, so a misplaced member or a wrong escape shows up as a text difference. A test
 * typically parses a start text, changes the document through paths or value handles, and writes
 * it back. Two text modes matter throughout: plain, where byte 0x5C is a backslash wherever it
 * stands, and JSON_ANSI_TEXT, where a GBK lead byte keeps 0x5C as its second byte. Later tests
 * change names and strings during or after reading and demand the same document from both orders.
 */
#include "json/json_doc.h"

#include "common/encoding.h"
#include "common/utf8_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace goods {
namespace {

const std::string zhong = "\xD6\xD0";          // 中
// Written in plain mode, the pair becomes 0x81 0x5C 0x5C, because the second byte is escaped like
// a backslash; in JSON_ANSI_TEXT mode it stays two bytes.
const std::string withBackslash = "\x81\x5C";  // 乗: second byte is '\'

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the test therefore goes on with an empty document.
JsonDoc fromText(const std::string& text, std::uint32_t flags = 0) {
    JsonDoc doc;
    EXPECT_TRUE(doc.parse(text, flags)) << text;
    return doc;
}

std::string json(const JsonDoc& doc) { return doc.toJson().value_or("<none>"); }

TEST(JsonDocStore, MembersAreAppendedAndKeepTheirPlaceWhenStoredAgain) {
    JsonDoc doc = fromText("{}");
    EXPECT_TRUE(doc.setTextAt("goodsName", "x"));
    EXPECT_EQ(json(doc), "{\"goodsName\":\"x\"}");
    EXPECT_TRUE(doc.setInt64At("goodsID", 5));
    EXPECT_EQ(json(doc), "{\"goodsName\":\"x\",\"goodsID\":5}");
    EXPECT_TRUE(doc.setTextAt("goodsName", "y"));
    EXPECT_EQ(json(doc), "{\"goodsName\":\"y\",\"goodsID\":5}");
    EXPECT_TRUE(doc.setTextAt("t", ""));
    EXPECT_EQ(json(doc), "{\"goodsName\":\"y\",\"goodsID\":5,\"t\":\"\"}");
}

// A segment of digits without a leading zero is an index when it meets an array or has to make a
// new container, but a plain name when it meets an object. "-" appends to an existing array and is
// an ordinary name elsewhere. A value of the wrong kind on the way is replaced, the root included.
TEST(JsonDocStore, PathsCreateWhatIsMissing) {
    struct Case {
        std::string start;
        std::string path;
        std::string expected;
    };
    // Indexes past the end are filled up with null: "list/3/k" on [1] gives elements 1 and 2 as
    // null and makes element 3 the object holding "k". "01" is no index, so storing at "list/01"
    // replaces the array with an object. "~1" stands for '/' and "~0" for '~' inside a name.
    const std::vector<Case> cases = {
        {"{}", "a/b/c", "{\"a\":{\"b\":{\"c\":\"v\"}}}"},
        {"{}", "list/2", "{\"list\":[null,null,\"v\"]}"},
        {"{\"list\":[1]}", "list/-", "{\"list\":[1,\"v\"]}"},
        {"{\"list\":[1]}", "list/name", "{\"list\":{\"name\":\"v\"}}"},
        {"{\"list\":[1,2]}", "list/0", "{\"list\":[\"v\",2]}"},
        {"{\"list\":[1]}", "list/3/k", "{\"list\":[1,null,null,{\"k\":\"v\"}]}"},
        {"{\"list\":[1]}", "list/01", "{\"list\":{\"01\":\"v\"}}"},
        {"{\"n\":5}", "n/1", "{\"n\":[null,\"v\"]}"},
        {"{\"n\":\"s\"}", "n/k", "{\"n\":{\"k\":\"v\"}}"},
        {"{\"n\":null}", "n/-", "{\"n\":{\"-\":\"v\"}}"},
        {"{\"o\":{\"x\":[1,2]}}", "o", "{\"o\":\"v\"}"},
        {"{\"a\":1,\"b\":2}", "a", "{\"a\":\"v\",\"b\":2}"},
        {"{\"5\":1}", "5", "{\"5\":\"v\"}"},
        {"{}", "a~1b/c~0d", "{\"a/b\":{\"c~d\":\"v\"}}"},
        {"[]", "0", "[\"v\"]"},
        {"[]", "-", "[\"v\"]"},
        {"[]", "k", "{\"k\":\"v\"}"},
    };
    for (const Case& c : cases) {
        JsonDoc doc = fromText(c.start);
        EXPECT_TRUE(doc.setTextAt(c.path, "v")) << c.start << " at " << c.path;
        EXPECT_EQ(json(doc), c.expected) << c.start << " at " << c.path;
    }
}

TEST(JsonDocStore, MalformedPathsChangeNothing) {
    // Refused are an empty path, an empty segment, and a '~' not followed by 0 or 1. Reading is
    // more lenient: there an empty segment names the member "".
    const std::vector<std::string> paths = {"", "a/", "/a", "a//b", "a/~2", "a~", "~"};
    for (const std::string& path : paths) {
        JsonDoc doc = fromText("{\"k\":1}");
        EXPECT_FALSE(doc.setTextAt(path, "v")) << path;
        EXPECT_FALSE(doc.setInt64At(path, 1)) << path;
        EXPECT_FALSE(doc.setRealAt(path, 1.0)) << path;
        EXPECT_TRUE(doc.setNewArrayAt(path).isNone()) << path;
        EXPECT_TRUE(doc.setJsonAt(path, "[1]", 0).isNone()) << path;
        EXPECT_TRUE(doc.setDocAt(path, fromText("[1]")).isNone()) << path;
        // Several paths begin with "a", which is not in the document. The unchanged text shows
        // that no half-made "a" is left behind when a later segment turns out malformed.
        EXPECT_EQ(json(doc), "{\"k\":1}") << path;
    }
    // An instance without a document has no root to store below, and a store does not create one.
    JsonDoc empty;
    EXPECT_FALSE(empty.setTextAt("a", "v"));
    EXPECT_TRUE(empty.isEmpty());
    // A store at index N would need N elements before it, and this index is beyond 4294967295, the
    // largest 32-bit unsigned value.
    JsonDoc huge = fromText("{}");
    EXPECT_FALSE(huge.setTextAt("list/99999999999", "v")) << "a wild index must not exhaust memory";
}

TEST(JsonDocStore, StoresBelowAStartValue) {
    JsonDoc doc = fromText("{\"a\":{\"b\":1}}");
    // The handle serves one store. A store makes handles taken earlier read as no value, so a
    // second store below "a" would have to look it up again.
    const JsonValue a = doc.valueAt("a");
    EXPECT_TRUE(doc.setTextAt("c", "x", a));
    EXPECT_EQ(json(doc), "{\"a\":{\"b\":1,\"c\":\"x\"}}");
    const JsonValue array = doc.setNewArrayAt("list");
    ASSERT_FALSE(array.isNone());
    // The handle comes from the store that made the array, so it is still current. Index 1 of the
    // empty array first fills element 0 with null.
    EXPECT_TRUE(doc.setInt64At("1", 9, array));
    EXPECT_EQ(json(doc), "{\"a\":{\"b\":1,\"c\":\"x\"},\"list\":[null,9]}");
    // An empty handle is no value at all and does not stand for the root; otherwise "z" would
    // appear as a member of the document.
    EXPECT_FALSE(doc.setTextAt("z", "x", JsonValue())) << "no start value";
}

TEST(JsonDocStore, SetJsonAtStoresTheParsedValueOrNull) {
    JsonDoc doc = fromText("{}");
    EXPECT_FALSE(doc.setJsonAt("a", "[1,{\"b\":2}]", 0).isNone());
    // The returned handle tells whether the path could be stored, not whether the text was good
    // JSON. Broken or empty text still makes the member, with null as its value, so a caller must
    // look at the type to notice.
    EXPECT_FALSE(doc.setJsonAt("bad", "[1,", 0).isNone());
    EXPECT_FALSE(doc.setJsonAt("empty", "", 0).isNone());
    // The flags say how the given text is read and leave the document's own mode alone. Read as
    // GBK, 0x81 0x5C is one character and the quote closes the string. Read plain, as on the next
    // store, 0x81 cannot start a UTF-8 character and 0x5C would escape the closing quote, so null
    // is stored.
    EXPECT_FALSE(doc.setJsonAt("gbk", "\"" + withBackslash + "\"", JSON_ANSI_TEXT).isNone());
    EXPECT_FALSE(doc.setJsonAt("plain", "\"" + withBackslash + "\"", 0).isNone());
    EXPECT_EQ(doc.typeAt("plain"), JsonValueType::Null);
    EXPECT_EQ(doc.textAt("gbk"), withBackslash);
    EXPECT_EQ(json(doc), "{\"a\":[1,{\"b\":2}],\"bad\":null,\"empty\":null,\"gbk\":\"" + std::string("\x81\\\\") +
                             "\",\"plain\":null}")
        << "the record document is in plain mode, so the second byte is escaped";
}

TEST(JsonDocStore, SetDocAtStoresADeepCopy) {
    JsonDoc record = fromText("{}");
    {
        JsonDoc skus = fromText("[{\"id\":1}]");
        EXPECT_FALSE(record.setDocAt("skus", skus).isNone());
        // Changes the source after the copy was taken; the record must still show id 1.
        ASSERT_TRUE(skus.setInt64At("0/id", 2));
    }  // destroyed: the copy must not depend on it
    EXPECT_EQ(json(record), "{\"skus\":[{\"id\":1}]}");

    // A failed parse leaves the instance empty, and storing an empty document gives null, just as
    // broken text does in setJsonAt.
    JsonDoc failed;
    EXPECT_FALSE(failed.parse("[1,"));
    EXPECT_FALSE(record.setDocAt("other", failed).isNone());
    EXPECT_EQ(json(record), "{\"skus\":[{\"id\":1}],\"other\":null}");

    EXPECT_FALSE(record.setDocAt("self", record).isNone());
    EXPECT_EQ(json(record), "{\"skus\":[{\"id\":1}],\"other\":null,\"self\":{\"skus\":[{\"id\":1}],\"other\":null}}")
        << "the copy is taken before the member is made";
}

TEST(JsonDocStore, AppendDocAtBuildsListsFromARefilledElement) {
    JsonDoc record = fromText("{}");
    JsonDoc element;
    for (int i = 1; i <= 3; ++i) {
        // Parsing replaces the element's whole document, so nothing of the previous round can
        // linger in it. The elements already appended keep their values because the append copied
        // them.
        ASSERT_TRUE(element.parse("{}"));
        element.setInt64At("imgId", i);
        element.setTextAt("imgUrl", "u" + std::to_string(i));
        // The source comes first and the path second, the other way round from setDocAt. The first
        // round also creates the missing array.
        EXPECT_TRUE(record.appendDocAt(element, "topGallery"));
    }
    EXPECT_EQ(json(record),
              "{\"topGallery\":[{\"imgId\":1,\"imgUrl\":\"u1\"},{\"imgId\":2,\"imgUrl\":\"u2\"},{\"imgId\":3,"
              "\"imgUrl\":\"u3\"}]}");

    JsonDoc empty;
    // Unlike setDocAt, which stores null for an empty document, an append of one fails and adds no
    // element.
    EXPECT_FALSE(record.appendDocAt(empty, "detailGallery"));
    EXPECT_EQ(record.textAt("detailGallery"), "[]") << "the array made for the append stays";

    // The path leads to an object, which is not replaced by an array, although a text store
    // through a mismatched container does replace it.
    EXPECT_FALSE(record.appendDocAt(element, "topGallery/0")) << "not an array";
    EXPECT_EQ(record.sizeAt("topGallery"), 3u);

    JsonDoc rootArray = fromText("[]");
    // For an append the empty path means the root, while the stores that set a value refuse it as
    // malformed.
    EXPECT_TRUE(rootArray.appendDocAt(fromText("{\"a\":1}"), ""));
    EXPECT_TRUE(rootArray.appendDocAt(fromText("{\"a\":2}"), ""));
    EXPECT_EQ(json(rootArray), "[{\"a\":1},{\"a\":2}]");
    // Source and target are the same document: the copy holds the two elements present before the
    // call, and becomes the third.
    EXPECT_TRUE(rootArray.appendDocAt(rootArray, ""));
    EXPECT_EQ(json(rootArray), "[{\"a\":1},{\"a\":2},[{\"a\":1},{\"a\":2}]]");

    JsonDoc objectRoot = fromText("{}");
    EXPECT_FALSE(objectRoot.appendDocAt(element, "")) << "the root is not an array and cannot be made one";
}

TEST(JsonDocWrite, EscapesOnlyWhatJsonRequires) {
    JsonDoc doc = fromText("{}");
    doc.setTextAt("s", std::string("q\" b\\ /\b\f\n\r\t\x01\x1F") + std::string(1, '\0') + "end");
    EXPECT_EQ(json(doc), "{\"s\":\"q\\\" b\\\\ /\\b\\f\\n\\r\\t\\u0001\\u001F\\u0000end\"}");
    EXPECT_EQ(json(fromText("{}")), "{}");
    EXPECT_FALSE(JsonDoc().toJson().has_value());
}

TEST(JsonDocWrite, GbkCharactersKeepTheirBytesUnlessPlainModeMeetsABackslash) {
    // Four bytes, D6 D0 81 5C. Written plain they become five, with the last one doubled.
    const std::string title = zhong + withBackslash;
    JsonDoc plain = fromText("{}");
    plain.setTextAt("t", title);
    EXPECT_EQ(json(plain), "{\"t\":\"" + zhong + "\x81\\\\\"}");
    // The flag given to the write is enough to select GBK for a plain document. In the other
    // direction it has no effect: passing 0 does not switch a GBK document to plain.
    EXPECT_EQ(plain.toJson(JSON_ANSI_TEXT).value(), "{\"t\":\"" + title + "\"}");

    JsonDoc gbk = fromText("{\"t\":\"" + title + "\"}", JSON_ANSI_TEXT);
    EXPECT_EQ(gbk.toJson(0).value(), "{\"t\":\"" + title + "\"}") << "a GBK document always writes GBK";

    // A lead byte at the very end of a string stands alone and the closing quote survives.
    JsonDoc tail = fromText("{}");
    tail.setTextAt("t", "a\xB1");
    EXPECT_EQ(tail.toJson(JSON_ANSI_TEXT).value(), "{\"t\":\"a\xB1\"}");
}

TEST(JsonDocWrite, GbkTitleWithBackslashSecondBytesSurvivesAReadAndAWrite) {
    // The 0x5C that ends the second such character is followed directly by an escaped quote,
    // giving 87 5C 5C 22. This must read as one character and a quote. Taking the first 0x5C for
    // an escape would yield a single backslash and end the string at the quote.
    const std::string source = "{\"goodsName\":\"" + zhong + withBackslash + "\x87\x5C" + "\\\"x\\\\\",\"n\":[1,2.5]}";
    JsonDoc doc = fromText(source, JSON_ANSI_TEXT);
    const std::string written = doc.toJson().value();
    EXPECT_EQ(written, source);
    JsonDoc again = fromText(written, JSON_ANSI_TEXT);
    EXPECT_EQ(again.textAt("goodsName"), zhong + withBackslash + "\x87\x5C\"x\\");

    // Through a plain record document, as the converter builds its records.
    JsonDoc record = fromText("{}");
    record.setTextAt("goodsName", doc.textAt("goodsName"));
    // The record itself is plain, so the flag is needed here. Without it 0x81 0x5C would gain
    // another 0x5C, which a GBK read takes as the start of an escape.
    JsonDoc reread = fromText(record.toJson(JSON_ANSI_TEXT).value(), JSON_ANSI_TEXT);
    EXPECT_EQ(reread.textAt("goodsName"), doc.textAt("goodsName"));
}

TEST(JsonDocWrite, NumbersInShortestRoundTripForm) {
    struct Case {
        double value;
        std::string expected;
    };
    // A whole real keeps its ".0", so that it reads back as a real and not as an integer.
    // Exponents have no plus sign or padding, unlike textAt, which gives 1e20 as "1e+020".
    const std::vector<Case> reals = {
        {12.0, "12.0"}, {0.0, "0.0"},     {12.5, "12.5"}, {-0.5, "-0.5"},
        {0.1, "0.1"},   {46.03, "46.03"}, {1e21, "1e21"}, {1.5e-7, "1.5e-7"},
    };
    for (const Case& c : reals) {
        JsonDoc doc = fromText("{}");
        doc.setRealAt("price", c.value);
        EXPECT_EQ(json(doc), "{\"price\":" + c.expected + "}");
    }
    JsonDoc integers = fromText("[]");
    // The smallest 64-bit value is spelled as a subtraction because 9223372036854775808 does not
    // fit a long long before the minus is applied.
    integers.setInt64At("0", -9223372036854775807LL - 1);
    integers.setInt64At("1", 0);
    EXPECT_EQ(json(integers), "[-9223372036854775808,0]");

    JsonDoc notFinite = fromText("{}");
    notFinite.setRealAt("x", std::nan(""));
    EXPECT_FALSE(notFinite.toJson().has_value()) << "NaN cannot be written as JSON";
}

TEST(JsonDocWrite, RealsSurviveAReadAndAWriteUnchanged) {
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 generator(20261213);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> prices(0.0, 100000.0);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        double value;
        // Even rounds take raw 64-bit patterns and so reach extreme exponents and tiny values; odd
        // rounds take prices with two decimals.
        if (i % 2 == 0) {
            const std::uint64_t raw = bits(generator);
            std::memcpy(&value, &raw, sizeof value);
            // Infinities and NaN have no JSON form and are skipped.
            if (!std::isfinite(value)) continue;
        } else {
            value = std::round(prices(generator) * 100) / 100;  // prices in yuan and fen
        }
        char text[64];
        // Seventeen significant digits are enough to identify any double, so the text stands for
        // exactly this value and the comparisons below can be exact.
        std::snprintf(text, sizeof text, "[%.17g]", value);
        JsonDoc doc;
        ASSERT_TRUE(doc.parse(text, JSON_ANSI_TEXT)) << text;
        ASSERT_EQ(doc.realAt("0"), value) << text;
        const std::string written = json(doc);
        JsonDoc again;
        ASSERT_TRUE(again.parse(written));
        ASSERT_EQ(again.realAt("0"), value) << text << " written as " << written;
        // Writing must settle at once: the text written first is written again unchanged after a
        // read.
        ASSERT_EQ(json(again), written);
        ++checked;
    }
    // About 1 in 2048 raw patterns is not finite, so some five of the 10000 are skipped. The bound
    // catches a loop that silently skips far more.
    EXPECT_GT(checked, 19000);
}

TEST(JsonDocMemory, ReusedInstanceGivesTheSameResultsAcrossManyParses) {
    // Parsing again reuses the memory of the document before; nothing of it may leak through.
    JsonDoc doc;
    for (int round = 0; round < 50; ++round) {
        std::string text = "{\"round\":" + std::to_string(round) + ",\"items\":[";
        // Goes through 0, 300, 600, 900 and 1200 items and back to 0, so a large document is
        // followed by one with no items, where leftovers would show.
        const int count = (round % 5) * 300;
        for (int i = 0; i < count; ++i) {
            text +=
                (i ? "," : "") + std::string("{\"name\":\"item-") + std::to_string(i) + std::string(40, 'x') + "\"}";
        }
        text += "]}";
        ASSERT_TRUE(doc.parse(text, JSON_ANSI_TEXT));
        ASSERT_EQ(doc.intAt("round"), round);
        ASSERT_EQ(doc.sizeAt("items"), static_cast<std::uint32_t>(count));
        ASSERT_EQ(json(doc), text);
        // Clearing and releasing fall on different rounds, so parses follow a plain reuse, a clear
        // and a release. In round 38 both happen, the clear first.
        if (round % 7 == 3) doc.clear();
        if (round % 11 == 5) doc.releaseMemory();
    }
}

TEST(JsonDocMemory, MovedInstancesKeepTheirDocuments) {
    JsonDoc first = fromText("{\"a\":1}");
    JsonDoc second(std::move(first));
    EXPECT_EQ(second.intAt("a"), 1);
    EXPECT_TRUE(first.isEmpty());  // NOLINT(bugprone-use-after-move): a moved-from instance is empty
    // A moved-from instance can be used again. Giving it a document also means the assignment
    // below has one to replace.
    EXPECT_TRUE(first.parse("[2]"));
    first = std::move(second);
    EXPECT_EQ(first.intAt("a"), 1);
}

}  // namespace
}  // namespace goods

namespace goods {
namespace {

TEST(JsonDocCopy, SetCopyAtStoresADeepCopyOrNullAndAppendJsonAppends) {
    const JsonDoc source = fromText("{\"a\":{\"b\":[1,{\"c\":\"" + zhong + "\"}]},\"s\":\"x\"}", JSON_ANSI_TEXT);
    JsonDoc record = fromText("{}");
    EXPECT_FALSE(record.setCopyAt("copy", source, "a/b").isNone());
    EXPECT_FALSE(record.setCopyAt("missing", source, "a/zzz").isNone());
    // The last argument is a start value in the source, not in the record: "1/c" is resolved from
    // the array at "a/b" and ends at its second element's "c".
    EXPECT_FALSE(record.setCopyAt("relative", source, "1/c", source.valueAt("a/b")).isNone());
    EXPECT_EQ(record.toJson(JSON_ANSI_TEXT).value(),
              "{\"copy\":[1,{\"c\":\"" + zhong + "\"}],\"missing\":null,\"relative\":\"" + zhong + "\"}");
    // Source and target are the same document here; the value to copy was itself copied in
    // earlier.
    EXPECT_FALSE(record.setCopyAt("self", record, "copy/1").isNone());
    EXPECT_EQ(record.textAt("self/c"), zhong);
    EXPECT_TRUE(record.setCopyAt("", source, "a").isNone()) << "a malformed path stores nothing";

    std::string out = "head:";
    EXPECT_TRUE(fromText("[1]").appendJson(out));
    EXPECT_EQ(out, "head:[1]");
    EXPECT_FALSE(JsonDoc().appendJson(out));
    EXPECT_EQ(out, "head:[1]") << "nothing appended for an empty instance";
    JsonDoc notFinite = fromText("{}");
    notFinite.setRealAt("x", std::nan(""));
    EXPECT_FALSE(notFinite.appendJson(out));
    EXPECT_EQ(out, "head:[1]") << "a failed write leaves the text as it was";
}

TEST(JsonDocCopy, MembersAreListedInOrderByNameAndValue) {
    // The members are b, a, "" and b again. Index 3 must give 4, where a lookup of the name "b"
    // would find the first one.
    JsonDoc doc = fromText("{\"b\":{\"v\":1},\"a\":[2],\"\":{\"v\":3},\"b\":{\"v\":4}}");
    const std::pair<std::uint32_t, std::string> members[] = {{0, "1"}, {2, "3"}, {3, "4"}};
    for (const auto& [index, text] : members) {
        // The empty path in memberValueAt means the root, not the member named "". That member has
        // a single entry, so index 2 would find nothing in it.
        EXPECT_EQ(doc.textAt("v", doc.memberValueAt("", index)), text) << "a repeated name has its own value";
    }
    EXPECT_EQ(doc.typeAt("", doc.memberValueAt("", 1)), JsonValueType::Array);
    EXPECT_EQ(doc.textAt("0", doc.memberValueAt("", 1)), "2");
    EXPECT_TRUE(doc.memberValueAt("", 4).isNone());
    EXPECT_TRUE(doc.memberValueAt("a", 0).isNone()) << "not an object";
    const JsonValue kept = doc.memberValueAt("", 0);
    doc.parse("{\"b\":1}");
    // With an empty path, typeAt looks at the start value itself, which makes it a direct test of
    // whether a handle is still valid.
    EXPECT_EQ(doc.typeAt("", kept), JsonValueType::None) << "a handle of the document before reads as nothing";
    doc = fromText("{\"b\":1,\"a\":{\"x\":2},\"\":3}");
    EXPECT_EQ(doc.memberNameAt("", 0), "b");
    EXPECT_EQ(doc.memberNameAt("", 1), "a");
    // An empty name and an index past the end both give "", as the check of index 3 shows. Only
    // the size of the object tells the two apart.
    EXPECT_EQ(doc.memberNameAt("", 2), "");
    EXPECT_EQ(doc.memberNameAt("a", 0), "x");
    EXPECT_EQ(doc.memberNameAt("", 3), "");
    EXPECT_EQ(doc.memberNameAt("a/x", 0), "") << "not an object";
}

TEST(JsonDocCopy, MembersAreVisitedOnceInOrderWithTheirOwnValues) {
    // Duplicate names are visited each with its own value, unlike a lookup by name.
    const JsonDoc doc = fromText(R"({"b":1,"a":{"x":2},"":"t","b":[3]})");
    std::vector<std::pair<std::string, std::string>> seen;
    const auto collect = [&](std::string_view name, JsonValue value) {
        // The name arrives as a view and is copied, so the list does not depend on how long the
        // viewed bytes last. The handle is read through doc, the document it belongs to.
        seen.emplace_back(std::string(name), doc.textOf(value));
        return true;
    };
    EXPECT_TRUE(doc.forEachMember("", collect));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"b", "1"}, {"a", R"({"x":2})"}, {"", "t"}, {"b", "[3]"}};
    EXPECT_EQ(seen, expected);

    seen.clear();
    EXPECT_TRUE(doc.forEachMember("", collect, doc.valueAt("a"))) << "relative to a start value";
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"x", "2"}}));

    int visits = 0;
    // The walk still returns true when the callback stops it early; false is left for the case
    // that there is no object to walk.
    EXPECT_TRUE(doc.forEachMember("", [&](std::string_view, JsonValue) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2) << "a false answer stops the walk";

    seen.clear();
    EXPECT_FALSE(doc.forEachMember("b", collect)) << "an array is no object";
    EXPECT_FALSE(doc.forEachMember("missing", collect));
    EXPECT_FALSE(JsonDoc().forEachMember("", collect));
    EXPECT_FALSE(fromText("{}").forEachMember("", collect, doc.valueAt("a"))) << "another document's handle";
    // The failing calls share one callback, so an empty list shows that none of them reached it.
    EXPECT_TRUE(seen.empty());
}

TEST(JsonDocCopy, AHandleItselfGivesItsTextAndItsCopy) {
    JsonDoc doc = fromText(R"({"list":[{"":"empty name","type":1},"text",true,null],"n":2.5})");
    const JsonValue first = doc.valueAt("list/0");
    EXPECT_EQ(doc.textOf(first), R"({"":"empty name","type":1})");
    EXPECT_EQ(doc.textAt("", first), "empty name") << "a path names the member \"\" instead";
    EXPECT_EQ(doc.textOf(doc.valueAt("list/1")), "text");
    // The text of true is a GBK word rather than "true", so the two readers are compared with each
    // other.
    EXPECT_EQ(doc.textOf(doc.valueAt("list/2")), doc.textAt("list/2"));
    EXPECT_EQ(doc.textOf(doc.valueAt("list/3")), "");
    EXPECT_EQ(doc.textOf(doc.valueAt("n")), "2.5");
    EXPECT_EQ(doc.textOf(JsonValue()), "");

    JsonDoc copy;
    ASSERT_TRUE(doc.extractValue(first, copy));
    EXPECT_EQ(copy.toJson().value(), R"({"":"empty name","type":1})");
    // The target still holds the copy from above. A failed extraction must drop it, so a caller
    // cannot mistake the old document for the result.
    EXPECT_FALSE(doc.extractValue(doc.valueAt("missing"), copy));
    EXPECT_TRUE(copy.isEmpty()) << "nothing to copy leaves the target empty";

    // The value lies inside the document being replaced, so it has to survive the replacement and
    // become the new root.
    ASSERT_TRUE(doc.extractValue(doc.valueAt("list"), doc)) << "into the same document";
    EXPECT_EQ(doc.toJson().value(), R"([{"":"empty name","type":1},"text",true,null])");
    EXPECT_EQ(doc.textOf(first), "") << "the handle went stale with the document it pointed into";
}

TEST(JsonDocCopy, LongStringsAndLargeDocumentsAreWrittenWhole) {
    // The writer collects its output in pieces; nothing may be lost at a piece's edge.
    std::string big(300000, 'a');
    // Puts 301 quotes into the string, each written as two bytes. The odd step shifts their
    // offsets, so escapes do not keep landing at the same place of an output piece.
    for (std::size_t i = 0; i < big.size(); i += 997) big[i] = '"';
    JsonDoc doc = fromText("[]");
    doc.setTextAt("0", big);
    // Each index equals the current size, so every store appends one element without filling in
    // nulls.
    for (int i = 1; i < 2000; ++i) doc.setTextAt(std::to_string(i), zhong + std::to_string(i));
    const std::string written = doc.toJson(JSON_ANSI_TEXT).value();
    JsonDoc again;
    ASSERT_TRUE(again.parse(written, JSON_ANSI_TEXT));
    EXPECT_EQ(again.textAt("0"), big);
    EXPECT_EQ(again.textAt("1999"), zhong + "1999");
    EXPECT_EQ(again.toJson(JSON_ANSI_TEXT).value(), written);
}

// Every name and string is changed, where it stands in a text read in place and as a copy
// otherwise, with the same result; the document takes the text mode, and handles stay valid.
TEST(JsonDocShrinkTexts, ChangesEveryNameAndStringAndTakesTheTextMode) {
    const std::string text = R"({"abc":"x","list":[1,"yyy",{"b":null,"cc":"z"}],"n":2.5})";
    // A change gets the writable bytes and their length and returns the new length. Running it
    // twice on a text would show: 'a' becomes 'A' the first time and '!' the second.
    const JsonDoc::TextShrink firstByteUpper = [](char* at, std::size_t length) -> std::size_t {
        if (length > 0) at[0] = static_cast<char>(at[0] - 'a' + 'A');
        return std::min<std::size_t>(length, 1);
    };
    for (const bool inPlace : {false, true}) {
        JsonDoc doc;
        // The in-place read takes the string over, so it gets a copy and the original remains for
        // the other round.
        std::string held = text;
        ASSERT_TRUE(inPlace ? doc.parseInPlace(std::move(held)) : doc.parse(text));
        const JsonValue list = doc.valueAt("list");
        ASSERT_TRUE(doc.shrinkTexts(firstByteUpper, JSON_ANSI_TEXT));
        EXPECT_EQ(doc.toJson().value(), R"({"A":"X","L":[1,"Y",{"B":null,"C":"Z"}],"N":2.5})") << inPlace;
        EXPECT_EQ(doc.flags() & JSON_ANSI_TEXT, JSON_ANSI_TEXT);
        // Changing texts leaves handles usable, unlike a store, which makes earlier ones stale.
        EXPECT_EQ(doc.sizeAt("", list), 3u) << "handles stay valid";
    }
    JsonDoc empty;
    EXPECT_FALSE(empty.shrinkTexts(firstByteUpper, 0));
    EXPECT_TRUE(empty.isEmpty());
}

// Changing each text as soon as it is read gives the document that reading and then changing
// every text gives: with a change that looks at the bytes (the UTF-8 to GBK conversion) and ones
// that drop bytes, those that keep ASCII also with their escapes written changed at once, over names and strings
// with escapes, pairs, raw UTF-8 before and after escapes, empty texts and nesting; texts that do
// not parse (a lone low surrogate escape, a broken pair, a broken document) fail every way and
// leave nothing.
TEST(JsonDocShrinkTexts, ChangingEachTextAsItIsReadGivesTheSameDocument) {
    // Moves the kept bytes forward and returns how many remain, so "aaa" becomes empty. It drops
    // an ASCII letter, and is therefore paired below with no change for escapes.
    const JsonDoc::TextShrink dropLetterA = [](char* at, std::size_t length) -> std::size_t {
        return static_cast<std::size_t>(std::remove(at, at + length, 'a') - at);
    };
    // With escapes changed at once, a change must keep ASCII as it stands: this one drops 0xA9
    // bytes (the end of "\u00a9" and of "\u9fa5", for one).
    const JsonDoc::TextShrink dropByteA9 = [](char* at, std::size_t length) -> std::size_t {
        return static_cast<std::size_t>(std::remove(at, at + length, '\xA9') - at);
    };
    // Must give what dropByteA9 leaves of the same character's UTF-8: U+00E9 is C3 A9, so both
    // leave C3. If the two disagreed, an escaped character and a raw one would end up different.
    const JsonDoc::EscapeShrink dropByteA9OfCodePoint = [](unsigned codePoint, char* out) -> std::size_t {
        char utf8[4];
        const std::size_t length = putUtf8(codePoint, utf8);
        const std::size_t kept = static_cast<std::size_t>(std::remove(utf8, utf8 + length, '\xA9') - utf8);
        std::memcpy(out, utf8, kept);
        return kept;
    };
    // The first seven texts parse and the remaining six do not. Some literals are split in two
    // because a hex escape takes in any hex digit after it: "\x87" followed by "a" would otherwise
    // be read as one longer escape.
    const std::vector<std::string> texts = {
        R"({"\u4e2d\u6587":"\u4e2d\u6587abc","list":["",{"k\u00e9y":"\ud83d\ude00 \u20ac"}],"n":-1.5e3})",
        "{\"raw \xE4\xB8\xAD\":\"\xE6\x96\x87\\u0041\\\"a\\\\\",\"x\":[\"\\n\\t\",true,null,\"aaa\"]}",
        "[\"\\u4e2d\xE6\x96\x87" "a\\u0061\xC3\xA9\\ud83d\\ude00\xF0\x9F\x98\x80\\u00e9\", \"\\u0000x\\u0061\"]",
        R"(["\u00a9\u00ff","\u3000\uff01","\u9fa5\ue000\uffff", "plain", {"":""}])",
        "{\"\xC2\xA9 \\u00a9\":\"a\xC2\xA9" "b\\u9fa5c\xE9\xBE\xA5\"}",
        R"("just a text with \u4e2d")",
        R"({"\uD83D\uDE00\u4e2d":"a\/b\u4E2D\uFFFD"})",
        R"(["\udc00"])",
        R"({"\u4e2d\udfff":1})",
        R"(["\ud83d\u0041"])",
        R"(["\ud83d"])",
        R"({"unterminated":"\u4e2d)",
        R"({"a":1} trailing)",
    };
    // A null shrinkEscape leaves escapes to be decoded first and then changed by shrink with the
    // rest of the text.
    struct Change {
        JsonDoc::TextShrink shrink;
        JsonDoc::EscapeShrink shrinkEscape;
    };
    const Change changes[] = {{utf8TextToLocalInPlace, nullptr},
                              {dropLetterA, nullptr},
                              {utf8TextToLocalInPlace, codePointToLocal},
                              {dropByteA9, nullptr},
                              {dropByteA9, dropByteA9OfCodePoint}};
    for (const Change& change : changes) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text + (change.shrinkEscape != nullptr ? " (escapes changed at once)" : ""));
            JsonDoc afterwards;
            std::string held = text;
            // The reference result, made in two steps. If the read fails, the change is not tried,
            // and the flag then says that the one-step read must fail too.
            const bool read =
                afterwards.parseInPlace(std::move(held), 0) && afterwards.shrinkTexts(change.shrink, JSON_ANSI_TEXT);
            // Read packed too: each text changed where it was read, then moved to the front.
            for (const std::size_t packedFrom : {JsonDoc::neverPacked, std::size_t{0}}) {
                SCOPED_TRACE(packedFrom == 0 ? "packed" : "not packed");
                JsonDoc asRead;
                // The text is filled in again for each read because the one before took the string
                // over.
                held = text;
                EXPECT_EQ(asRead.parseInPlaceShrinking(std::move(held), 0, change.shrink, JSON_ANSI_TEXT,
                                                       change.shrinkEscape, packedFrom),
                          read);
                EXPECT_EQ(asRead.isEmpty(), !read);
                // After a failed read there is no document to write, and value() on the missing
                // text would throw.
                if (!read) continue;
                const std::string expected = afterwards.toJson(JSON_ANSI_TEXT).value();
                EXPECT_EQ(asRead.toJson(JSON_ANSI_TEXT), expected);
                EXPECT_EQ(asRead.flags() & JSON_ANSI_TEXT, JSON_ANSI_TEXT);
                // The changed texts still lie in the text read, in order: the unused rest can go.
                asRead.releaseUnusedText(0);
                EXPECT_EQ(asRead.toJson(JSON_ANSI_TEXT), expected);
            }
        }
    }
}

// One code point's GBK is what the conversion of its UTF-8 gives, across the plane and beyond.
TEST(CodePointToLocal, IsTheConversionOfTheCodePointsUtf8) {
    // Visits each code point below 0x10000, then 256 samples above it. The step of 0x1001 also
    // moves the low bits on, so the samples do not all end in the same digits.
    for (unsigned codePoint = 0; codePoint <= 0x10FFFF; codePoint += codePoint < 0x10000 ? 1 : 0x1001) {
        char utf8[4];
        // putUtf8 fills the buffer while the arguments are evaluated, before the string
        // constructor reads it.
        std::string expected(utf8, putUtf8(codePoint, utf8));
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        // Surrogates are not valid characters in UTF-8, so their expected result is set directly
        // to "?" instead of being taken from the conversion.
        expected = surrogate ? std::string("?") : utf8TextToLocal(expected);
        char local[4] = {};
        const std::size_t length = codePointToLocal(codePoint, local);
        ASSERT_EQ(std::string(local, length), expected) << std::hex << codePoint;
    }
}

}  // namespace
}  // namespace goods
