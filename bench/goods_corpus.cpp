#include "bench/goods_corpus.h"

#include <random>

namespace goods::bench {
namespace {

class Writer {
public:
    Writer(std::uint32_t seed, bool backslashSecondBytes) : random_(seed), backslashes_(backslashSecondBytes) {}

    // A GBK text of common characters, now and then one whose second byte is '\'.
    std::string chinese(int characters) {
        std::string text;
        for (int i = 0; i < characters; ++i) {
            if (backslashes_ && pick(40) == 0) {
                text += static_cast<char>(0x81 + pick(0x7D));
                text += '\\';
            } else {
                text += static_cast<char>(0xB0 + pick(0x48));
                text += static_cast<char>(0xA1 + pick(0x5E));
            }
        }
        return text;
    }

    std::string url(const char* kind) {
        return "https://img.example-cdn.com/" + std::string(kind) + "/" + std::to_string(pick(1000000)) + "/" +
               std::to_string(random_()) + ".jpg";
    }

    std::string price() {
        const unsigned fen = 100 + pick(99900);
        return std::to_string(fen / 100) + "." + std::to_string(fen % 100 / 10) +
               std::to_string(fen % 10 ? fen % 10 : 1);
    }

    unsigned pick(unsigned below) { return static_cast<unsigned>(random_() % below); }

private:
    std::mt19937 random_;
    bool backslashes_;
};

}  // namespace

std::string generateGoodsJson(std::size_t targetBytes, std::uint32_t seed, bool backslashSecondBytes) {
    Writer w(seed, backslashSecondBytes);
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
    const std::size_t descriptionEnd = targetBytes / 5;
    while (out.size() < descriptionEnd) {
        out += "<img src=\\\"" + w.url("desc") + "\\\" style=\\\"width:100%\\\"/><p>" + w.chinese(40) + "</p>";
    }
    out += "</div>\"},\"sku\":[";
    std::size_t skuCount = 0;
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

}  // namespace goods::bench
