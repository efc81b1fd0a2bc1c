#include "json/json_text_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json_doc.h"

namespace goods {
namespace {

// What a JSON writer must make of ASCII text, byte by byte.
std::string escapedAscii(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte == '\b' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r') {
            out += '\\';
            out += "btnfr"[std::string("\b\t\n\f\r").find(c)];
        } else if (byte < 0x20) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Plain runs are skipped eight bytes at a time, the last few bytes of a text as one padded word: a
// byte that needs an escape is found at every place of a word, right after one and in a short
// tail, in both text modes.
TEST(JsonTextWriter, EscapesEveryByteThatNeedsItWhereverItStands) {
    const std::string specials[] = {"\"", "\\", std::string(1, '\0'), "\x01", "\n", "\x1f", "\t"};
    for (const std::uint32_t flags : {JSON_ANSI_TEXT, 0u}) {
        for (const std::string& special : specials) {
            for (std::size_t place = 0; place < 20; ++place) {
                for (std::size_t tail = 0; tail <= 8; ++tail) {
                    const std::string text = std::string(place, 'a') + special + std::string("tail ~\x7f").substr(0, tail);
                    std::string written;
                    {
                        JsonTextWriter out(written, flags);
                        out.text(text);
                    }
                    EXPECT_EQ(written, escapedAscii(text)) << "flags " << flags << ", place " << place << ", tail " << tail;
                }
            }
        }
    }
}

// The same bytes as the document writer for the same values: nesting, commas, GBK characters
// (a trail byte of '\\' kept whole) and a lone lead byte before an escape.
TEST(JsonTextWriter, WritesWhatTheDocumentWriterWrites) {
    const std::string texts[] = {"", "plain", "\xc4\xe3\xba\xc3 GBK", "\x81\x5c trail", "lead\x81\"quote", "\xff\n",
                                 std::string(40, 'x') + "\xb0\xa1" + std::string(9, 'y')};
    for (const std::uint32_t flags : {JSON_ANSI_TEXT, 0u}) {
        JsonDoc doc;
        ASSERT_TRUE(doc.parse("[]", flags));
        std::string written;
        {
            JsonTextWriter out(written, flags);
            out.startArray();
            for (std::size_t i = 0; i < std::size(texts); ++i) {
                out.startObject();
                out.member("text", texts[i]);
                out.key("list");
                out.startArray();
                out.text(texts[i]);
                out.endArray();
                out.endObject();

                JsonDoc item;
                ASSERT_TRUE(item.parse("{}", flags));
                item.setTextAt("text", texts[i]);
                JsonDoc list;
                ASSERT_TRUE(list.parse("[]", flags));
                list.setTextAt("0", texts[i]);
                item.setDocAt("list", list);
                doc.appendDocAt(item, "");
            }
            out.endArray();
        }
        EXPECT_EQ(written, doc.toJson(flags).value()) << "flags " << flags;
    }
}

// An object written once and given again as its text lands where a written one would, commas
// and keys around it placed as for any value.
TEST(JsonTextWriter, ObjectTextStandsWhereTheObjectWouldBeWritten) {
    const auto writeObject = [](JsonTextWriter& out) {
        out.startObject();
        out.member("k", "\xc4\xe3\"");
        out.endObject();
    };
    std::string object;
    {
        JsonTextWriter out(object, JSON_ANSI_TEXT);
        writeObject(out);
    }
    std::string given;
    std::string written;
    for (const bool asText : {true, false}) {
        JsonTextWriter out(asText ? given : written, JSON_ANSI_TEXT);
        const auto put = [&] { asText ? out.objectText(object) : writeObject(out); };
        out.startObject();
        out.key("list");
        out.startArray();
        for (int i = 0; i < 3; ++i) put();
        out.endArray();
        out.key("one");
        put();
        out.endObject();
    }
    EXPECT_EQ(given, written);
    EXPECT_EQ(given, "{\"list\":[" + object + "," + object + "," + object + "],\"one\":" + object + "}");
}

}  // namespace
}  // namespace goods
