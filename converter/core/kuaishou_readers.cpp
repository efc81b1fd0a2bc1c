/*
 * Reads three source shapes into the common goods record. Each reader parses the data into the
 * workspace, then passes writeRecord a callback that writes the fields in order and returns a
 * status, where an empty one means no failure. The first two readers stop at the first failing
 * gallery or SKU list, while the third refuses just a missing title. The parsed document and the
 * text buffers in the workspace are shared, so a view read through a buffer has to be written out
 * before that buffer is used again.
 */
#include "converter/core/kuaishou_readers.h"

#include "common/encoding.h"
#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/record_building.h"
#include "converter/core/sku_list.h"

namespace goods::converter {
namespace {

// An element of the item record's own "skuList", written as a SkuRecord.
void writeItemSku(ReaderWorkspace& w, JsonValue element, JsonTextWriter& out) {
    const JsonDoc& source = w.source;
    out.startObject();
    out.key("skuId");
    out.integer(source.int64At("relSkuId", element));
    const SourceList props(source, source.valueAt("skuProps", element));
    const std::uint32_t propCount = props.size();
    std::string_view thumbUrl;
    // Takes the first property that has an image. If none has, thumbUrl stays empty and is still
    // written.
    for (std::uint32_t k = 0; k < propCount && thumbUrl.empty(); ++k) {
        thumbUrl = source.textViewAt("imageUrl", w.keyText, props.at(k));
    }
    out.member("thumbUrl", thumbUrl);
    out.key("quantity");
    out.integer(source.int64At("skuStock", element));
    // The source gives one sale price here, which serves as both the normal and the group price.
    const std::string price = priceFromFen(source, "skuSalePrice", element);
    out.member("normalPrice", price);
    out.member("groupPrice", price);
    out.key("specs");
    out.startArray();
    for (std::uint32_t k = 0; k < propCount; ++k) {
        const JsonValue prop = props.at(k);
        out.startObject();
        // The name is written before valueText is used again for the value, so the two reads can
        // share the buffer.
        out.member("spec_key", source.textViewAt("propName", w.valueText, prop));
        out.member("spec_value", source.textViewAt("propValueName", w.valueText, prop));
        out.endObject();
    }
    out.endArray();
    out.key("priceDisplay");
    out.null();
    out.endObject();
}

// Stock and price of a Kuaishou shop detail SKU, in fen, as yuan reals.
double yuanFromFen(const JsonDoc& source, std::string_view path, JsonValue start) {
    // Dividing by 100.0 keeps the fraction: 1999 fen gives 19.99, where integer division would
    // give 19.
    return static_cast<double>(source.int64At(path, start)) / 100.0;
}

}  // namespace

RecordText readKuaishouItem(std::string& data, ReaderWorkspace& w) {
    const ConverterTexts& texts = converterTexts();
    // Returns before writeRecord is called, so a source that does not parse starts no record.
    if (!parseSource(data, w)) return {.status = texts.jsonFailed};
    const JsonDoc& source = w.source;
    return writeRecord(w, [&](JsonTextWriter& out) {
        out.key("goodsID");
        out.integer(source.int64At("relItemId"));
        // Kuaishou writes its titles as "\u" escapes, which read as UTF-8 bytes.
        out.member("goodsName", utf8ToLocal(source.textAt("title")));
        // A non-empty status from the galleries ends the record at once, and the SKUs are not
        // looked at.
        if (std::string status = writeAddressGalleries(source, "imageUrls", "detailImageUrls", out); !status.empty()) {
            return status;
        }
        // The detail-reply list wins when both lists are present, and its status becomes the
        // record's.
        if (source.sizeAt("result/sku_list") > 0) return writeSkuList(pinduoduo2Sku, "result/sku_list", w, out);
        // The item record's own SKU list, when there is no detail-reply list.
        const JsonValue skuList = source.valueAt("skuList");
        // Anything but an array counts as no SKUs, so an object or a text under "skuList" ends in
        // noSkus instead of being walked.
        const std::uint32_t count = source.typeAt("", skuList) == JsonValueType::Array ? source.sizeAt("", skuList) : 0;
        if (count == 0) return texts.noSkus;
        out.key("skus");
        out.startArray();
        const SourceList skus(source, skuList);
        for (std::uint32_t k = 0; k < count; ++k) writeItemSku(w, skus.at(k), out);
        out.endArray();
        // The returns of the callback must share one type for it to be deduced, hence
        // std::string() and not "".
        return std::string();
    });
}

RecordText readChineseKeyExport(std::string& data, ReaderWorkspace& w) {
    struct Keys {
        std::string id = "id", title = utf8ToLocal("标题"), mainImages = utf8ToLocal("主图"),
                    detailImages = utf8ToLocal("详情图"), skus = utf8ToLocal("sku信息");
    };
    // The keys are converted once, on the first call, and reused for later sources.
    static const Keys keys;
    // The SKUs are those of a Pinduoduo detail reply without their ids.
    static constexpr SkuLayout sku = [] {
        // Works on a copy, so pinduoduo2Sku keeps its own skuId for readKuaishouItem.
        SkuLayout layout = pinduoduo2Sku;
        layout.skuId = "";
        return layout;
    }();

    if (!parseSource(data, w)) return {.status = converterTexts().jsonFailed};
    const JsonDoc& source = w.source;
    return writeRecord(w, [&](JsonTextWriter& out) {
        out.key("goodsID");
        out.integer(source.int64At(keys.id));
        // The title is passed on as read, without the utf8ToLocal step of readKuaishouItem.
        out.member("goodsName", source.textAt(keys.title));
        std::string status = writeAddressGalleries(source, keys.mainImages, keys.detailImages, out);
        // The SKUs are written after good galleries alone, so the status reported is that of the
        // first part that failed.
        if (status.empty()) status = writeSkuList(sku, keys.skus, w, out);
        return status;
    });
}

RecordText readKuaishouDetail(std::string& data, ReaderWorkspace& w) {
    static const std::string styleKey = utf8ToLocal("款式");
    static const std::string sizeKey = utf8ToLocal("规格");

    parseSource(data, w);  // a source that does not parse gives a record without a name
    const JsonDoc& source = w.source;
    // Read before writeRecord so that a missing title is refused before any field is written.
    // Broken JSON therefore ends as noGoodsName, not as the jsonFailed of the other two readers.
    const std::string title = source.textAt("productDetail/title");
    // A record without a name is not saved.
    if (title.empty()) return {.status = converterTexts().noGoodsName};
    return writeRecord(w, [&](JsonTextWriter& out) {
        out.key("goodsID");
        out.integer(source.int64At("productDetail/itemId"));
        out.member("goodsName", title);
        out.member("categoryid", source.textAt("productDetail/categoryId"));
        out.key("topGallery");
        // No status is taken from the galleries or the SKU list in this reader, so gaps there do
        // not make the callback report a failure.
        writeUrlGallery(source, "productDetail/imageUrls", out);
        out.key("detailGallery");
        writeUrlGallery(source, "productDetail/detailImageUrls", out);
        out.key("skus");
        out.startArray();
        const SourceList skus(source, source.valueAt("productDetail/skuInfoList"));
        for (std::uint32_t i = 0; i < skus.size(); ++i) {
            const JsonValue element = skus.at(i);
            out.startObject();
            out.member("thumbUrl", source.textViewAt("imageUrl", w.valueText, element));
            out.key("quantity");
            out.integer(source.int64At("skuStock", element));
            // Prices are written as JSON numbers here, with the sale price used twice and the
            // coupon price kept apart under priceDisplay.
            const double price = yuanFromFen(source, "skuSalePrice", element);
            out.key("normalPrice");
            out.real(price);
            out.key("groupPrice");
            out.real(price);
            out.member("outSkuSn", source.textViewAt("skuNick", w.valueText, element));
            out.key("priceDisplay");
            out.startObject();
            out.key("price");
            out.real(yuanFromFen(source, "skuCouponPrice", element));
            out.endObject();
            // The options come as one text; their names are not given, so they are numbered.
            std::vector<std::string_view>& pieces = w.values;
            // The vector is shared through the workspace, so the pieces of the SKU before must go
            // first.
            pieces.clear();
            // The pieces are views of the text read through valueText, so that buffer must be left
            // alone until the loop below has written them.
            splitTextInto(source.textViewAt("skuDesc", w.valueText, element), ",", pieces);
            out.key("specs");
            out.startArray();
            for (std::size_t k = 1; k <= pieces.size(); ++k) {
                out.startObject();
                // k counts from 1: "红,XL,棉" gives 款式 = 红, 规格 = XL and 规格3 = 棉.
                out.member("spec_key", k == 1 ? styleKey : k == 2 ? sizeKey : sizeKey + std::to_string(k));
                out.member("spec_value", pieces[k - 1]);
                out.endObject();
            }
            out.endArray();
            out.endObject();
        }
        out.endArray();
        out.key("KSSX");
        // The properties are copied as they stand from the root of the source, not from under
        // productDetail like the other fields.
        out.copyOf(source, source.valueAt("itemCategoryProps"));
        return std::string();
    });
}

}  // namespace goods::converter
