#include "converter/core/taobao_reader.h"

#include "common/encoding.h"
#include "converter/core/converter_texts.h"
#include "tests/converter/core/converted_row.h"
#include "tests/support/gbk_text.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace goods::converter
