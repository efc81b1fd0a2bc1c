/*
 * Turns five Pinduoduo source layouts into one common record, with a single routine driven by a
 * constant description of each layout. The data text is parsed into the workspace, then the ids,
 * title, properties, galleries and SKU list are written straight from the parsed source, in that
 * order. A missing gallery or a failing SKU list gives a status that stops the row. A new variant
 * mostly needs a new description and a wrapper, plus its entry in the layout table.
 */
#include "converter/core/pinduoduo_readers.h"

#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"
#include "converter/core/record_building.h"
#include "converter/core/sku_list.h"

#include <string_view>

namespace goods::converter {
namespace {

enum class Gallery {
    AddressLists,             // "main_figures"/"detail_figuers" address arrays
    TypedForwards,            // one array of typed image objects
    TypedBackwardsOrCarousel  // the same, visited backwards, with the carousel as main-list fallback
};

// Where a layout keeps each value, and how each SKU member is made.
struct PinduoduoLayout {
    // The layout table's entry: whether strings starting with "\u" escapes are converted to GBK
    // first is said there.
    int layoutIndex;
    // Paths from the source's root, with members separated by slashes.
    std::string_view shopId, goodsId, title, properties;
    Gallery gallery;
    std::string_view mainImages;    // the address array, or the typed image array
    std::string_view detailImages;  // the detail address array (AddressLists only)
    std::string_view skuList;
    SkuLayout sku;
};

// Member names must match the source letter for letter, so "detail_figuers" has to keep its
// spelling. This is the one description with separate main and detail lists; the others take both
// from one typed array.
constexpr PinduoduoLayout pinduoduo1{
    .layoutIndex = 0,
    .shopId = "mall_id",
    .goodsId = "goods_id",
    .title = "goods_name",
    .properties = "goodsProperties",
    .gallery = Gallery::AddressLists,
    .mainImages = "main_figures",
    .detailImages = "detail_figuers",
    .skuList = "sku_products",
    .sku = {.skuId = "id",
            .thumbUrl = "sku_url",
            .randomizedQuantity = false,
            .normalPrice = {"price", PriceRule::AsText},
            .groupPrice = {"group_price", PriceRule::AsText},
            .specs = SpecsRule::PairsEqualCounts,
            .specsPath = "",
            .priceDisplay = true},
};

constexpr PinduoduoLayout pinduoduo2{
    .layoutIndex = 1,
    .shopId = "result/mall_id",
    .goodsId = "result/goods_id",
    .title = "result/goods_name",
    .properties = "result/property",
    .gallery = Gallery::TypedForwards,
    .mainImages = "result/gallery",
    .detailImages = "",
    .skuList = "result/sku_list",
    .sku = pinduoduo2Sku,
};

// Prices here are in fen, so 1990 means 19.90 yuan, hence FromFen for both of them.
constexpr PinduoduoLayout pinduoduo6{
    .layoutIndex = 5,
    .shopId = "catID",  // the category id stands in for the shop
    .goodsId = "goodsID",
    .title = "goodsName",
    .properties = "property",
    .gallery = Gallery::TypedForwards,
    .mainImages = "topGallery",
    .detailImages = "",
    .skuList = "sku",
    .sku = {.skuId = "",
            .thumbUrl = "thumb_url",
            .randomizedQuantity = true,
            .normalPrice = {"price", PriceRule::FromFen},
            .groupPrice = {"multi_price", PriceRule::FromFen},
            .specs = SpecsRule::Renamed,
            .specsPath = "spec",
            .priceDisplay = false},
};

// Shares its paths with pinduoduo10 but not its price and spec rules. A source read with the wrong
// one of the two still parses, and its prices come out wrong by a factor of 100.
constexpr PinduoduoLayout pinduoduo7{
    .layoutIndex = 6,
    .shopId = "goods/mall_id",
    .goodsId = "goods/goods_id",
    .title = "goods/goods_name",
    .properties = "goods/goods_property",
    .gallery = Gallery::TypedBackwardsOrCarousel,
    .mainImages = "goods/gallery",
    .detailImages = "",
    .skuList = "sku",
    .sku = {.skuId = "",
            .thumbUrl = "thumb_url",
            .randomizedQuantity = true,
            .normalPrice = {"normal_price", PriceRule::FromFen},
            .groupPrice = {"group_price", PriceRule::FromFen},
            .specs = SpecsRule::Copied,
            .specsPath = "specs",
            .priceDisplay = false},
};

// The prices are already texts in yuan, so they are taken as they are; FromFen would shrink them a
// hundredfold.
constexpr PinduoduoLayout pinduoduo10{
    .layoutIndex = 9,
    .shopId = "goods/mall_id",
    .goodsId = "goods/goods_id",
    .title = "goods/goods_name",
    .properties = "goods/goods_property",
    .gallery = Gallery::TypedBackwardsOrCarousel,
    .mainImages = "goods/gallery",
    .detailImages = "",
    .skuList = "sku",
    .sku = {.skuId = "",
            .thumbUrl = "thumb_url",
            .randomizedQuantity = true,
            .normalPrice = {"normal_price", PriceRule::AsText},
            .groupPrice = {"group_price", PriceRule::AsText},
            .specs = SpecsRule::PairsEnoughValues,
            .specsPath = "",
            .priceDisplay = true},
};

constexpr std::string_view carouselPictures = "ui/carousel_section/picture_list";

// Writes "topGallery" and "detailGallery"; returns a status when a list is missing or empty.
std::string writeGalleries(const PinduoduoLayout& layout, const JsonDoc& source, JsonTextWriter& out) {
    const ConverterTexts& texts = converterTexts();
    if (layout.gallery == Gallery::AddressLists) {
        return writeAddressGalleries(source, layout.mainImages, layout.detailImages, out);
    }
    // The address lists have returned above, so whatever is not TypedForwards is the backwards
    // kind.
    const VisitOrder order = layout.gallery == Gallery::TypedForwards ? VisitOrder::Forwards : VisitOrder::Backwards;
    const TypedImages images = typedImages(source, layout.mainImages, order);
    // The key goes out before the pictures are checked. A status returned after this point leaves
    // the text unfinished, so it must not be used as a record.
    out.key("topGallery");
    if (images.main.empty()) {
        // No main pictures: the carousel stands in, for the layouts that have one and only while
        // there are detail pictures.
        if (layout.gallery != Gallery::TypedBackwardsOrCarousel || images.detail.empty()) return texts.noMainImages;
        // The carousel is copied whole as it stands in the source, without the sorting by type
        // that typedImages() does for the gallery. A missing member and an empty list both end the
        // row.
        const JsonValue carousel = source.valueAt(carouselPictures);
        if (carousel.isNone() || source.sizeAt("", carousel) == 0) return texts.noMainImages;
        out.copyOf(source, carousel);
    } else {
        out.startArray();
        for (const JsonValue image : images.main) out.copyOf(source, image);
        out.endArray();
    }
    // Detail pictures are required even when the main list was written, and nothing replaces them.
    if (images.detail.empty()) return texts.noDetailImages;
    out.key("detailGallery");
    out.startArray();
    for (const JsonValue image : images.detail) out.copyOf(source, image);
    out.endArray();
    return {};
}

// Shared body of the five readers. The result holds either the record or a status, and a source
// that does not parse ends here before anything is written.
RecordText readPinduoduo(const PinduoduoLayout& layout, std::string& data, ReaderWorkspace& w) {
    // The description's index must exist in the layout table, since the pointer is used unchecked.
    // The table's flag picks the parse: indexes 5 and 9 are unescaped first, while 0, 1 and 6 are
    // parsed as they come.
    const bool parsed = layoutAt(layout.layoutIndex)->unescapes ? parseUnescapedSource(data, w) : parseSource(data, w);
    if (!parsed) return {.status = converterTexts().jsonFailed};

    // Refers to the document inside the workspace, so it is only meaningful after the parse above
    // has filled it.
    const JsonDoc& source = w.source;
    return writeRecord(w, [&](JsonTextWriter& out) {
        out.key("mallID");
        out.integer(source.int64At(layout.shopId));
        out.key("goodsID");
        out.integer(source.int64At(layout.goodsId));
        out.member("goodsName", source.textAt(layout.title));
        out.key("goodsProperty");
        out.copyOf(source, source.valueAt(layout.properties));
        std::string status = writeGalleries(layout, source, out);
        // SKUs are written only after both galleries succeeded, so a gallery's status is the one
        // reported when both would fail. The workspace is passed instead of the source alone.
        if (status.empty()) status = writeSkuList(layout.sku, layout.skuList, w, out);
        return status;
    });
}

}  // namespace

// The layout table stores plain function pointers without a layout parameter, so each wrapper
// binds one description to the shared routine.
RecordText readPinduoduo1(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo1, data, w); }
RecordText readPinduoduo2(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo2, data, w); }
RecordText readPinduoduo6(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo6, data, w); }
RecordText readPinduoduo7(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo7, data, w); }
RecordText readPinduoduo10(std::string& data, ReaderWorkspace& w) { return readPinduoduo(pinduoduo10, data, w); }

}  // namespace goods::converter
