/*
 * Each source text goes through the whole row conversion under a fixed drop-down index, and the
 * saved record is compared as JSON text. Member order, number or text form and defaults are
 * therefore part of what is checked, not just the values. Rows that must fail are compared by
 * status, turned from the local encoding to UTF-8 first. One workspace serves several rows within
 * a test, so a row must not depend on what the row before left there.
 */
#include "converter/core/kuaishou_readers.h"

#include "converter/core/converter_texts.h"
#include "tests/converter/core/converted_row.h"
#include "tests/support/gbk_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace goods::converter {
namespace {

using test::convertedRecord;
using test::failureStatus;
using test::gbk;

// Indexes of the drop-down.
constexpr int ks3 = 2, ks4 = 3, ks5 = 4, ladder8 = 7;

TEST(KuaishouItemReader, BuildsTheRecordFromEitherSkuListAndTheSameForBothIndexes) {
    // The title comes as "\u" escapes; the item's own "skuList" is mapped when there is no
    // detail-reply list.
    const std::string source =
        gbk(R"({"relItemId":"5921376061","title":"\u9a6c\u514b\u676f","imageUrls":["m1",7],)"
            R"("detailImageUrls":["d1"],"skuList":[{"relSkuId":11,"skuSalePrice":2990,"skuStock":"5",)"
            R"("skuProps":[{"propName":"颜色","propValueName":"白","imageUrl":""},)"
            R"({"propName":"容量","propValueName":"350ml","imageUrl":"t.jpg"}]},{"relSkuId":12}]})");
    // The price 2990 is in fen and becomes the text "29.9", used for both prices. The stock text
    // "5" and the id text become numbers, while the number 7 among the pictures becomes the text
    // "7". The first property has an empty picture, so the thumbnail comes from the second,
    // "t.jpg". The second SKU has only an id and shows the defaults of the other members.
    const std::string expected =
        gbk(R"({"goodsID":5921376061,"goodsName":"马克杯","topGallery":[{"url":"m1"},{"url":"7"}],)"
            R"("detailGallery":[{"url":"d1"}],"skus":[{"skuId":11,"thumbUrl":"t.jpg","quantity":5,)"
            R"("normalPrice":"29.9","groupPrice":"29.9","specs":[{"spec_key":"颜色","spec_value":"白"},)"
            R"({"spec_key":"容量","spec_value":"350ml"}],"priceDisplay":null},{"skuId":12,"thumbUrl":"",)"
            R"("quantity":0,"normalPrice":"0","groupPrice":"0","specs":[],"priceDisplay":null}]})");
    ReaderWorkspace workspace;
    EXPECT_EQ(convertedRecord(ks4, source, workspace), expected);
    EXPECT_EQ(convertedRecord(ks5, source, workspace), expected);

    // A detail-reply list wins over the item's own list and is read like pdd格式2.
    const std::string withReplyList =
        R"({"imageUrls":["m"],"detailImageUrls":["d"],"skuList":[{"relSkuId":1}],)"
        R"("result":{"sku_list":[{"sku_id":3,"thumb_url":"t","quantity":2,"normal_price":4900,"group_price":100,)"
        R"("specs":[{"spec_key":"k","spec_value":"v"}],"price_display":{"p":1}}]}})";
    // The SKU with id 1 from the item's own list must not appear. An absent id and title give 0
    // and an empty name without failing the row in this layout. Prices go from fen to yuan without
    // trailing zeros: 4900 gives "49" and 100 gives "1".
    EXPECT_EQ(convertedRecord(ks4, withReplyList, workspace),
              R"({"goodsID":0,"goodsName":"","topGallery":[{"url":"m"}],"detailGallery":[{"url":"d"}],)"
              R"("skus":[{"skuId":3,"thumbUrl":"t","quantity":2,"normalPrice":"49","groupPrice":"1",)"
              R"("specs":[{"spec_key":"k","spec_value":"v"}],"priceDisplay":{"p":1}}]})");
}

TEST(KuaishouItemReader, RawGbkTitleIsReadAsUtf8AndStatusesComeInOrder) {
    ReaderWorkspace workspace;
    // GBK bytes are no UTF-8: each broken sequence becomes a "?".
    convertedRecord(ks4, gbk(R"({"title":"杯","imageUrls":["m"],"detailImageUrls":["d"],"skuList":[{}]})"), workspace);
    const std::string title = test::savedRecord(workspace).textAt("goodsName");
    // Searching an empty title for anything but "?" also ends in npos, so the check after this one
    // is needed to prove that something was written. The number of question marks is left open.
    EXPECT_EQ(title.find_first_not_of('?'), std::string::npos);
    EXPECT_FALSE(title.empty());

    const ConverterTexts& texts = converterTexts();
    // The pictures are checked in the order main, then detail, then the SKUs, and each source gets
    // past the checks before the one it fails. An object in place of the SKU list counts as no
    // SKUs, just as an empty reply list does. The last source holds the page as JSON text under a
    // goods id, so no pictures are found at the top level.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", texts.jsonFailed},
        {R"({"imageUrls":[],"detailImageUrls":["d"],"skuList":[{}]})", texts.noMainImages},
        {R"({"imageUrls":["m"],"skuList":[{}]})", texts.noDetailImages},
        {R"({"imageUrls":["m"],"detailImageUrls":["d"]})", texts.noSkus},
        {R"({"imageUrls":["m"],"detailImageUrls":["d"],"skuList":{"a":1},"result":{"sku_list":[]}})", texts.noSkus},
        {R"({"21766500219":"{\"result\":1,\"data\":{\"component\":[]}}"})", texts.noMainImages},
    };
    for (const auto& [source, status] : cases) {
        EXPECT_EQ(failureStatus(ks4, source, workspace), localToUtf8(status)) << source;
    }
}

TEST(ChineseKeyExportReader, ReadsChineseMembersAndPricesInFen) {
    const std::string source =
        gbk(R"({"id":"180422800","标题":"毛毯乗","主图":["m1","m2"],"详情图":["d1"],)"
            R"("sku信息":[{"thumb_url":"t","quantity":"42","normal_price":1200,"group_price":999,)"
            R"("specs":[{"spec_key":"颜色","spec_value":"灰","spec_key_id":5}]},{"price_display":[1]}]})");
    // 1200 fen give "12" and 999 give "9.99". The spec list is copied whole, "spec_key_id"
    // included, and is null when the SKU has none, unlike the empty list the item reader writes.
    // "price_display" is copied as it stands, here an array.
    const std::string expected =
        gbk(R"({"goodsID":180422800,"goodsName":"毛毯乗","topGallery":[{"url":"m1"},{"url":"m2"}],)"
            R"("detailGallery":[{"url":"d1"}],"skus":[{"thumbUrl":"t","quantity":42,"normalPrice":"12",)"
            R"("groupPrice":"9.99","specs":[{"spec_key":"颜色","spec_value":"灰","spec_key_id":5}],)"
            R"("priceDisplay":null},{"thumbUrl":"","quantity":0,"normalPrice":"0","groupPrice":"0",)"
            R"("specs":null,"priceDisplay":[1]}]})");
    ReaderWorkspace workspace;
    EXPECT_EQ(convertedRecord(ladder8, source, workspace), expected);

    const ConverterTexts& texts = converterTexts();
    EXPECT_EQ(failureStatus(ladder8, gbk(R"({"主图":[],"详情图":["d"],"sku信息":[{}]})"), workspace),
              localToUtf8(texts.noMainImages));
    EXPECT_EQ(failureStatus(ladder8, gbk(R"({"主图":["m"],"sku信息":[{}]})"), workspace),
              localToUtf8(texts.noDetailImages));
    EXPECT_EQ(failureStatus(ladder8, gbk(R"({"主图":["m"],"详情图":["d"],"sku信息":[]})"), workspace),
              localToUtf8(texts.noSkus));
}

TEST(KuaishouDetailReader, WritesRealPricesNumberedSpecsAndTheAttributeCopy) {
    const std::string source =
        gbk(R"({"productDetail":{"itemId":21994521730,"title":"阔腿裤","categoryId":1425,"imageUrls":["m"],)"
            R"("detailImageUrls":[],"skuInfoList":[{"imageUrl":"t","skuStock":320,"skuSalePrice":4603,)"
            R"("skuCouponPrice":4303,"skuNick":"KZ-1","skuDesc":"黑色,,M,加长"},{"skuDesc":"白,"}]},)"
            R"("itemCategoryProps":[{"propName":"面料","propValue":"冰丝"}]})");
    // Prices are numbers here, not texts. Both "normalPrice" and "groupPrice" come from the sale
    // price, 4603 fen as 46.03, and the coupon price goes to "priceDisplay" as 43.03. The
    // description is split at its commas: "黑色,,M,加长" gives four specs, the empty second one kept
    // so that the later ones keep their numbers, while the empty end of "白," adds none. An empty
    // detail gallery does not fail the row.
    const std::string expected = gbk(
        R"({"goodsID":21994521730,"goodsName":"阔腿裤","categoryid":"1425","topGallery":[{"url":"m"}],)"
        R"("detailGallery":[],"skus":[{"thumbUrl":"t","quantity":320,"normalPrice":46.03,"groupPrice":46.03,)"
        R"("outSkuSn":"KZ-1","priceDisplay":{"price":43.03},"specs":[{"spec_key":"款式","spec_value":"黑色"},)"
        R"({"spec_key":"规格","spec_value":""},{"spec_key":"规格3","spec_value":"M"},{"spec_key":"规格4","spec_value":"加长"}]},)"
        R"({"thumbUrl":"","quantity":0,"normalPrice":0.0,"groupPrice":0.0,"outSkuSn":"","priceDisplay":{"price":0.0},)"
        R"("specs":[{"spec_key":"款式","spec_value":"白"}]}],"KSSX":[{"propName":"面料","propValue":"冰丝"}]})");
    ReaderWorkspace workspace;
    EXPECT_EQ(convertedRecord(ks3, source, workspace), expected);

    // Without "itemCategoryProps" the copy is null; without "productDetail" the name is empty,
    // which fails the row.
    std::string text = gbk(R"({"productDetail":{"title":"裤"}})");
    // The reader is called directly, so its text and status are seen before the run's own checks.
    const RecordText named = readKuaishouDetail(text, workspace);
    EXPECT_NE(named.json.find("\"KSSX\":null"), std::string::npos);
    EXPECT_EQ(named.status, "");
    EXPECT_EQ(failureStatus(ks3, R"({"shopInfo":{}})", workspace), localToUtf8(converterTexts().noGoodsName));
    // Text that is no JSON ends with the missing-name status in this layout, not with the JSON
    // status the item reader gives.
    EXPECT_EQ(failureStatus(ks3, "not json", workspace), localToUtf8(converterTexts().noGoodsName));
}

}  // namespace
}  // namespace goods::converter
