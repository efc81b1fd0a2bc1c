// The public JSONTestSuite parsing cases: y_ must be accepted, n_ rejected, i_ may go either way
// but must not crash or hang. In the GBK text mode a lead byte takes a trail byte after it along
// unchecked, so cases holding such bytes may read differently there by design.

#include "json/json_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace goods {
namespace {

namespace fs = std::filesystem;

const fs::path suiteFolder = fs::path(GOODS_SOURCE_DIR) / "tests/data/json-test-suite/test_parsing";

struct SuiteCase {
    std::string name;
    std::string text;
};

std::vector<SuiteCase> loadSuite() {
    std::vector<SuiteCase> cases;
    for (const auto& entry : fs::directory_iterator(suiteFolder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        cases.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.name < b.name; });
    return cases;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool hasHighByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// ED A0..BF starts the three bytes of a surrogate code point.
bool holdsSurrogateBytes(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (byte == 0xED && next >= 0xA0 && next <= 0xBF) return true;
    }
    return false;
}

TEST(JsonConformance, SuiteIsPresent) { EXPECT_GT(loadSuite().size(), 300u) << suiteFolder; }

TEST(JsonConformance, StrictModeAcceptsYRejectsNAndSurvivesI) {
    for (const SuiteCase& c : loadSuite()) {
        JsonDoc doc;
        const bool accepted = doc.parse(c.text, 0);
        if (startsWith(c.name, "y_")) {
            ASSERT_TRUE(accepted) << c.name;
            // What is accepted is written so that it reads back to the same document.
            const std::string written = doc.toJson().value_or("<none>");
            JsonDoc again;
            EXPECT_TRUE(again.parse(written)) << c.name << " wrote " << written;
            EXPECT_EQ(again.toJson().value_or("<none>"), written) << c.name;
        } else if (startsWith(c.name, "n_")) {
            EXPECT_FALSE(accepted) << c.name;
        } else if (accepted) {
            doc.toJson();  // i_: either way, but writing what was accepted must not crash
        }
    }
}

TEST(JsonConformance, GbkModeDiffersFromStrictOnlyWhereBytesAbove0x7FAppear) {
    for (const SuiteCase& c : loadSuite()) {
        JsonDoc strict;
        const bool strictAccepted = strict.parse(c.text, 0);
        JsonDoc gbk;
        const bool gbkAccepted = gbk.parse(c.text, JSON_ANSI_TEXT);
        if (!hasHighByte(c.text)) {
            // Pure ASCII (\u escapes included) reads the same in both modes, but for escapes of
            // lone surrogates: strict mode refuses the bytes they make, GBK mode keeps them.
            if (gbkAccepted && !strictAccepted) {
                EXPECT_TRUE(holdsSurrogateBytes(gbk.toJson().value_or(""))) << c.name;
            } else {
                EXPECT_EQ(gbkAccepted, strictAccepted) << c.name;
            }
            if (gbkAccepted && strictAccepted && startsWith(c.name, "y_")) {
                EXPECT_EQ(gbk.toJson(), strict.toJson()) << c.name;
            }
        } else if (startsWith(c.name, "n_") && gbkAccepted) {
            // Only a fault of UTF-8 itself may pass in GBK mode.
            EXPECT_FALSE(strictAccepted) << c.name;
        }
        // Accepted or not, every case was parsed without a crash or a hang; what was accepted
        // can be written.
        if (gbkAccepted) {
            std::string written;
            gbk.writeJson(written);
        }
    }
}

// Reading a text in place (its strings left in it, or packed to its front as they are read)
// accepts and reads exactly what reading a copy does, in both modes: every suite case, and strings
// whose escapes shorten them at every place.
TEST(JsonConformance, ReadingInPlaceReadsWhatReadingACopyReads) {
    std::vector<SuiteCase> cases = loadSuite();
    const std::string gbkBackslash = "\x81\x5C";  // a GBK character whose second byte is '\\'
    for (std::size_t place = 0; place < 20; ++place) {
        const std::string run(place, 'a');
        cases.push_back({"escape after " + std::to_string(place),
                         "{\"" + run + "\\n" + run + "\":[\"" + run + "\\u4e2d\\\"" + run + "\\\\x\",1.5e3,-0]}"});
        cases.push_back({"GBK after " + std::to_string(place),
                         "[\"" + run + gbkBackslash + "\\t" + run + "\xD6\xD0\",\"\xFF" + run + "\"]"});
    }
    cases.push_back({"zero byte inside", std::string("[\"a\"]\0 ", 6)});
    cases.push_back({"zero byte in a string", std::string("[\"a\0b\"]", 7)});
    cases.push_back({"unterminated", "[\"abc"});
    for (const SuiteCase& c : cases) {
        for (const std::uint32_t flags : {0u, JSON_ANSI_TEXT}) {
            JsonDoc copied;
            const bool copyAccepted = copied.parse(c.text, flags);
            for (const std::size_t packedFrom : {JsonDoc::neverPacked, std::size_t{0}}) {
                SCOPED_TRACE(c.name + " flags " + std::to_string(flags) + (packedFrom == 0 ? " packed" : ""));
                JsonDoc inPlace;
                std::string text = c.text;
                ASSERT_EQ(inPlace.parseInPlace(std::move(text), flags, packedFrom), copyAccepted);
                if (!copyAccepted) continue;
                EXPECT_EQ(inPlace.toJson(flags), copied.toJson(flags));
                EXPECT_EQ(inPlace.toJson(0), copied.toJson(0));
            }
        }
    }
}

}  // namespace
}  // namespace goods
