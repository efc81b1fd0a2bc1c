#include "converter/core/taobao_reader.h"

#include "common/encoding.h"
#include "common/text.h"
#include "json/json_text_writer.h"
#include "converter/core/converter_texts.h"
#include "tests/converter/core/converted_row.h"
#include "tests/support/gbk_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace goods::converter {
namespace {

using test::convertedRecord;
using test::failureStatus;
using test::gbk;

// The drop-down index of tb格式9.
constexpr int tb9 = 8;

const std::string taobaoSource = gbk(
    R"({"data":{"item":{"itemId":"683209114570","title":"双肩包","images":["//i/1.jpg"]},)"
    R"("skuBase":{"skus":[{"propPath":"1627207:28341;20509:28314","skuId":"501"},)"
    R"({"propPath":"1627207:28341;20509:28315","skuId":"502"},{"propPath":"7:7","skuId":"999"}],)"
    R"("props":[{"pid":"1627207","name":"颜色分类","values":[{"vid":"28341","name":"黑色","image":"//i/black.jpg"}]},)"
    R"({"pid":"20509","name":"尺码","values":[{"vid":"28314","name":"小号","image":""},)"
    R"({"vid":"28315","name":"大号","image":"//i/big.jpg"}]}]},)"
    R"("skuCore":{"sku2info":{"501":{"quantity":"200","price":{"priceText":"159.00"}},)"
    R"("502":{"quantity":"3","price":{"priceText":"189.00"}}}}},)"
    R"("desc":"<p><img src=\"https://x/1.jpg\"><IMG SRC=\"https://x/2.JPG\"><img src=\"https://x/a.gif\">)"
    R"(<img src=\"https://x/600000000/b.jpg\"><img src=\"https://x/c.GIF\"></p>"})");

TEST(TaobaoReader, NamesOptionsFromThePropertyPathInReverseOrder) {
    const std::string expected = gbk(
        R"({"goodsID":683209114570,"goodsName":"双肩包","topGallery":[{"url":"//i/1.jpg"}],)"
        R"("detailGallery":[{"url":"https://x/1.jpg"},{"url":"https://x/2.JPG"},{"url":"https://x/c.GIF"}],)"
        R"("skus":[{"specs":[{"spec_key":"尺码","spec_value":"小号"},{"spec_key":"颜色分类","spec_value":"黑色"}],)"
        R"("quantity":"200","thumbUrl":"//i/black.jpg","normalPrice":"159.00","groupPrice":"159.00"},)"
        R"({"specs":[{"spec_key":"尺码","spec_value":"大号"},{"spec_key":"颜色分类","spec_value":"黑色"}],)"
        R"("quantity":"3","thumbUrl":"//i/big.jpg","normalPrice":"189.00","groupPrice":"189.00"},)"
        R"({"specs":[{"spec_key":"7","spec_value":""}],"quantity":"","thumbUrl":"","normalPrice":"","groupPrice":""}]})");
    ReaderWorkspace workspace;
    EXPECT_EQ(convertedRecord(tb9, taobaoSource, workspace), expected);
    JsonDoc record;
    ASSERT_TRUE(record.parse(convertedRecord(tb9, taobaoSource, workspace), JSON_ANSI_TEXT));
    EXPECT_EQ(buildTaobaoSkus(taobaoSource), record.jsonAt("skus").value());
}

TEST(TaobaoReader, SkuListAloneAndEdgeCases) {
    JsonDoc skus;
    ASSERT_TRUE(skus.parse(buildTaobaoSkus(taobaoSource), JSON_ANSI_TEXT));
    EXPECT_EQ(skus.sizeAt(""), 3u);
    EXPECT_EQ(skus.textAt("1/thumbUrl"), "//i/big.jpg") << "the last option with a picture gives the picture";
    EXPECT_EQ(skus.typeAt("0/quantity"), JsonValueType::String);

    // A token that is part of a longer number is replaced there too (plain replacement).
    const std::string clash =
        gbk(R"({"data":{"item":{"title":"t"},"skuBase":{"skus":[{"propPath":"1:12","skuId":"s"}],)"
            R"("props":[{"pid":"1","name":"色","values":[{"vid":"12","name":"红","image":""}]}]}}})");
    JsonDoc clashed;
    ASSERT_TRUE(clashed.parse(buildTaobaoSkus(clash), JSON_ANSI_TEXT));
    EXPECT_EQ(localToUtf8(clashed.textAt("0/specs/0/spec_key")), "色");
    EXPECT_EQ(clashed.textAt("0/specs/0/spec_value"), "") << "the 1 inside 12 was named first, so 12 is gone";

    EXPECT_EQ(buildTaobaoSkus(R"({"data":{"skuBase":{"skus":[]}}})"), "[]");
    EXPECT_EQ(buildTaobaoSkus("not json"), "[]");
    ReaderWorkspace workspace;
    EXPECT_EQ(failureStatus(tb9, R"({"data":{"item":{"itemId":"1"}}})", workspace),
              localToUtf8(converterTexts().noGoodsName));
}

// SKU prices are found by id as a path lookup finds them: the first of a repeated id, '/' and
// "~1" in an id read as path syntax, and a "sku2info" list indexed by position. Ids named by more
// than one prop apply each name in turn, on the text the one before left.
TEST(TaobaoReader, PricesAndNamesAreFoundAsAPathLookupFindsThem) {
    const auto skusOf = [](const std::string& skuList, const std::string& prices) {
        return gbk(R"({"data":{"item":{"title":"t"},"skuBase":{"skus":[)" + skuList +
                   R"(],"props":[{"pid":"1","name":"款1","values":[{"vid":"2","name":"红","image":"//r.jpg"}]},)"
                   R"({"pid":"1","name":"式"}]},"skuCore":{"sku2info":)" +
                   prices + "}}}");
    };
    const std::string objectPrices =
        R"({"dup":{"quantity":"1","price":{"priceText":"1.00"}},"dup":{"quantity":"2"},"a":{"b":{"quantity":"3"}},)"
        R"("a/b":{"quantity":"4"},"":{"quantity":"5"}})";
    struct Case {
        std::string skuId;
        std::string prices;
        std::string quantity;
    };
    const Case cases[] = {
        {"dup", objectPrices, "1"}, {"a/b", objectPrices, "3"},       {"a~1b", objectPrices, "4"},
        {"", objectPrices, "5"},    {"none", objectPrices, ""},       {"a~2", objectPrices, ""},
        {"0", R"([{"quantity":"9"}])", "9"}, {"x", R"([{"quantity":"9"}])", ""}, {"0", R"("text")", ""},
    };
    for (const Case& c : cases) {
        JsonDoc skus;
        ASSERT_TRUE(skus.parse(buildTaobaoSkus(skusOf(R"({"propPath":"1:2","skuId":")" + c.skuId + R"("})", c.prices)),
                               JSON_ANSI_TEXT))
            << c.skuId;
        EXPECT_EQ(skus.textAt("0/quantity"), c.quantity) << c.skuId << " in " << c.prices;
        EXPECT_EQ(localToUtf8(skus.textAt("0/specs/0/spec_key")), "款式") << "the second name rewrote the first";
        EXPECT_EQ(localToUtf8(skus.textAt("0/specs/0/spec_value")), "红");
        EXPECT_EQ(skus.textAt("0/thumbUrl"), "//r.jpg");
    }
    JsonDoc dup;
    ASSERT_TRUE(dup.parse(buildTaobaoSkus(skusOf(R"({"propPath":"1:2","skuId":"dup"})", objectPrices)), JSON_ANSI_TEXT));
    EXPECT_EQ(dup.textAt("0/normalPrice"), "1.00");
}

// A value whose name holds its own id ("1" named "11") doubles the path with every value that
// repeats it: forty of them would need a terabyte. The path is given up at its bound, and the row
// fails like a source without a name; a few such values still convert as described.
TEST(TaobaoReader, APathThatGrowsWithoutBoundEndsTheRow) {
    const auto sourceWith = [](int repeatedValues) {
        std::string values;
        for (int i = 0; i < repeatedValues; ++i) values += std::string(i ? "," : "") + R"({"vid":"1","name":"11"})";
        return gbk(R"({"data":{"item":{"itemId":"1","title":"包","images":["//i/1.jpg"]},)"
                   R"("skuBase":{"skus":[{"propPath":"9:1","skuId":"5"}],)"
                   R"("props":[{"pid":"9","name":"色","values":[)" +
                   values + R"(]}]}},"desc":""})");
    };
    const std::string few = buildTaobaoSkus(sourceWith(3));
    EXPECT_NE(few, "");
    EXPECT_NE(few.find(gbk("色")), std::string::npos);

    EXPECT_EQ(buildTaobaoSkus(sourceWith(40)), "");
    ReaderWorkspace workspace;
    EXPECT_EQ(failureStatus(tb9, sourceWith(40), workspace), localToUtf8(converterTexts().noGoodsName));
    EXPECT_EQ(failureStatus(tb9, sourceWith(3), workspace), "<converted>");
}

// The SKU list by the rule itself, spelled out the slow way: each id of a path replaced by each of
// its names in turn over the whole text the step before left, then the options cut out of it.
std::string skusByTheRule(const std::string& sourceText) {
    JsonDoc source;
    source.parse(sourceText, JSON_ANSI_TEXT);
    const std::string marker = gbk("sku图片：");
    std::vector<std::pair<std::string, std::string>> replacements;  // id, name, in prop order
    for (std::uint32_t k = 0; k < source.sizeAt("data/skuBase/props"); ++k) {
        const std::string prop = "data/skuBase/props/" + std::to_string(k);
        replacements.emplace_back(source.textAt(prop + "/pid"), source.textAt(prop + "/name"));
        for (std::uint32_t l = 0; l < source.sizeAt(prop + "/values"); ++l) {
            const std::string value = prop + "/values/" + std::to_string(l);
            replacements.emplace_back(source.textAt(value + "/vid"),
                                      source.textAt(value + "/name") + marker + source.textAt(value + "/image"));
        }
    }
    std::string skus;
    JsonTextWriter out(skus, JSON_ANSI_TEXT);
    out.startArray();
    for (std::uint32_t i = 0; i < source.sizeAt("data/skuBase/skus"); ++i) {
        const std::string sku = "data/skuBase/skus/" + std::to_string(i);
        std::string path = source.textAt(sku + "/propPath");
        std::vector<std::string> tokens;
        for (const std::string& piece : splitText(path, ":")) {
            for (const std::string& token : splitText(piece, ";")) tokens.push_back(token);
        }
        distinctTexts(tokens);
        if (!replacements.empty() && !tokens.empty()) {
            if (path.size() > kLongestNamedPathBytes) return "";
            for (const std::string& token : tokens) {
                for (const auto& [id, name] : replacements) {
                    if (id != token) continue;
                    path = replaceAll(path, token, name, true);
                    if (path.size() > kLongestNamedPathBytes) return "";
                }
            }
        }
        out.startObject();
        out.key("specs");
        out.startArray();
        std::string thumb;
        const std::vector<std::string> options = splitText(path, ";");
        for (auto option = options.rbegin(); option != options.rend(); ++option) {
            if (thumb.empty()) thumb = textRightOf(*option, marker);
            out.startObject();
            out.member("spec_key", textLeftOf(*option, ":"));
            out.member("spec_value", textBetween(*option, ":", marker));
            out.endObject();
        }
        out.endArray();
        const std::string entry = "data/skuCore/sku2info/" + source.textAt(sku + "/skuId");
        out.member("quantity", source.textAt(entry + "/quantity"));
        out.member("thumbUrl", thumb);
        out.member("normalPrice", source.textAt(entry + "/price/priceText"));
        out.member("groupPrice", source.textAt(entry + "/price/priceText"));
        out.endObject();
    }
    out.endArray();
    return skus;
}

// Random sources, most of them with ids that stand apart (each id found only in its own place)
// and names holding ':', ';' (in some sources none: their paths' pieces are each named once and
// met again by later SKUs), the picture marker, GBK characters and escapes, or nothing; some with
// ids inside other ids or inside names; paths with unknown ids, empty runs and repeated ids; names
// that grow a path past its bound at some step. Each gives what the rule gives.
TEST(TaobaoReader, NamedPathsAreWhatReplacingOneIdAfterAnotherGives) {
    std::mt19937 generator(1214);
    const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(generator() % count); };
    const std::vector<std::string> nameParts = {"a", ":", ";", gbk("红"), gbk("sku图片："), "sku", "\\\"", "\\n",
                                                "\x81", "//img/", "x"};
    for (int round = 0; round < 400; ++round) {
        const bool apart = round % 4 != 0;
        const bool semicolons = round % 3 == 0;
        std::vector<std::string> ids;
        for (int i = 0; i < 8; ++i) {
            ids.push_back(apart ? std::to_string(1000 + pick(9000)) : std::to_string(pick(30)));
        }
        const auto name = [&] {
            std::string text;
            for (std::size_t n = pick(5); n > 0; --n) {
                const std::string& part = nameParts[pick(nameParts.size())];
                if (semicolons || part != ";") text += part;
            }
            if (!apart && pick(3) == 0) text += ids[pick(ids.size())];
            return text;
        };
        std::string props;
        for (int k = 0; k < 3; ++k) {
            std::string values;
            for (std::size_t v = pick(4); v > 0; --v) {
                values += std::string(values.empty() ? "" : ",") + R"({"vid":")" + ids[pick(ids.size())] +
                          R"(","name":")" + name() + R"(","image":")" + name() + R"("})";
            }
            props += std::string(k ? "," : "") + R"({"pid":")" + ids[pick(ids.size())] + R"(","name":")" + name() +
                     R"(","values":[)" + values + "]}";
        }
        std::string skus;
        for (int i = 0; i < 12; ++i) {
            std::string path;
            for (std::size_t n = pick(6); n > 0; --n) {
                path += pick(8) == 0 ? "99999" : ids[pick(ids.size())];
                path += std::string(":;;").substr(pick(3), 1 + pick(2) / 2);
            }
            skus += std::string(i ? "," : "") + R"({"propPath":")" + path + R"(","skuId":")" + std::to_string(i) + R"("})";
        }
        const std::string source = R"({"data":{"item":{"title":"t"},"skuBase":{"skus":[)" + skus + R"(],"props":[)" +
                                   props + R"(]},"skuCore":{"sku2info":{"1":{"quantity":"7","price":{"priceText":"2.5"}}}}}})";
        ASSERT_EQ(buildTaobaoSkus(source), skusByTheRule(source)) << source;
    }
    // A long id replaced by a short name after a short id replaced by a long one: the path passes
    // its bound on the way, and is given up, in that order only.
    const std::string longId(600 * 1024, '7');
    const std::string longName(600 * 1024, 'n');
    const auto boundSource = [&](const std::string& path) {
        return R"({"data":{"item":{"title":"t"},"skuBase":{"skus":[{"propPath":")" + path +
               R"(","skuId":"1"}],"props":[{"pid":")" + longId + R"(","name":"s","values":[{"vid":"1","name":")" +
               longName + R"(","image":""}]}]}}})";
    };
    EXPECT_EQ(buildTaobaoSkus(boundSource("1:" + longId)), "");
    EXPECT_NE(buildTaobaoSkus(boundSource(longId + ":1")), "");
    EXPECT_EQ(buildTaobaoSkus(boundSource(longId + ":1")), skusByTheRule(boundSource(longId + ":1")));
}

}  // namespace
}  // namespace goods::converter
