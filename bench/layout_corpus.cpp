/*
 * Writes synthetic source texts in ten JSON layouts, chosen by index, so that a benchmark can run
 * through them in turn. A call starts a new CorpusWriter from the seed and passes it by reference
 * through the layout function and its helpers, so the draws made along the way decide the text.
 * The layouts built here grow a SKU or component list with fillList until the text nears its
 * target, except taobao, which takes its SKU count from colours and sizes and pads the rest.
 */
#include "bench/layout_corpus.h"

#include "bench/goods_corpus.h"

#include <cstdio>
#include <functional>

namespace goods::bench {
namespace {

// "\uXXXX" escapes for a run of CJK characters, as Pinduoduo's interfaces write them.
std::string escapedChinese(CorpusWriter& w, int characters) {
    std::string text;
    // Six characters and the terminator fit in 8 bytes, as 0x4E00 to 0x9DFF always prints as four
    // hex digits.
    char escape[8];
    for (int i = 0; i < characters; ++i) {
        std::snprintf(escape, sizeof escape, "\\u%04x", 0x4E00 + w.pick(0x5000));
        text += escape;
    }
    return text;
}

// Takes 64 bits because the generated ids reach 13 digits; a negative argument would wrap to a
// huge value.
std::string number(std::uint64_t value) { return std::to_string(value); }

// Appends elements made by element(i) to out, separated by commas, until out reaches the size.
void fillList(std::string& out, std::size_t targetBytes, std::size_t reserve,
              const std::function<std::string(std::size_t)>& element) {
    // The i == 0 test gives the list one element even when the head already passes the target.
    // reserve is added to the size because subtracting it from a smaller target would wrap. With a
    // target of 5,120 and a reserve of 600, another element follows while out is shorter than
    // 4,520 bytes.
    for (std::size_t i = 0; i == 0 || out.size() + reserve < targetBytes; ++i) out += (i ? "," : "") + element(i);
}

std::string stringArray(CorpusWriter& w, const char* kind, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) out += std::string(i ? "," : "") + "\"" + w.url(kind) + "\"";
    return out + "]";
}

std::string typedGallery(CorpusWriter& w, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        // Every third picture is type 1, beginning with the first: a count of 24 gives 8 of type 1
        // and 16 of type 2.
        out += std::string(i ? "," : "") + "{\"id\":" + number(80000 + i) + ",\"url\":\"" + w.url("gallery") +
               "\",\"type\":" + (i % 3 == 0 ? "1" : "2") + ",\"width\":800,\"height\":800}";
    }
    return out + "]";
}

// Adds whole blocks of 102 bytes (50 two-byte characters and a two-character line-break escape),
// so it may pass the request by up to 101 bytes: 1,280 gives 13 blocks, 1,326 bytes. Zero gives an
// empty text.
std::string filler(CorpusWriter& w, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += w.chinese(50) + "\\n";
    return text;
}

// Prices are quoted text here, and spec_keys and spec_values each join two names with a semicolon.
// The description takes a quarter of the target on top of the head, and the SKUs fill what is
// left.
std::string pinduoduo1(CorpusWriter& w, std::size_t size) {
    std::string out = "{\"platform\":\"" + w.chinese(6) + "\",\"goods_id\":" + number(400000000000 + w.pick(9999999)) +
                      ",\"mall_id\":" + number(w.pick(999999999)) + ",\"goods_name\":\"" + w.chinese(24) +
                      "\",\"main_figures\":" + stringArray(w, "main", 8) +
                      ",\"detail_figuers\":" + stringArray(w, "detail", 16) + ",\"goodsProperties\":[{\"key\":\"" +
                      w.chinese(2) + "\",\"values\":[\"" + w.chinese(3) + "\"]}],\"description\":\"" +
                      filler(w, size / 4) + "\",\"sku_products\":[";
    fillList(out, size, 600, [&](std::size_t i) {
        return "{\"id\":" + number(1200000000000 + i) + ",\"sku_url\":\"" + w.url("sku") +
               "\",\"quantity\":" + number(w.pick(999)) + ",\"price\":\"" + w.price() + "\",\"group_price\":\"" +
               w.price() + "\",\"spec_keys\":\"" + w.chinese(2) + ";" + w.chinese(2) + "\",\"spec_values\":\"" +
               w.chinese(3) + ";" + w.chinese(4) + "\",\"price_display\":{\"price\":\"" + w.price() + "\"}}";
    });
    return out + "]}";
}

// productDetail closes right after its SKU list, so the category properties, shopInfo and
// sellerInfo are its siblings. Prices are integers, and skuDesc joins its two values with a comma.
std::string kuaishouDetail(CorpusWriter& w, std::size_t size) {
    std::string out = "{\"productDetail\":{\"itemId\":" + number(21000000000 + w.pick(99999999)) + ",\"title\":\"" +
                      w.chinese(24) + "\",\"categoryId\":" + number(w.pick(9999)) +
                      ",\"imageUrls\":" + stringArray(w, "main", 8) +
                      ",\"detailImageUrls\":" + stringArray(w, "detail", 16) + ",\"introduction\":\"" +
                      filler(w, size / 4) + "\",\"skuInfoList\":[";
    fillList(out, size, 600, [&](std::size_t i) {
        return "{\"skuId\":" + number(98000000000 + i) + ",\"imageUrl\":\"" + w.url("sku") +
               "\",\"skuStock\":" + number(w.pick(999)) + ",\"skuSalePrice\":" + number(100 + w.pick(99999)) +
               ",\"skuCouponPrice\":" + number(100 + w.pick(9999)) + ",\"skuNick\":\"SKU-" + number(i) +
               "\",\"skuDesc\":\"" + w.chinese(2) + "," + w.chinese(3) + "\"}";
    });
    return out + "]},\"itemCategoryProps\":[{\"propName\":\"" + w.chinese(2) + "\",\"propValue\":\"" + w.chinese(2) +
           "\"}],\"shopInfo\":{\"shopName\":\"" + w.chinese(8) + "\"},\"sellerInfo\":{}}";
}

std::string kuaishouItem(CorpusWriter& w, std::size_t size) {
    std::string out = "{\"title\":\"" + escapedChinese(w, 24) +
                      "\",\"relItemId\":" + number(21000000000 + w.pick(99999999)) +
                      ",\"categoryId\":" + number(w.pick(9999)) + ",\"imageUrls\":" + stringArray(w, "main", 8) +
                      ",\"detailImageUrls\":" + stringArray(w, "detail", 16) + ",\"details\":\"" + filler(w, size / 4) +
                      "\",\"skuList\":[";
    fillList(out, size, 700, [&](std::size_t i) {
        return "{\"relSkuId\":" + number(98000000000 + i) + ",\"skuSalePrice\":" + number(100 + w.pick(99999)) +
               ",\"skuStock\":" + number(w.pick(999)) + ",\"skuProps\":[{\"propName\":\"" + w.chinese(2) +
               "\",\"propValueName\":\"" + w.chinese(3) + "\",\"imageUrl\":\"" + w.url("sku") + "\"},{\"propName\":\"" +
               w.chinese(2) + "\",\"propValueName\":\"" + w.chinese(2) + "\",\"imageUrl\":\"\"}]}";
    });
    return out + "],\"itemPropValues\":[]}";
}

// A goods id mapped to the page as JSON text (which the item reader does not convert).
std::string kuaishouComponents(CorpusWriter& w, std::size_t size) {
    // The page sits inside a JSON string, so each of its own quotes carries a backslash. Its
    // brackets stay open until the list is filled.
    std::string page = "{\\\"result\\\":1,\\\"data\\\":{\\\"component\\\":[";
    fillList(page, size, 300, [&](std::size_t) {
        return "{\\\"type\\\":\\\"text\\\",\\\"data\\\":{\\\"text\\\":\\\"" + w.chinese(60) + "\\\"}}";
    });
    // The bracket and two braces end component, data and the page; the quote and brace after them
    // end the outer string and object. The target was measured on the page alone, so the id comes
    // on top.
    return "{\"" + number(21000000000 + w.pick(99999999)) + "\":\"" + page + "]}}\"}";
}

std::string pinduoduo6(CorpusWriter& w, std::size_t size) {
    std::string out = "{\"catID\":" + number(w.pick(99999)) + ",\"goodsID\":" + number(600000000000 + w.pick(9999999)) +
                      ",\"goodsName\":\"" + w.chinese(24) + "\",\"goodsDesc\":\"" + filler(w, size / 4) +
                      "\",\"topGallery\":" + typedGallery(w, 24) + ",\"sku\":[";
    // A SKU here has a single spec and no id of its own, so the element index is not needed.
    fillList(out, size, 600, [&](std::size_t) {
        return "{\"thumb_url\":\"" + w.url("sku") + "\",\"quantity\":" + number(w.pick(999)) +
               ",\"price\":" + number(100 + w.pick(99999)) + ",\"multi_price\":" + number(100 + w.pick(99999)) +
               ",\"spec\":[{\"parent_id\":1215,\"parent_name\":\"" + w.chinese(2) +
               "\",\"spec_id\":" + number(w.pick(99999)) + ",\"spec_name\":\"" + w.chinese(3) + "\"}]}";
    });
    return out + "],\"shipment_limit_second\":172800,\"property\":[]}";
}

// pdd格式7 (prices in fen) or pdd格式10 (prices as text, every character escaped).
std::string pinduoduoPage(CorpusWriter& w, std::size_t size, bool escaped) {
    const auto text = [&](int characters) { return escaped ? escapedChinese(w, characters) : w.chinese(characters); };
    // The escaped description has size / 24 characters of 6 bytes, about the same quarter of the
    // target as the filler: 5,120 gives 213 characters, 1,278 bytes.
    std::string out = "{\"server_time\":" + number(1715000000 + w.pick(99999)) +
                      (escaped ? ",\"version\":\"2.4\",\"status\":0,\"goods_id\":1" : ",\"destination_url\":\"x\"") +
                      ",\"goods\":{\"goods_id\":" + number(380000000000 + w.pick(9999999)) +
                      ",\"mall_id\":" + number(w.pick(999999999)) + ",\"goods_name\":\"" + text(24) +
                      "\",\"goods_desc\":\"" +
                      (escaped ? escapedChinese(w, static_cast<int>(size / 24)) : filler(w, size / 4)) +
                      "\",\"goods_property\":[],\"gallery\":" + typedGallery(w, 24) + "},\"sku\":[";
    fillList(out, size, 900, [&](std::size_t i) {
        std::string sku = "{\"sku_id\":" + number(980000000 + i) + ",\"thumb_url\":\"" + w.url("sku") +
                          "\",\"quantity\":" + number(1 + w.pick(999));
        // The two forms differ in shape as well as encoding: quoted prices with semicolon-joined
        // names, or integer prices with a specs array.
        if (escaped) {
            sku += ",\"normal_price\":\"" + w.price() + "\",\"group_price\":\"" + w.price() + "\",\"spec_keys\":\"" +
                   text(2) + ";" + text(2) + "\",\"spec_values\":\"" + text(3) + ";" + text(2) + "\"}";
        } else {
            sku += ",\"normal_price\":" + number(100 + w.pick(99999)) +
                   ",\"group_price\":" + number(100 + w.pick(99999)) + ",\"specs\":[{\"spec_key\":\"" + text(2) +
                   "\",\"spec_value\":\"" + text(3) + "\"}]}";
        }
        return sku;
    });
    return out + "],\"price\":{},\"ui\":{}}";
}

// The Chinese keys are spelled as GBK bytes, so they do not depend on this file's own encoding. A
// hex escape takes in any hex digit after it, so each run needs another character behind it, here
// the backslash of the escaped quote.
std::string chineseKeyExport(CorpusWriter& w, std::size_t size) {
    // 标题 描述 主图 详情图 sku信息 in GBK
    std::string out = "{\"id\":\"" + number(180000000 + w.pick(999999)) + "\",\"\xB1\xEA\xCC\xE2\":\"" + w.chinese(24) +
                      "\",\"\xC3\xE8\xCA\xF6\":\"" + filler(w, size / 4) +
                      "\",\"\xD6\xF7\xCD\xBC\":" + stringArray(w, "main", 8) +
                      ",\"\xCF\xEA\xC7\xE9\xCD\xBC\":" + stringArray(w, "detail", 16) + ",\"sku\xD0\xC5\xCF\xA2\":[";
    fillList(out, size, 600, [&](std::size_t) {
        return "{\"thumb_url\":\"" + w.url("sku") + "\",\"quantity\":" + number(w.pick(999)) +
               ",\"normal_price\":" + number(100 + w.pick(99999)) + ",\"group_price\":" + number(100 + w.pick(99999)) +
               ",\"specs\":[{\"spec_key\":\"" + w.chinese(2) + "\",\"spec_value\":\"" + w.chinese(3) + "\"}]}";
    });
    return out + "]}";
}

// colours times sizes fixes the number of SKUs; size only steers the description, a third of it,
// and the final padding.
std::string taobao(CorpusWriter& w, std::size_t size, int colours, int sizes) {
    std::string desc = "<div>";
    while (desc.size() < size / 3) {
        desc += "<p>" + w.chinese(30) + "</p><img src=\\\"" + w.url("desc") + "\\\" align=\\\"absmiddle\\\">";
    }
    std::string out = "{\"api\":\"mtop.detail\",\"v\":\"1.0\",\"ret\":[\"SUCCESS\"],\"data\":{\"item\":{\"itemId\":\"" +
                      number(600000000000 + w.pick(99999999)) + "\",\"title\":\"" + w.chinese(24) +
                      "\",\"images\":" + stringArray(w, "main", 5) + "},\"skuBase\":{\"props\":[";
    for (int p = 0; p < 2; ++p) {
        out += std::string(p ? "," : "") + "{\"pid\":\"" + number(1627207 + p) + "\",\"name\":\"" + w.chinese(3) +
               "\",\"values\":[";
        // The vids start at 3000000 for colours and 3001000 for sizes, so they stay distinct up to
        // 1,000 colours. Only colours get an image address.
        for (int v = 0; v < (p == 0 ? colours : sizes); ++v) {
            out += std::string(v ? "," : "") + "{\"vid\":\"" + number(3000000 + p * 1000 + v) + "\",\"name\":\"" +
                   w.chinese(3) + "\",\"image\":\"" + (p == 0 ? w.url("prop") : std::string()) + "\"}";
        }
        out += "]}";
    }
    out += "],\"skus\":[";
    // Collected in the SKU loop but written later into sku2info, where the same skuId is the key.
    std::string prices;
    for (int c = 0; c < colours; ++c) {
        for (int s = 0; s < sizes; ++s) {
            // Numbers the pairs without gaps or repeats: with 8 sizes, colour 2 and size 3 give
            // 19, so the id is 5000000000019.
            const std::string skuId = number(5000000000000 + static_cast<std::uint64_t>(c * sizes + s));
            // The path must repeat the pids and vids written under props: colour 2 and size 3 give
            // 1627207:3000002;1627208:3001003. c + s is 0 only for the first pair, which takes no
            // comma.
            out += std::string(c + s ? "," : "") + "{\"propPath\":\"1627207:" + number(3000000 + c) +
                   ";1627208:" + number(3001000 + s) + "\",\"skuId\":\"" + skuId + "\"}";
            prices += ",\"" + skuId + "\":{\"quantity\":\"" + number(w.pick(999)) + "\",\"price\":{\"priceText\":\"" +
                      w.price() + "\"}}";
        }
    }
    // The fixed entry "0" comes first, so each piece of prices can begin with a comma. The three
    // braces close sku2info, skuCore and data, which puts desc at the top level.
    out += "]},\"skuCore\":{\"sku2info\":{\"0\":{\"quantity\":\"1\"}" + prices + "}}},\"desc\":\"" + desc + "</div>\"";
    // Without the comparison the subtraction would wrap for a text already long enough and ask for
    // a gigantic filler. The 64 bytes cover the 38 that the fields around the padding add.
    out += ",\"traceId\":\"x\",\"category\":{},\"pad\":\"" +
           filler(w, size > out.size() + 64 ? size - out.size() - 64 : 0);
    return out + "\"}";
}

}  // namespace

std::string generateLayoutSource(int layoutIndex, std::size_t targetBytes, std::uint32_t seed,
                                 bool backslashSecondBytes) {
    CorpusWriter w(seed, backslashSecondBytes);
    switch (layoutIndex) {
        case 0:
            return pinduoduo1(w, targetBytes);
        case 1:
            // Builds its own CorpusWriter from the same seed, so w is not drawn from.
            return generatePinduoduo2Source(targetBytes, seed, backslashSecondBytes);
        case 2:
            return kuaishouDetail(w, targetBytes);
        case 3:
            return kuaishouItem(w, targetBytes);
        case 4:
            return kuaishouComponents(w, targetBytes);
        case 5:
            return pinduoduo6(w, targetBytes);
        case 6:
            return pinduoduoPage(w, targetBytes, false);
        case 7:
            return chineseKeyExport(w, targetBytes);
        case 8:
            // These 320 SKUs are written whatever the target; their entries under skus alone take
            // 70 bytes each, over 22 KB.
            return taobao(w, targetBytes, 40, 8);
        case 9:
            // All Chinese in this form is escaped, so backslashSecondBytes does not change the
            // text.
            return pinduoduoPage(w, targetBytes, true);
        // An index outside 0 to 9 gives an empty text, not an error.
        default:
            return {};
    }
}

std::string generateTaobaoSource(int colours, int sizes, std::uint32_t seed) {
    CorpusWriter w(seed, true);
    // Size 0 leaves the description without paragraphs and the padding empty, so the length
    // follows from colours and sizes.
    return taobao(w, 0, colours, sizes);
}

}  // namespace goods::bench
