#include "converter/core/taobao_reader.h"

#include "common/encoding.h"
#include "common/regex_matcher.h"
#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/record_building.h"
#include "json/json_text_writer.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace goods::converter {
namespace {

const std::string& pictureMarker() {
    static const std::string marker = utf8ToLocal("sku图片：");
    return marker;
}

// Looks texts up by view as well as by string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// What each id of a property path is replaced by, gathered once per source: for every pid and vid,
// its replacements in the order the props and their values list them (a prop's own name before
// its values' "name<picture marker>image"). A source may name an id more than once; each
// replacement then applies in turn, as a walk over every prop per id would apply them.
struct PropertyNames {
    TextMap<std::vector<std::string>> replacementsOfId;
    bool hasProps = false;
};

PropertyNames propertyNames(const JsonDoc& source) {
    PropertyNames names;
    const JsonValue props = source.valueAt("data/skuBase/props");
    const std::uint32_t propCount = source.sizeAt("", props);
    names.hasProps = propCount > 0;
    for (std::uint32_t k = 0; k < propCount; ++k) {
        const JsonValue prop = source.valueAt(std::to_string(k), props);
        names.replacementsOfId[source.textAt("pid", prop)].push_back(source.textAt("name", prop));
        const JsonValue values = source.valueAt("values", prop);
        const std::uint32_t valueCount = source.sizeAt("", values);
        for (std::uint32_t l = 0; l < valueCount; ++l) {
            const JsonValue value = source.valueAt(std::to_string(l), values);
            names.replacementsOfId[source.textAt("vid", value)].push_back(
                source.textAt("name", value) + pictureMarker() + source.textAt("image", value));
        }
    }
    return names;
}

// Texts a SKU's path is worked on in, kept from one SKU to the next so that they are allocated
// once per source.
struct PathScratch {
    std::vector<std::string_view> pieces;
    std::vector<std::string_view> tokens;
    std::string next;
};

// The ids of a property path "pid:vid;pid:vid", each once, in order.
void pathTokens(std::string_view path, PathScratch& scratch) {
    scratch.pieces.clear();
    scratch.tokens.clear();
    splitTextInto(path, ":", scratch.pieces);
    for (const std::string_view piece : scratch.pieces) splitTextInto(piece, ";", scratch.tokens);
    auto kept = scratch.tokens.begin();
    for (auto token = scratch.tokens.begin(); token != scratch.tokens.end(); ++token) {
        if (std::find(scratch.tokens.begin(), kept, *token) == kept) *kept++ = *token;
    }
    scratch.tokens.erase(kept, scratch.tokens.end());
}

// Replaces the ids of a property path by the names of the props and values they stand for; a
// value's name is followed by the picture marker and its picture. Each replacement works on the
// text the one before left, so a name that holds another id is rewritten again: a hostile source
// can double the text with every value. Past kLongestNamedPathBytes the path is given up (false).
bool namePath(const std::string& propertyPath, const PropertyNames& names, PathScratch& scratch,
              std::string& path) {
    path = propertyPath;
    pathTokens(propertyPath, scratch);  // views into propertyPath, which stays as it is
    if (!names.hasProps || scratch.tokens.empty()) return true;
    if (path.size() > kLongestNamedPathBytes) return false;
    for (const std::string_view token : scratch.tokens) {
        const auto found = names.replacementsOfId.find(token);
        if (found == names.replacementsOfId.end()) continue;
        for (const std::string& replacement : found->second) {
            replaceAllInto(path, token, replacement, scratch.next);
            path.swap(scratch.next);
            if (path.size() > kLongestNamedPathBytes) return false;
        }
    }
    return true;
}

// The "sku2info" entry of each SKU id, found by one walk over its members (the first of a
// repeated id, as a path lookup finds). Ids a path would read differently ('/' and '~' have a
// meaning there) and a "sku2info" that is no object are looked up by path, as before.
class SkuPrices {
public:
    SkuPrices(const JsonDoc& source, JsonValue prices) : source_(source), prices_(prices) {
        if (source.typeAt("", prices) != JsonValueType::Object) return;
        indexed_ = true;
        const std::uint32_t count = source.sizeAt("", prices);
        entries_.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            entries_.emplace(source.memberNameAt("", i, prices), source.memberValueAt("", i, prices));
        }
    }

    std::string textOf(const std::string& skuId, std::string_view path) const {
        if (!indexed_ || skuId.find_first_of("/~") != std::string::npos) {
            return source_.textAt(skuId + "/" + std::string(path), prices_);
        }
        const auto found = entries_.find(skuId);
        return found == entries_.end() ? std::string() : source_.textAt(path, found->second);
    }

private:
    const JsonDoc& source_;
    JsonValue prices_;
    bool indexed_ = false;
    std::unordered_map<std::string, JsonValue> entries_;
};

// The description's pictures: an array of {"url": address} items.
void writeDescriptionPictures(const JsonDoc& source, JsonTextWriter& out) {
    out.startArray();
    RegexMatcher matcher;
    if (matcher.execute("src=\"(.*?)\"", source.textAt("desc"))) {
        for (int m = 1; m <= matcher.matchCount(); ++m) {
            for (int g = 1; g <= matcher.groupCount(); ++g) {
                const std::string address = matcher.groupText(m, g);
                // Animations and the shop's placeholder pictures are no description pictures.
                if (findText(address, ".gif") != -1 || findText(address, "600000000") != -1) continue;
                out.startObject();
                out.member("url", address);
                out.endObject();
            }
        }
    }
    out.endArray();
}

}  // namespace

bool writeTaobaoSkus(const JsonDoc& source, JsonTextWriter& out) {
    const std::string& marker = pictureMarker();
    const SkuPrices prices(source, source.valueAt("data/skuCore/sku2info"));
    const PropertyNames names = propertyNames(source);
    const JsonValue list = source.valueAt("data/skuBase/skus");
    const std::uint32_t count = source.sizeAt("", list);
    PathScratch scratch;
    std::string path;
    std::vector<std::string_view> options;
    out.startArray();
    for (std::uint32_t i = 0; i < count; ++i) {
        const JsonValue element = source.valueAt(std::to_string(i), list);
        if (!namePath(source.textAt("propPath", element), names, scratch, path)) return false;
        const std::string skuId = source.textAt("skuId", element);

        options.clear();
        splitTextInto(path, ";", options);
        std::string_view thumb;
        out.startObject();
        out.key("specs");
        out.startArray();
        // The last option first: its picture, when it has one, is the SKU's picture.
        for (auto option = options.rbegin(); option != options.rend(); ++option) {
            if (thumb.empty()) thumb = textRightOfView(*option, marker);
            out.startObject();
            out.member("spec_key", textLeftOfView(*option, ":"));
            out.member("spec_value", textBetweenView(*option, ":", marker));
            out.endObject();
        }
        out.endArray();
        const std::string price = prices.textOf(skuId, "price/priceText");
        out.member("quantity", prices.textOf(skuId, "quantity"));
        out.member("thumbUrl", thumb);
        out.member("normalPrice", price);
        out.member("groupPrice", price);
        out.endObject();
    }
    out.endArray();
    return true;
}

std::string buildTaobaoSkus(const std::string& sourceText) {
    JsonDoc source;
    source.parse(sourceText, JSON_ANSI_TEXT);
    std::string skus;
    bool written = false;
    {
        JsonTextWriter out(skus, JSON_ANSI_TEXT);
        written = writeTaobaoSkus(source, out);
    }
    return written ? skus : std::string();
}

RecordText readTaobaoDetail(std::string& data, ReaderWorkspace& w) {
    parseSource(data, w);  // a source that does not parse gives a record without a name
    const JsonDoc& source = w.source;
    const std::string title = source.textAt("data/item/title");
    // A record without a name is not saved.
    if (title.empty()) return {.status = converterTexts().noGoodsName};
    return writeRecord(w, [&](JsonTextWriter& out) {
        out.key("goodsID");
        out.integer(source.int64At("data/item/itemId"));
        out.member("goodsName", title);
        out.key("topGallery");
        writeUrlGallery(source, "data/item/images", out);
        out.key("detailGallery");
        writeDescriptionPictures(source, out);
        out.key("skus");
        // A property path that grew past its bound ends the row like a source without a name.
        return writeTaobaoSkus(source, out) ? std::string() : converterTexts().noGoodsName;
    });
}

}  // namespace goods::converter
