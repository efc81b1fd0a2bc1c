/*
 * Builds made-up goods-detail replies as GBK JSON text for the benchmarks. CorpusWriter holds one
 * 32-bit random state that every draw moves on, so adding or removing a draw changes what follows
 * it for the same seed. Both generators write a head, a long description, SKU records until the
 * text nears the requested size, then the closing brackets. Progress is measured on the whole
 * output, and a small target is exceeded by the fixed parts.
 */
#include "bench/goods_corpus.h"

#include <random>

namespace goods::bench {
// Zero would stay zero through every shift and XOR, so it is replaced by 1; seeds 0 and 1
// therefore give the same corpus.
CorpusWriter::CorpusWriter(std::uint32_t seed, bool backslashSecondBytes)
    : state_(seed == 0 ? 1 : seed), backslashes_(backslashSecondBytes) {}

// xorshift: fast and the same on every platform, so a seed always gives the same corpus.
unsigned CorpusWriter::pick(unsigned below) {
    // From state 1 the three steps give 8193, 8193 and 270369, so a first pick(40) returns 9.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // below must not be zero; the result lies in 0 to below - 1.
    return state_ % below;
}

std::string CorpusWriter::chinese(int characters) {
    std::string text;
    text.reserve(static_cast<std::size_t>(characters) * 2);
    for (int i = 0; i < characters; ++i) {
        // Without backslashes_ the && stops before pick and no draw is spent, so one seed gives
        // different texts with the flag on and off.
        if (backslashes_ && pick(40) == 0) {
            text += static_cast<char>(0x81 + pick(0x7D));
            text += '\\';
        } else {
            // Lead 0xB0 to 0xF7, second 0xA1 to 0xFE: both have the high bit set, so neither can
            // be taken for a quote or a backslash.
            text += static_cast<char>(0xB0 + pick(0x48));
            text += static_cast<char>(0xA1 + pick(0x5E));
        }
    }
    return text;
}

std::string CorpusWriter::url(const char* kind) {
    return "https://img.example-cdn.com/" + std::string(kind) + "/" + std::to_string(pick(1000000)) + "/" +
           std::to_string(pick(2000000000)) + ".jpg";
}

std::string CorpusWriter::price() {
    const unsigned fen = 100 + pick(99900);
    // A last digit of 0 becomes 1: 12340 gives 123.41, while 12305 gives 123.05. generateGoodsJson
    // writes the price as a bare number, and a trailing zero would be lost once it is parsed to a
    // double and printed in its shortest form, breaking a byte-for-byte round trip.
    return std::to_string(fen / 100) + "." + std::to_string(fen % 100 / 10) + std::to_string(fen % 10 ? fen % 10 : 1);
}


std::string generateGoodsJson(std::size_t targetBytes, std::uint32_t seed, bool backslashSecondBytes) {
    CorpusWriter w(seed, backslashSecondBytes);
    std::string out;
    out.reserve(targetBytes + 4096);
    out += "{\"code\":200,\"data\":{\"goods\":{\"goods_id\":" + std::to_string(600000000000ULL + w.pick(1000000)) +
           ",\"goods_name\":\"" + w.chinese(30) + "\",\"share_desc\":\"" + w.chinese(60) +
           "\",\"min_group_price\":" + w.price() + ",\"sold_quantity\":" + std::to_string(w.pick(100000)) +
           ",\"is_onsale\":true,\"cat_ids\":[" + std::to_string(w.pick(10000)) + "," + std::to_string(w.pick(10000)) +
           "],\"gallery\":[";
    for (int i = 0; i < 12; ++i) {
        out += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i + 1) + ",\"type\":" + (i < 8 ? "1" : "2") +
               ",\"url\":\"" + w.url("gallery") + "\",\"width\":800,\"height\":800}";
    }
    out += "],\"detail\":\"<div><p>" + w.chinese(200) + "</p>";
    // Measured from the start of out, so the head and the gallery count towards this fifth.
    const std::size_t descriptionEnd = targetBytes / 5;
    while (out.size() < descriptionEnd) {
        out += "<img src=\\\"" + w.url("desc") + "\\\" style=\\\"width:100%\\\"/><p>" + w.chinese(40) + "</p>";
    }
    out += "</div>\"},\"sku\":[";
    std::size_t skuCount = 0;
    // Adding 400 to the size, rather than subtracting it from the target, keeps the unsigned
    // arithmetic from wrapping when the target is below 400.
    while (out.size() + 400 < targetBytes) {
        out += std::string(skuCount ? "," : "") + "{\"sku_id\":" + std::to_string(700000000000ULL + skuCount) +
               ",\"thumb_url\":\"" + w.url("sku") + "\",\"quantity\":" + std::to_string(w.pick(5000)) +
               ",\"normal_price\":" + std::to_string(1000 + w.pick(90000)) + ",\"group_price\":" + w.price() +
               ",\"is_onsale\":" + (w.pick(10) ? "true" : "false") + ",\"specs\":[{\"spec_key\":\"" + w.chinese(2) +
               "\",\"spec_value\":\"" + w.chinese(4) + "\"},{\"spec_key\":\"" + w.chinese(2) + "\",\"spec_value\":\"" +
               w.chinese(3) + "\"}],\"weight\":" + std::to_string(w.pick(5000)) + ".5,\"limit\":null}";
        ++skuCount;
    }
    out += "]},\"server_time\":" + std::to_string(1765600000 + w.pick(100000)) + "}";
    return out;
}

std::string generatePinduoduo2Source(std::size_t targetBytes, std::uint32_t seed, bool backslashSecondBytes) {
    CorpusWriter w(seed, backslashSecondBytes);
    // Drawn once, because the head, each picture and each SKU repeat the same id.
    const std::string goodsId = std::to_string(500000000000ULL + w.pick(99999999));
    std::string out;
    out.reserve(targetBytes + 4096);
    out += "{\"server_time\":" + std::to_string(1715000000 + w.pick(1000000)) +
           ",\"server_time_ms\":1715000000318,\"success\":true,\"result\":{\"goods_id\":" + goodsId +
           ",\"mall_id\":" + std::to_string(1000000 + w.pick(9000000)) + ",\"goods_name\":\"" + w.chinese(28) +
           "\",\"goods_type\":1,\"cat_id\":" + std::to_string(w.pick(20000)) + ",\"is_onsale\":1,\"property\":[";
    for (int i = 0; i < 6; ++i) {
        out += std::string(i ? "," : "") + "{\"key\":\"" + w.chinese(2) + "\",\"values\":[\"" + w.chinese(3) +
               "\",\"" + w.chinese(2) + "\"]}";
    }
    out += "],\"gallery\":[";
    for (int i = 0; i < 24; ++i) {
        const int type = i < 8 ? 1 : (i < 22 ? 2 : 6);
        out += std::string(i ? "," : "") + "{\"id\":" + std::to_string(90000000 + i) + ",\"goods_id\":" + goodsId +
               ",\"url\":\"" + w.url("gallery") + "\",\"type\":" + std::to_string(type) +
               ",\"width\":800,\"height\":800,\"priority\":" + std::to_string(i) + "}";
    }
    // Page text the reader passes over, as real replies carry plenty of.
    out += "],\"goods_desc\":\"";
    const std::size_t descriptionEnd = targetBytes / 4;
    while (out.size() < descriptionEnd) out += w.chinese(60) + "\\n";
    out += "\",\"sku_list\":[";
    // A 4 KB target leaves the list empty: the loop runs only below 3,196 bytes, and the 24
    // pictures alone take more.
    for (std::size_t count = 0; out.size() + 900 < targetBytes; ++count) {
        out += std::string(count ? "," : "") + "{\"sku_id\":" + std::to_string(1400000000 + count) + ",\"goods_id\":" +
               goodsId + ",\"thumb_url\":\"" + w.url("sku") + "\",\"quantity\":" + std::to_string(w.pick(3000)) +
               ",\"normal_price\":" + std::to_string(1000 + w.pick(90000)) +
               ",\"group_price\":" + std::to_string(900 + w.pick(80000)) + ",\"is_onsale\":1,\"specs\":[" +
               "{\"spec_key\":\"" + w.chinese(2) + "\",\"spec_value\":\"" + w.chinese(3) +
               "\",\"spec_key_id\":1215,\"spec_value_id\":" + std::to_string(w.pick(9000000)) + "}," +
               "{\"spec_key\":\"" + w.chinese(2) + "\",\"spec_value\":\"" + w.chinese(4) +
               "\",\"spec_key_id\":1226,\"spec_value_id\":" + std::to_string(w.pick(9000000)) + "}]" +
               (count % 3 == 0 ? ",\"price_display\":{\"price\":\"" + w.price() + "\",\"tag\":\"" + w.chinese(3) + "\"}" : "") +
               ",\"limit_quantity\":" + std::to_string(w.pick(100)) + ",\"side_note\":\"" + w.chinese(20) + "\"}";
    }
    // Closes sku_list and result, so mall_vo and the discount stand at the top level.
    out += "]},\"mall_vo\":{\"mall_name\":\"" + w.chinese(8) + "\",\"goods_num\":" + std::to_string(w.pick(500)) +
           "},\"max_discount_amount\":" + std::to_string(w.pick(1000)) + "}";
    return out;
}

}  // namespace goods::bench
