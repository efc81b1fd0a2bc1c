#include "converter/core/pinduoduo_readers.h"

#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/record_building.h"

#include <string_view>

namespace goods::converter {
namespace {

enum class Gallery {
    AddressLists,             // "main_figures"/"detail_figuers" address arrays
    TypedForwards,            // one array of typed image objects
    TypedBackwardsOrCarousel  // the same, visited backwards, with the carousel as main-list fallback
};
enum class Price { FromFen, AsText };
enum class Specs { PairsEqualCounts, PairsEnoughValues, Copied, Renamed };

struct PriceSource {
    std::string_view path;
    Price rule;
};

// Where a layout keeps each value, and how each SKU member is made.
struct PinduoduoLayout {
    bool unescape;
    std::string_view shopId, goodsId, title, properties;
    Gallery gallery;
    std::string_view mainImages, detailImages;  // for AddressLists; mainImages alone otherwise
    std::string_view skuList;
    std::string_view skuId;  // "" when the layout sets no "skuId"
    std::string_view thumbUrl;
    bool randomizedQuantity;
    PriceSource normalPrice, groupPrice;
    Specs specs;
    std::string_view specsPath;  // for Copied and Renamed
    bool priceDisplay;
};

constexpr std::string_view carouselPictures = "ui/carousel_section/picture_list";

constexpr PinduoduoLayout pinduoduo1{false,
                                     "mall_id",
                                     "goods_id",
                                     "goods_name",
                                     "goodsProperties",
                                     Gallery::AddressLists,
                                     "main_figures",
                                     "detail_figuers",
                                     "sku_products",
                                     "id",
                                     "sku_url",
                                     false,
                                     {"price", Price::AsText},
                                     {"group_price", Price::AsText},
                                     Specs::PairsEqualCounts,
                                     "",
                                     true};

constexpr PinduoduoLayout pinduoduo2{false,
                                     "result/mall_id",
                                     "result/goods_id",
                                     "result/goods_name",
                                     "result/property",
                                     Gallery::TypedForwards,
                                     "result/gallery",
                                     "",
                                     "result/sku_list",
                                     "sku_id",
                                     "thumb_url",
                                     false,
                                     {"normal_price", Price::FromFen},
                                     {"group_price", Price::FromFen},
                                     Specs::Copied,
                                     "specs",
                                     true};

constexpr PinduoduoLayout pinduoduo6{true,
                                     "catID",
                                     "goodsID",
                                     "goodsName",
                                     "property",
                                     Gallery::TypedForwards,
                                     "topGallery",
                                     "",
                                     "sku",
                                     "",
                                     "thumb_url",
                                     true,
                                     {"price", Price::FromFen},
                                     {"multi_price", Price::FromFen},
                                     Specs::Renamed,
                                     "spec",
                                     false};

constexpr PinduoduoLayout pinduoduo7{false,
                                     "goods/mall_id",
                                     "goods/goods_id",
                                     "goods/goods_name",
                                     "goods/goods_property",
                                     Gallery::TypedBackwardsOrCarousel,
                                     "goods/gallery",
                                     "",
                                     "sku",
                                     "",
                                     "thumb_url",
                                     true,
                                     {"normal_price", Price::FromFen},
                                     {"group_price", Price::FromFen},
                                     Specs::Copied,
                                     "specs",
                                     false};

constexpr PinduoduoLayout pinduoduo10{true,
                                      "goods/mall_id",
                                      "goods/goods_id",
                                      "goods/goods_name",
                                      "goods/goods_property",
                                      Gallery::TypedBackwardsOrCarousel,
                                      "goods/gallery",
                                      "",
                                      "sku",
                                      "",
                                      "thumb_url",
                                      true,
                                      {"normal_price", Price::AsText},
                                      {"group_price", Price::AsText},
                                      Specs::PairsEnoughValues,
                                      "",
                                      true};

// Builds "topGallery" and "detailGallery"; returns a status when a list is missing or empty.
std::string setGalleries(const PinduoduoLayout& layout, ReaderWorkspace& w) {
    const ConverterTexts& texts = converterTexts();
    if (layout.gallery == Gallery::AddressLists) {
        if (w.source.sizeAt(layout.mainImages) == 0) return texts.noMainImages;
        urlGallery(w.source, layout.mainImages, w.mainList, w.element);
        w.record.setDocAt("topGallery", w.mainList);
        if (w.source.sizeAt(layout.detailImages) == 0) return texts.noDetailImages;
        urlGallery(w.source, layout.detailImages, w.detailList, w.element);
        w.record.setDocAt("detailGallery", w.detailList);
        return {};
    }
    const VisitOrder order = layout.gallery == Gallery::TypedForwards ? VisitOrder::Forwards : VisitOrder::Backwards;
    typedGallery(w.source, layout.mainImages, order, w.mainList, w.detailList, w.element);
    if (w.mainList.sizeAt("") == 0) {
        if (layout.gallery != Gallery::TypedBackwardsOrCarousel || w.detailList.sizeAt("") == 0) {
            return texts.noMainImages;
        }
        if (!w.source.extractAt(carouselPictures, w.mainList) || w.mainList.sizeAt("") == 0) {
            return texts.noMainImages;
        }
    }
    w.record.setDocAt("topGallery", w.mainList);
    if (w.detailList.sizeAt("") == 0) return texts.noDetailImages;
    w.record.setDocAt("detailGallery", w.detailList);
    return {};
}

// Fills w.sku from one source SKU; false when its spec lists do not pair up. (Built apart and then
// appended: the copy takes exactly the room its members need.)
bool setSku(const PinduoduoLayout& layout, ReaderWorkspace& w, JsonValue skuElement) {
    JsonDoc& sku = w.sku;
    const JsonDoc& source = w.source;
    sku.parse("{}");
    if (!layout.skuId.empty()) sku.setInt64At("skuId", source.int64At(layout.skuId, skuElement));
    sku.setTextAt("thumbUrl", source.textAt(layout.thumbUrl, skuElement));
    if (layout.randomizedQuantity) {
        setRandomizedQuantity(sku, "quantity", source, "quantity", skuElement);
    } else {
        sku.setInt64At("quantity", source.int64At("quantity", skuElement));
    }
    for (const auto& [member, price] : {std::pair{"normalPrice", layout.normalPrice}, {"groupPrice", layout.groupPrice}}) {
        sku.setTextAt(member, price.rule == Price::FromFen ? priceFromFen(source, price.path, skuElement)
                                                           : source.textAt(price.path, skuElement));
    }
    switch (layout.specs) {
        case Specs::PairsEqualCounts:
        case Specs::PairsEnoughValues:
            if (!setSpecPairsFromLists(sku, "specs", source, skuElement, layout.specs == Specs::PairsEqualCounts,
                                       w.specs, w.element)) {
                return false;
            }
            break;
        case Specs::Copied:
            sku.setCopyAt("specs", source, layout.specsPath, skuElement);
            break;
        case Specs::Renamed: {
            // Every occurrence is renamed, also inside values, as the layout's producers expect.
            const std::string renamed = replaceMany(source.textAt(layout.specsPath, skuElement),
                                                    {{"parent_name", "spec_key"}, {"spec_name", "spec_value"}});
            w.specs.parse(renamed, JSON_ANSI_TEXT);
            sku.setDocAt("specs", w.specs);
            break;
        }
    }
    if (layout.priceDisplay) sku.setCopyAt("priceDisplay", source, "price_display", skuElement);
    return true;
}

std::string readPinduoduo(const PinduoduoLayout& layout, std::string& data, ReaderWorkspace& w) {
    const ConverterTexts& texts = converterTexts();
    const std::string& text = layout.unescape ? unescapedData(data, w) : data;
    const bool parsed = w.source.parse(text, JSON_ANSI_TEXT);
    releaseData(data, w);
    if (!parsed) return texts.jsonFailed;

    w.record.parse("{}");
    w.record.setInt64At("mallID", w.source.int64At(layout.shopId));
    w.record.setInt64At("goodsID", w.source.int64At(layout.goodsId));
    w.record.setTextAt("goodsName", w.source.textAt(layout.title));
    w.record.setCopyAt("goodsProperty", w.source, layout.properties);

    if (std::string status = setGalleries(layout, w); !status.empty()) return status;

    const JsonValue skus = w.source.valueAt(layout.skuList);
    const std::uint32_t count = w.source.sizeAt("", skus);
    if (count == 0) return texts.noSkus;
    w.record.setNewArrayAt("skus");
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!setSku(layout, w, w.source.valueAt(std::to_string(k), skus))) return texts.skuNamesMismatch;
        w.record.appendDocAt(w.sku, "skus");
    }
    return {};
}

}  // namespace

std::string readPinduoduo1(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo1, data, w); }
std::string readPinduoduo2(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo2, data, w); }
std::string readPinduoduo6(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo6, data, w); }
std::string readPinduoduo7(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo7, data, w); }
std::string readPinduoduo10(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo10, data, w); }

}  // namespace goods::converter
