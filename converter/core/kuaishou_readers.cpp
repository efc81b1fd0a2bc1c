#include "converter/core/kuaishou_readers.h"

#include "common/encoding.h"
#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/record_building.h"
#include "converter/core/sku_list.h"

namespace goods::converter {
namespace {

// An element of the item record's own "skuList", made into a SkuRecord.
void setItemSku(ReaderWorkspace& w, JsonValue element) {
    const JsonDoc& source = w.source;
    JsonDoc& sku = w.sku;
    sku.parse("{}");
    sku.setInt64At("skuId", source.int64At("relSkuId", element));
    const SourceList props(source, source.valueAt("skuProps", element));
    const std::uint32_t propCount = props.size();
    std::string thumbUrl;
    for (std::uint32_t k = 0; k < propCount && thumbUrl.empty(); ++k) {
        thumbUrl = source.textAt("imageUrl", props.at(k));
    }
    sku.setTextAt("thumbUrl", thumbUrl);
    sku.setInt64At("quantity", source.int64At("skuStock", element));
    sku.setTextAt("normalPrice", priceFromFen(source, "skuSalePrice", element));
    sku.setTextAt("groupPrice", priceFromFen(source, "skuSalePrice", element));
    w.specs.parse("[]");
    for (std::uint32_t k = 0; k < propCount; ++k) {
        const JsonValue prop = props.at(k);
        w.element.parse("{}");
        w.element.setTextAt("spec_key", source.textAt("propName", prop));
        w.element.setTextAt("spec_value", source.textAt("propValueName", prop));
        w.specs.appendDocAt(w.element, "");
    }
    sku.setDocAt("specs", w.specs);
    sku.setJsonAt("priceDisplay", "null", 0);
}

// Stock and price of a Kuaishou shop detail SKU, in fen, as yuan reals.
double yuanFromFen(const JsonDoc& source, std::string_view path, JsonValue start) {
    return static_cast<double>(source.int64At(path, start)) / 100.0;
}

}  // namespace

std::string readKuaishouItem(std::string& data, ReaderWorkspace& w) {
    const ConverterTexts& texts = converterTexts();
    if (!parseSource(data, w)) return texts.jsonFailed;
    w.record.parse("{}");
    w.record.setInt64At("goodsID", w.source.int64At("relItemId"));
    // Kuaishou writes its titles as "\u" escapes, which read as UTF-8 bytes.
    w.record.setTextAt("goodsName", utf8ToLocal(w.source.textAt("title")));
    if (std::string status = setAddressGalleries("imageUrls", "detailImageUrls", w); !status.empty()) return status;

    if (w.source.sizeAt("result/sku_list") > 0) return setSkuList(pinduoduo2Sku, "result/sku_list", w);
    // The item record's own SKU list, when there is no detail-reply list.
    const JsonValue skuList = w.source.valueAt("skuList");
    const std::uint32_t count = w.source.typeAt("", skuList) == JsonValueType::Array ? w.source.sizeAt("", skuList) : 0;
    if (count == 0) return texts.noSkus;
    w.record.setNewArrayAt("skus");
    for (std::uint32_t k = 0; k < count; ++k) {
        setItemSku(w, w.source.valueAt(std::to_string(k), skuList));
        w.record.appendDocAt(w.sku, "skus");
    }
    return {};
}

std::string readChineseKeyExport(std::string& data, ReaderWorkspace& w) {
    struct Keys {
        std::string id = "id", title = utf8ToLocal("标题"), mainImages = utf8ToLocal("主图"),
                    detailImages = utf8ToLocal("详情图"), skus = utf8ToLocal("sku信息");
    };
    static const Keys keys;
    // The SKUs are those of a Pinduoduo detail reply without their ids.
    static constexpr SkuLayout sku = [] {
        SkuLayout layout = pinduoduo2Sku;
        layout.skuId = "";
        return layout;
    }();

    if (!parseSource(data, w)) return converterTexts().jsonFailed;
    w.record.parse("{}");
    w.record.setInt64At("goodsID", w.source.int64At(keys.id));
    w.record.setTextAt("goodsName", w.source.textAt(keys.title));
    if (std::string status = setAddressGalleries(keys.mainImages, keys.detailImages, w); !status.empty()) {
        return status;
    }
    return setSkuList(sku, keys.skus, w);
}

RecordText readKuaishouDetail(std::string& data, ReaderWorkspace& w) {
    static const std::string styleKey = utf8ToLocal("款式");
    static const std::string sizeKey = utf8ToLocal("规格");

    parseSource(data, w);  // a source that does not parse gives a record without a name
    JsonDoc& record = w.record;
    const JsonDoc& source = w.source;
    record.parse("{}");
    record.setInt64At("goodsID", source.int64At("productDetail/itemId"));
    const std::string title = source.textAt("productDetail/title");
    record.setTextAt("goodsName", title);
    record.setTextAt("categoryid", source.textAt("productDetail/categoryId"));
    urlGallery(source, "productDetail/imageUrls", w.mainList, w.element);
    record.setDocAt("topGallery", w.mainList);
    urlGallery(source, "productDetail/detailImageUrls", w.detailList, w.element);
    record.setDocAt("detailGallery", w.detailList);

    record.setNewArrayAt("skus");
    const SourceList skus(source, source.valueAt("productDetail/skuInfoList"));
    for (std::uint32_t i = 0; i < skus.size(); ++i) {
        const JsonValue element = skus.at(i);
        JsonDoc& sku = w.sku;
        sku.parse("{}");
        sku.setTextAt("thumbUrl", source.textAt("imageUrl", element));
        sku.setInt64At("quantity", source.int64At("skuStock", element));
        sku.setRealAt("normalPrice", yuanFromFen(source, "skuSalePrice", element));
        sku.setRealAt("groupPrice", yuanFromFen(source, "skuSalePrice", element));
        sku.setTextAt("outSkuSn", source.textAt("skuNick", element));
        sku.setRealAt("priceDisplay/price", yuanFromFen(source, "skuCouponPrice", element));
        // The options come as one text; their names are not given, so they are numbered.
        const std::vector<std::string> pieces = splitText(source.textAt("skuDesc", element), ",");
        w.specs.parse("[]");
        for (std::size_t k = 1; k <= pieces.size(); ++k) {
            w.element.parse("{}");
            w.element.setTextAt("spec_key", k == 1 ? styleKey : k == 2 ? sizeKey : sizeKey + std::to_string(k));
            w.element.setTextAt("spec_value", pieces[k - 1]);
            w.specs.appendDocAt(w.element, "");
        }
        sku.setDocAt("specs", w.specs);
        record.appendDocAt(sku, "skus");
    }
    record.setCopyAt("KSSX", source, "itemCategoryProps");

    RecordText text{.json = {}, .named = !title.empty()};
    record.writeJson(text.json, JSON_ANSI_TEXT);
    return text;
}

}  // namespace goods::converter
