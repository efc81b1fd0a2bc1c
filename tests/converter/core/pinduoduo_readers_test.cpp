/*
 * Runs the readers of five layouts on small JSON sources and compares what comes out: the finished
 * record byte for byte, or the status that stopped the reader. Sources with Chinese characters go
 * through gbk() first, then readWith finds the layout by its index and calls its reader with a
 * private copy. recordOf and recordDocument build on that and give the record as text or as a
 * parsed document. Within a test one ReaderWorkspace passes from case to case, so anything left
 * over from an earlier row would show. Exact records with random stock depend on seedRandom being
 * called right before the reader.
 */
#include "converter/core/pinduoduo_readers.h"

#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"
#include "tests/support/gbk_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

using test::gbk;

// Indexes of the drop-down.
constexpr int pdd1 = 0, pdd2 = 1, pdd6 = 5, pdd7 = 6, pdd10 = 9;

// Both strings pass through gbk() at the comparison, so a row can be edited as UTF-8 while the
// check still covers the exact bytes, member order and number format included.
struct RecordCase {
    const char* name;
    int layout;
    std::string source;    // UTF-8 here; the reader gets it as GBK
    std::string expected;  // the record, UTF-8 here; compared as GBK bytes
};

// Readers consume their data text; each call gets its own copy.
RecordText readWith(int layout, std::string data, ReaderWorkspace& workspace) {
    // The layout is dereferenced without a check, so pass an index that has a reader.
    return layoutAt(layout)->reader(data, workspace);
}

std::string recordOf(int layout, const std::string& data, ReaderWorkspace& workspace) {
    const RecordText record = readWith(layout, data, workspace);
    // EXPECT is needed here: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(record.status, "") << localToUtf8(record.status);
    return record.status.empty() ? record.json : "<none>";
}

// The record a reader wrote, as a document.
JsonDoc recordDocument(const RecordText& record) {
    // A failed status or parse is reported, yet the document is still returned, so lookups in the
    // caller run on whatever it holds.
    JsonDoc document;
    EXPECT_EQ(record.status, "") << localToUtf8(record.status);
    EXPECT_TRUE(document.parse(record.json, JSON_ANSI_TEXT)) << record.json;
    return document;
}

// Prices in pdd格式2, 6 and 7 are read as hundredths: 3990 becomes "39.9", 4900 becomes "49", 1
// becomes "0.01", and "abc" or a missing price becomes "0". pdd格式1 and 10 carry the price over as
// text, so "140.0" keeps its zero, the number 26.9 becomes "26.9", and a missing price is an empty
// string. skuId is written for pdd格式1 and 2 but not for the other three.
TEST(PinduoduoReaders, BuildTheExactRecordOfEachLayout) {
    // Typed galleries are split: type 1 goes to topGallery, type 2 to detailGallery, and pdd格式2
    // drops an entry with type 6 or none. pdd格式7 reverses the detail pictures, d1, d2 giving d2,
    // d1, and takes the carousel's picture_list when the gallery has no type 1. Spec texts are
    // paired by position between semicolons: in pdd格式10 keys a;b with values 1;2;3 give two pairs,
    // and the surplus 3 is left out.
    const std::vector<RecordCase> cases = {
        {"pdd格式1", pdd1,
         R"({"mall_id":7,"goods_id":"5921376061","goods_name":"标题乗","main_figures":["a.jpg",5],)"
         R"("detail_figuers":["d.jpg"],"sku_products":[{"id":11,"sku_url":"s.jpg","quantity":"3","price":"140.0",)"
         R"("group_price":26.9,"spec_keys":"颜色;尺码","spec_values":"黑色;S","price_display":{"p":1}},)"
         R"({"id":12,"sku_url":"t.jpg","quantity":2,"price":"9","spec_keys":"","spec_values":""}]})",
         R"({"mallID":7,"goodsID":5921376061,"goodsName":"标题乗","goodsProperty":null,)"
         R"("topGallery":[{"url":"a.jpg"},{"url":"5"}],"detailGallery":[{"url":"d.jpg"}],)"
         R"("skus":[{"skuId":11,"thumbUrl":"s.jpg","quantity":3,"normalPrice":"140.0","groupPrice":"26.9",)"
         R"("specs":[{"spec_key":"颜色","spec_value":"黑色"},{"spec_key":"尺码","spec_value":"S"}],"priceDisplay":{"p":1}},)"
         R"({"skuId":12,"thumbUrl":"t.jpg","quantity":2,"normalPrice":"9","groupPrice":"","specs":[],"priceDisplay":null}]})"},
        {"pdd格式2", pdd2,
         R"({"result":{"mall_id":1,"goods_id":2,"goods_name":"杯","property":[{"key":"材质","values":["钢"]}],)"
         R"("gallery":[{"url":"d1","type":2},{"url":"d2","type":2},{"url":"m1","type":1},{"url":"v","type":6},{"url":"x"}],)"
         R"("sku_list":[{"sku_id":9,"thumb_url":"t","quantity":5,"normal_price":3990,"group_price":4900,)"
         R"("specs":[{"spec_key":"色","spec_value":"黑","spec_key_id":1}]},{"sku_id":10,"normal_price":"abc"}]}})",
         R"({"mallID":1,"goodsID":2,"goodsName":"杯","goodsProperty":[{"key":"材质","values":["钢"]}],)"
         R"("topGallery":[{"url":"m1","type":1}],"detailGallery":[{"url":"d1","type":2},{"url":"d2","type":2}],)"
         R"("skus":[{"skuId":9,"thumbUrl":"t","quantity":5,"normalPrice":"39.9","groupPrice":"49",)"
         R"("specs":[{"spec_key":"色","spec_value":"黑","spec_key_id":1}],"priceDisplay":null},)"
         R"({"skuId":10,"thumbUrl":"","quantity":0,"normalPrice":"0","groupPrice":"0","specs":null,"priceDisplay":null}]})"},
        {"pdd格式6", pdd6,
         R"({"catID":12512,"goodsID":3,"goodsName":"\u96e8\u9774","property":null,)"
         R"("topGallery":[{"url":"m","type":1},{"url":"d","type":2}],"sku":[{"thumb_url":"t","quantity":5,)"
         R"("price":3590,"multi_price":1,"spec":[{"parent_id":1,"parent_name":"\u989c\u8272","spec_id":2,)"
         R"("spec_name":"\u9ec4"}]},{"thumb_url":"u","quantity":1,"price":8147,"multi_price":0}]})",
         R"({"mallID":12512,"goodsID":3,"goodsName":"雨靴","goodsProperty":null,"topGallery":[{"url":"m","type":1}],)"
         R"("detailGallery":[{"url":"d","type":2}],"skus":[{"thumbUrl":"t","quantity":5,"normalPrice":"35.9",)"
         R"("groupPrice":"0.01","specs":[{"parent_id":1,"spec_key":"颜色","spec_id":2,"spec_value":"黄"}]},)"
         R"({"thumbUrl":"u","quantity":1,"normalPrice":"81.47","groupPrice":"0","specs":null}]})"},
        {"pdd格式7", pdd7,
         R"({"goods":{"mall_id":5,"goods_id":6,"goods_name":"果","goods_property":[],)"
         R"("gallery":[{"url":"d1","type":2},{"url":"d2","type":2},{"url":"m1","type":1}]},)"
         R"("sku":[{"thumb_url":"t","quantity":4,"normal_price":2990,"group_price":1990,)"
         R"("specs":[{"spec_key":"规格","spec_value":"5斤"}]}]})",
         R"({"mallID":5,"goodsID":6,"goodsName":"果","goodsProperty":[],"topGallery":[{"url":"m1","type":1}],)"
         R"("detailGallery":[{"url":"d2","type":2},{"url":"d1","type":2}],"skus":[{"thumbUrl":"t","quantity":4,)"
         R"("normalPrice":"29.9","groupPrice":"19.9","specs":[{"spec_key":"规格","spec_value":"5斤"}]}]})"},
        {"pdd格式7 carousel", pdd7,
         R"({"goods":{"gallery":[{"url":"d1","type":2}]},"ui":{"carousel_section":{"picture_list":[{"url":"c","w":1}]}},)"
         R"("sku":[{"quantity":1}]})",
         R"({"mallID":0,"goodsID":0,"goodsName":"","goodsProperty":null,"topGallery":[{"url":"c","w":1}],)"
         R"("detailGallery":[{"url":"d1","type":2}],"skus":[{"thumbUrl":"","quantity":1,"normalPrice":"0",)"
         R"("groupPrice":"0","specs":null}]})"},
        {"pdd格式10", pdd10,
         R"({"goods":{"mall_id":5,"goods_id":6,"goods_name":"\u8033\u673a","goods_property":null,)"
         R"("gallery":[{"url":"m","type":1},{"url":"d","type":2}]},"sku":[{"thumb_url":"t","quantity":7,)"
         R"("normal_price":"31","group_price":26.9,"spec_keys":"a;b","spec_values":"1;2;3","price_display":"x"}]})",
         R"({"mallID":5,"goodsID":6,"goodsName":"耳机","goodsProperty":null,"topGallery":[{"url":"m","type":1}],)"
         R"("detailGallery":[{"url":"d","type":2}],"skus":[{"thumbUrl":"t","quantity":7,"normalPrice":"31",)"
         R"("groupPrice":"26.9","specs":[{"spec_key":"a","spec_value":"1"},{"spec_key":"b","spec_value":"2"}],)"
         R"("priceDisplay":"x"}]})"},
    };
    ReaderWorkspace workspace;  // shared on purpose: a row must not see anything of the row before
    for (const RecordCase& c : cases) {
        EXPECT_EQ(recordOf(c.layout, gbk(c.source), workspace), gbk(c.expected)) << c.name;
    }
}

// The checks run in the order JSON, main images, detail images, SKUs, spec names. A source that
// lacks several things reports the first: "[]" for pdd格式2 parses, has neither images nor SKUs, and
// ends in noMainImages. Reordering the checks in a reader changes the status of such sources.
TEST(PinduoduoReaders, StopWithTheFirstStatusThatApplies) {
    const ConverterTexts& texts = converterTexts();
    struct StatusCase {
        int layout;
        std::string source;
        std::string expected;
    };
    // Both image lists are filled so that the rows built on this text get past the image checks
    // and reach the SKU checks. The rows add the braces.
    const std::string images = R"("main_figures":["a"],"detail_figuers":["b"])";
    // pdd格式1 rejects spec names and values whose counts differ in either direction, two against
    // one or one against two. In pdd格式6 and 10 the escape next to a raw GBK character ends in
    // jsonFailed, even when the two stand in different members. A type given as the string "1"
    // counts as 1, an empty object in place of the SKU list counts as no SKUs, and the carousel
    // stands in for main pictures but not for detail ones.
    const std::vector<StatusCase> cases = {
        {pdd1, "", texts.jsonFailed},
        {pdd1, "{\"goods_name\":", texts.jsonFailed},
        {pdd1, R"({"main_figures":[],"detail_figuers":["b"],"sku_products":[{"id":1}]})", texts.noMainImages},
        {pdd1, R"({"main_figures":["a"],"sku_products":[{"id":1}]})", texts.noDetailImages},
        {pdd1, "{" + images + "}", texts.noSkus},
        {pdd1, "{" + images + R"(,"sku_products":[]})", texts.noSkus},
        {pdd1, "{" + images + R"(,"sku_products":[{"spec_keys":"颜色;尺码","spec_values":"黑色"}]})",
         texts.skuNamesMismatch},
        {pdd1, "{" + images + R"(,"sku_products":[{"spec_keys":"颜色","spec_values":"黑色;S"}]})",
         texts.skuNamesMismatch},
        {pdd2, "[]", texts.noMainImages},
        {pdd2, R"({"result":{"gallery":[{"type":2}],"sku_list":[{}]}})", texts.noMainImages},
        {pdd2, R"({"result":{"gallery":[{"type":1}],"sku_list":[{}]}})", texts.noDetailImages},
        {pdd2, R"({"result":{"gallery":[{"type":1},{"type":2}],"sku_list":[]}})", texts.noSkus},
        {pdd6, R"({"goodsName":"\u96e8雨","topGallery":[{"type":1},{"type":2}],"sku":[{}]})", texts.jsonFailed},
        {pdd6, R"({"topGallery":[{"type":"1"},{"type":2}],"sku":{}})", texts.noSkus},
        {pdd7, R"({"goods":{"gallery":[]},"sku":[{}]})", texts.noMainImages},
        {pdd7, R"({"goods":{"gallery":[{"type":2}]},"sku":[{}]})", texts.noMainImages},
        {pdd7, R"({"goods":{"gallery":[{"type":2}]},"ui":{"carousel_section":{"picture_list":[]}},"sku":[{}]})",
         texts.noMainImages},
        {pdd7, R"({"goods":{"gallery":[{"type":1}]},"ui":{"carousel_section":{"picture_list":[{}]}},"sku":[{}]})",
         texts.noDetailImages},
        {pdd10, R"({"goods":{"gallery":[{"type":1},{"type":2}]},"sku":[{"spec_keys":"a;b","spec_values":"1"}]})",
         texts.skuNamesMismatch},
        {pdd10, R"({"goods":{"goods_name":"\u8033","gallery":[{"type":1},{"type":2}]},"sku":[],"x":"耳"})",
         texts.jsonFailed},
    };
    ReaderWorkspace workspace;
    for (const StatusCase& c : cases) {
        const std::string status = readWith(c.layout, gbk(c.source), workspace).status;
        EXPECT_EQ(localToUtf8(status), localToUtf8(c.expected)) << "layout " << c.layout << ": " << c.source;
    }
}

TEST(PinduoduoReaders, StockOfZeroBecomesTheNextRandomDrawInPlace) {
    // Under a fixed seed the records are exact: each SKU without stock (0, missing or not a number)
    // takes the next draw of 0..999, in SKU order; "quantity" keeps its place. The expected records
    // hold {first} and {second} for the first two draws of the seed.
    constexpr std::uint32_t seed = 20240506;
    // The draws are taken in separate statements, which fixes their order, and with the bounds the
    // readers use; other bounds could turn the same seed into other numbers.
    seedRandom(seed);
    const int firstDraw = randomInt(0, 999);
    const int secondDraw = randomInt(0, 999);
    ASSERT_NE(firstDraw, 0) << "the seed must give draws that differ from the stock they replace";
    ASSERT_NE(secondDraw, 0) << "the seed must give draws that differ from the stock they replace";
    const auto withDraws = [&](const std::string& text) {
        return replaceMany(text, {{"{first}", std::to_string(firstDraw)}, {"{second}", std::to_string(secondDraw)}});
    };
    // The middle SKU has a stock of 5 and takes no draw, so the SKU after it gets {second} and not
    // a third number. The outer SKUs cover the ways to have no stock: 0 or no member in pdd格式6,
    // "none" or 0 in pdd格式7, no member or the text "0" in pdd格式10.
    const std::vector<RecordCase> cases = {
        {"pdd格式6", pdd6,
         R"({"topGallery":[{"type":1},{"type":2}],"sku":[{"quantity":0,"price":1},{"quantity":5},{"thumb_url":"t"}]})",
         R"({"mallID":0,"goodsID":0,"goodsName":"","goodsProperty":null,"topGallery":[{"type":1}],)"
         R"("detailGallery":[{"type":2}],"skus":[)"
         R"({"thumbUrl":"","quantity":{first},"normalPrice":"0.01","groupPrice":"0","specs":null},)"
         R"({"thumbUrl":"","quantity":5,"normalPrice":"0","groupPrice":"0","specs":null},)"
         R"({"thumbUrl":"t","quantity":{second},"normalPrice":"0","groupPrice":"0","specs":null}]})"},
        {"pdd格式7", pdd7,
         R"({"goods":{"gallery":[{"type":1},{"type":2}]},"sku":[{"quantity":"none"},{"quantity":5},{"quantity":0}]})",
         R"({"mallID":0,"goodsID":0,"goodsName":"","goodsProperty":null,"topGallery":[{"type":1}],)"
         R"("detailGallery":[{"type":2}],"skus":[)"
         R"({"thumbUrl":"","quantity":{first},"normalPrice":"0","groupPrice":"0","specs":null},)"
         R"({"thumbUrl":"","quantity":5,"normalPrice":"0","groupPrice":"0","specs":null},)"
         R"({"thumbUrl":"","quantity":{second},"normalPrice":"0","groupPrice":"0","specs":null}]})"},
        {"pdd格式10", pdd10,
         R"({"goods":{"gallery":[{"type":1},{"type":2}]},"sku":[{},{"quantity":5},{"quantity":"0"}]})",
         R"({"mallID":0,"goodsID":0,"goodsName":"","goodsProperty":null,"topGallery":[{"type":1}],)"
         R"("detailGallery":[{"type":2}],"skus":[)"
         R"({"thumbUrl":"","quantity":{first},"normalPrice":"","groupPrice":"","specs":[],"priceDisplay":null},)"
         R"({"thumbUrl":"","quantity":5,"normalPrice":"","groupPrice":"","specs":[],"priceDisplay":null},)"
         R"({"thumbUrl":"","quantity":{second},"normalPrice":"","groupPrice":"","specs":[],"priceDisplay":null}]})"},
    };
    ReaderWorkspace workspace;
    for (const RecordCase& c : cases) {
        // Draws made for the row before would otherwise shift the sequence, and {first} would not
        // match.
        seedRandom(seed);
        const std::string record = recordOf(c.layout, gbk(c.source), workspace);
        EXPECT_EQ(record, gbk(withDraws(c.expected))) << c.name;
        seedRandom(seed);
        EXPECT_EQ(recordOf(c.layout, gbk(c.source), workspace), record) << c.name << ": the same seed, the same bytes";
    }

    const JsonDoc zeroStock = recordDocument(
        readWith(pdd2, R"({"result":{"gallery":[{"type":1},{"type":2}],"sku_list":[{"quantity":0}]}})", workspace));
    EXPECT_EQ(zeroStock.int64At("skus/0/quantity"), 0) << "pdd格式2 keeps a stock of 0";
}

TEST(PinduoduoReaders, EscapedTextIsConvertedOnlyWhereTheLayoutSaysSo) {
    // One source serves both layouts: pdd格式1 reads the outer members, pdd格式10 those under goods
    // and sku, and both titles hold the same two escapes. The text is pure ASCII, so the
    // difference comes from the layout alone: pdd格式1 puts six UTF-8 bytes into the record, pdd格式10
    // four GBK bytes.
    const std::string source =
        R"({"goods_name":"\u65e0\u7ebf","main_figures":["a"],"detail_figuers":["b"],"sku_products":[{}],)"
        R"("goods":{"goods_name":"\u65e0\u7ebf","gallery":[{"type":1},{"type":2}]},"sku":[{}]})";
    ReaderWorkspace workspace;
    EXPECT_EQ(recordDocument(readWith(pdd1, source, workspace)).textAt("goodsName"), "\xE6\x97\xA0\xE7\xBA\xBF")
        << "UTF-8 bytes kept";
    EXPECT_EQ(recordDocument(readWith(pdd10, source, workspace)).textAt("goodsName"), gbk("无线"));
}

// pdd格式6 renames "parent_name" and "spec_name" in the compact text of each SKU's spec list, case
// ignored and inside values too, and reads that text again. Whatever the list holds, the record
// carries what that text route gives: escapes beside the names, GBK characters whose second byte
// is a letter of a name or '_', a stray lead byte before an escape, numbers of every kind, lists
// given as a string, a number, true or nothing.
TEST(PinduoduoReaders, SpecListsAreRenamedAsTheirTextReadAgainWouldBe) {
    // Before p (0x70) or _ (0x5F) this byte forms a GBK character with it. Before the closing
    // quote (0x22) it cannot, because GBK trail bytes start at 0x40.
    const std::string lead = "\x81";  // a lead byte, taking the next byte as its trail where it can
    const std::vector<std::string> specLists = {
        gbk(R"([{"parent_id":1215,"parent_name":"颜色","spec_id":2,"spec_name":"黄"}])"),
        R"({"PARENT_NAME":"Spec_Name of parent_name","x":["spec_namespec_name","parent_names"],"y":{"spec_name":1}})",
        R"(["a\nparent_name\"spec_name\\","\u0001spec_name\t","\u0070arent_name","spec_\u006eame"])",
        "[\"" + lead + "parent_name\",\"parent" + lead + "_name\",\"" + lead + "\"]",
        // In GBK text the escape gives UTF-8 bytes, the last of them a lead byte before an escape
        // (a string starting with an escape would make the whole source read as UTF-8).
        R"(["x\u4e2d\"spec_name","x\u4e2d\u0001parent_name"])",
        gbk(R"(["中parent_name文","spec_名name"])"),
        R"([1.5,-0.0,1e-400,12345678901234567890,-9223372036854775808,0.1,1e300,true,false,null,{},[],[[["spec_name"]]]])",
        R"({"parent_name":1,"spec_key":2,"parent_name":3})",
        R"("[{\"parent_name\":\"a\"}]")",
        R"("not json parent_name")",
        "5",
        "true",
        "null",
    };
    ReaderWorkspace workspace;
    for (const std::string& specs : specLists) {
        const std::string source = R"({"topGallery":[{"type":1},{"type":2}],"sku":[{"spec":)" + specs + "}]}";
        JsonDoc parsed;
        ASSERT_TRUE(parsed.parse(source, JSON_ANSI_TEXT)) << specs;
        JsonDoc renamed;
        // The long route written out: take the text at sku/0/spec, rename, parse, write again,
        // with null when the renamed text no longer parses. A string holding [{"parent_name":"a"}]
        // thus becomes a real list, while "not json parent_name" becomes null. The entry with
        // parent_name, spec_key and parent_name has spec_key three times after renaming, and the
        // reader must keep what the parser keeps of it.
        const std::string expected =
            renamed.parse(replaceMany(parsed.textAt("sku/0/spec"), {{"parent_name", "spec_key"}, {"spec_name", "spec_value"}}),
                          JSON_ANSI_TEXT)
                ? *renamed.toJson()
                : "null";
        const std::string record = recordOf(pdd6, source, workspace);
        // Just the end can be compared, because these SKUs have no stock and their quantity is a
        // random draw. specs is the SKU's last member; the closing signs end the SKU, the skus
        // list and the record.
        const std::string ending = "\"specs\":" + expected + "}]}";
        EXPECT_TRUE(record.size() >= ending.size() && record.ends_with(ending)) << specs << "\n" << record;
    }
    // The same with nothing at the list's place.
    const std::string record = recordOf(pdd6, R"({"topGallery":[{"type":1},{"type":2}],"sku":[{}]})", workspace);
    EXPECT_TRUE(record.ends_with("\"specs\":null}]}")) << record;
}

}  // namespace
}  // namespace goods::converter
