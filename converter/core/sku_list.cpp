#include "converter/core/sku_list.h"

#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/record_building.h"

#include <utility>

namespace goods::converter {
namespace {

// Fills w.sku from one source SKU; false when its spec lists do not pair up. (Built apart and then
// appended: the copy takes exactly the room its members need.)
bool setSku(const SkuLayout& layout, ReaderWorkspace& w, JsonValue skuElement) {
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
    for (const auto& [member, price] :
         {std::pair{"normalPrice", layout.normalPrice}, {"groupPrice", layout.groupPrice}}) {
        sku.setTextAt(member, price.rule == PriceRule::FromFen ? priceFromFen(source, price.path, skuElement)
                                                               : source.textAt(price.path, skuElement));
    }
    switch (layout.specs) {
        case SpecsRule::PairsEqualCounts:
        case SpecsRule::PairsEnoughValues:
            if (!setSpecPairsFromLists(sku, "specs", source, skuElement, layout.specs == SpecsRule::PairsEqualCounts,
                                       w.specs, w.element)) {
                return false;
            }
            break;
        case SpecsRule::Copied:
            sku.setCopyAt("specs", source, layout.specsPath, skuElement);
            break;
        case SpecsRule::Renamed: {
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

}  // namespace

std::string setSkuList(const SkuLayout& layout, std::string_view listPath, ReaderWorkspace& w) {
    const SourceList list(w.source, w.source.valueAt(listPath));
    if (list.size() == 0) return converterTexts().noSkus;
    w.record.setNewArrayAt("skus");
    for (std::uint32_t k = 0; k < list.size(); ++k) {
        if (!setSku(layout, w, list.at(k))) return converterTexts().skuNamesMismatch;
        w.record.appendDocAt(w.sku, "skus");
    }
    return {};
}

}  // namespace goods::converter
