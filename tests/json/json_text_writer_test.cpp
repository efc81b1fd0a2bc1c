#include "json/json_text_writer.h"

#include <gtest/gtest.h>

#include <random>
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
TEST(JsonTextWriter, AnObjectGivenAsTextStandsWhereTheObjectWouldBeWritten) {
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
        const auto put = [&] { asText ? out.valueText(object, 1) : writeObject(out); };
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

// A text appended on its own is the string the writer writes for it, in both modes: escapes, a
// GBK character whose second byte is a backslash or a quote's neighbour, a stray lead before an
// escape, bytes no character starts with, and nothing at all. A value composed of such texts and
// given whole stands where the writer would have written it, its nesting counted as given.
TEST(JsonTextWriter, AppendedTextsAndComposedValuesAreWhatTheWriterWrites) {
    const std::string texts[] = {
        "",       "plain",    std::string("a\0b", 3), "\"\\/\b\f\n\r\t\x01\x1f", "\xd6\xd0\xce\xc4", "\x95\\x",
        "\x81\"", "\xc4\\\"", "\x80\xff\xfe",         "tail lead \x81"};
    for (const std::uint32_t flags : {JSON_ANSI_TEXT, 0u}) {
        std::string composed = "{";
        std::string written;
        {
            JsonTextWriter out(written, flags);
            out.startArray();
            out.startObject();
            for (std::size_t i = 0; i < std::size(texts); ++i) {
                std::string alone;
                JsonTextWriter::appendText(alone, texts[i], flags);
                std::string byWriter;
                {
                    JsonTextWriter one(byWriter, flags);
                    one.text(texts[i]);
                }
                EXPECT_EQ(alone, byWriter) << i << " flags " << flags;
                out.key("k");
                out.text(texts[i]);
                composed += (i == 0 ? "" : ",") + std::string("\"k\":");
                JsonTextWriter::appendText(composed, texts[i], flags);
            }
            out.endObject();
            out.endArray();
        }
        composed += "}";
        std::string given;
        {
            JsonTextWriter out(given, flags);
            out.startArray();
            out.valueText(composed, 1);
            out.endArray();
            EXPECT_EQ(out.deepestNesting(), 2u);
        }
        EXPECT_EQ(given, written) << "flags " << flags;
        std::string deeper;
        JsonTextWriter deep(deeper, flags);
        deep.valueText(R"({"a":[{}]})", 3);
        EXPECT_EQ(deep.deepestNesting(), 3u);
    }
}

TEST(JsonTextWriter, CountsTheDeepestNestingCopiesIncluded) {
    JsonDoc copied;
    ASSERT_TRUE(copied.parse(R"({"a":[[{"b":1}],[]]})", JSON_ANSI_TEXT));  // four levels
    const struct {
        const char* what;
        void (*write)(JsonTextWriter& out, const JsonDoc& copied);
        std::size_t deepest;
    } cases[] = {
        {"nothing", [](JsonTextWriter&, const JsonDoc&) {}, 0},
        {"a lone value", [](JsonTextWriter& out, const JsonDoc&) { out.text("x"); }, 0},
        {"an object in an array, then an empty array",
         [](JsonTextWriter& out, const JsonDoc&) {
             out.startArray();
             out.startArray();
             out.startObject();
             out.endObject();
             out.endArray();
             out.startArray();
             out.endArray();
             out.endArray();
         },
         3},
        {"a copy two levels down",
         [](JsonTextWriter& out, const JsonDoc& doc) {
             out.startObject();
             out.key("c");
             out.startArray();
             out.copyOf(doc, JsonValue::root());
             out.endArray();
             out.endObject();
         },
         6},
        {"a changed copy, then shallower values",
         [](JsonTextWriter& out, const JsonDoc& doc) {
             out.startArray();
             out.copyChanged(doc, doc.valueAt("a"), [](std::string_view text, std::string&) { return text; });
             out.valueText(R"({"k":"v"})", 1);
             out.endArray();
         },
         4},
        {"an object as text", [](JsonTextWriter& out, const JsonDoc&) { out.valueText(R"({"k":"v"})", 1); }, 1},
    };
    for (const auto& c : cases) {
        for (const std::uint32_t flags : {JSON_ANSI_TEXT, 0u}) {
            std::string text;
            JsonTextWriter out(text, flags);
            c.write(out, copied);
            EXPECT_EQ(out.deepestNesting(), c.deepest) << c.what;
        }
    }
}

// Runs of bytes above ASCII are passed eight bytes at a time where every byte can be a lead and a
// trail (0x81..0xFE). Random texts mostly of such bytes, with the bytes that break a run (0x80,
// 0xFF, a '\\' or '@' trail, a quote, a stray lead before a quote) at every place of a word: the
// writer writes what a character-by-character walk writes, and both readers, copying and in place,
// read back the text, a stray lead before an escape as "?". In plain mode every byte is judged alone.
TEST(JsonTextWriter, TextsMostlyAboveAsciiAreWrittenAndReadAsACharacterWalkDoes) {
    const unsigned char alphabet[] = {0x81, 0xA1, 0xB0, 0xD6, 0xFE, 0x81, 0xC4, 0xE3,
                                      0x80, 0xFF, 0x40, 0x5C, 0x22, 'a',  0x7F, 0x0A};
    // GBK mode, as a reader meets the text: a lead with a trail is one character, anything else alone.
    const auto gbkWalk = [](const std::string& text, std::string& written, std::string& read) {
        written = "\"";
        read.clear();
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const bool lead = byte >= 0x81 && byte <= 0xFE;
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (lead && i + 1 < text.size() && next >= 0x40 && next <= 0xFE && next != 0x7F) {
                written += text.substr(i, 2);
                read += text.substr(i, 2);
                i += 2;
                continue;
            }
            if (lead && i + 1 < text.size() && (next < 0x20 || next == '"' || next == '\\')) {
                written += '?';
                read += '?';
            } else {
                const std::string escaped = escapedAscii(std::string(1, text[i]));
                written += escaped.substr(1, escaped.size() - 2);
                read += text[i];
            }
            ++i;
        }
        written += '"';
    };
    std::mt19937_64 generator(20261214);
    for (int round = 0; round < 20000; ++round) {
        std::string text(generator() % 12, 'x');
        const std::size_t length = generator() % 40;
        const bool mostlyLeads = generator() % 2 == 0;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char>(alphabet[generator() % (mostlyLeads && generator() % 8 != 0 ? 8 : 16)]);
        }
        for (const std::uint32_t flags : {JSON_ANSI_TEXT, 0u}) {
            std::string expectedWritten, expectedRead;
            if (flags == JSON_ANSI_TEXT) {
                gbkWalk(text, expectedWritten, expectedRead);
            } else {
                expectedWritten = escapedAscii(text);
                expectedRead = text;
            }
            std::string written;
            {
                JsonTextWriter out(written, flags);
                out.text(text);
            }
            ASSERT_EQ(written, expectedWritten) << "flags " << flags << ", round " << round;
            // Strict text must be UTF-8, which these bytes are not.
            if (flags != JSON_ANSI_TEXT) continue;
            JsonDoc copied, inPlace;
            ASSERT_TRUE(copied.parse("[" + written + "]", flags)) << round;
            ASSERT_TRUE(inPlace.parseInPlace("[" + written + "]", flags)) << round;
            ASSERT_EQ(copied.textAt("0"), expectedRead) << round;
            ASSERT_EQ(inPlace.textAt("0"), expectedRead) << round;
        }
    }
}

// Reals that are whole hundredths (prices) are written from their digits: over the whole range
// that takes that way, and just past it, the same text the engine's shortest form gives a real of
// a document, which reads back the same decimal.
TEST(JsonTextWriter, HundredthsAreWrittenAsTheDocumentWritesThem) {
    constexpr long long chunk = 100000;
    for (long long first = -1000100; first < 1000100; first += chunk) {
        std::string decimals = "[";
        std::string written;
        {
            JsonTextWriter out(written, 0);
            out.startArray();
            for (long long count = first; count < first + chunk; ++count) {
                out.real(static_cast<double>(count) / 100.0);
                const long long magnitude = count < 0 ? -count : count;
                decimals += (count < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." +
                            std::to_string(magnitude % 100 / 10) + std::to_string(magnitude % 10) + ",";
            }
            out.endArray();
        }
        decimals.back() = ']';
        JsonDoc document;
        ASSERT_TRUE(document.parse(decimals));
        ASSERT_EQ(written, document.toJson().value()) << "from " << first;
    }
    // Zeros keep their sign, other reals take the engine's way.
    for (const double value : {0.0, -0.0, 0.001, 1e4, -1e4, 12345.67, 1.0 / 3.0, 1e-300}) {
        std::string written;
        {
            JsonTextWriter out(written, 0);
            out.real(value);
        }
        JsonDoc document;
        ASSERT_TRUE(document.parse("[]"));
        ASSERT_TRUE(document.setRealAt("0", value));
        EXPECT_EQ("[" + written + "]", document.toJson().value()) << value;
    }
}

}  // namespace
}  // namespace goods
