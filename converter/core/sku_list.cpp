#include "converter/core/sku_list.h"

#include "common/text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/record_building.h"

#include <utility>

namespace goods::converter {
namespace {

constexpr TextReplacement specRenames[] = {{"parent_name", "spec_key"}, {"spec_name", "spec_value"}};

// Whether text holds "_name", case ignored, wherever it stands: every occurrence of either name
// does, so a text without it keeps its bytes (most texts, and names such as "parent_id").
bool holdsUnderscoreName(std::string_view text) {
    for (std::size_t at = text.find('_'); at != std::string_view::npos && text.size() - at >= 5;
         at = text.find('_', at + 1)) {
        const auto folded = [&](std::size_t i) { return lowerAscii(text[at + i]); };
        if (folded(1) == 'n' && folded(2) == 'a' && folded(3) == 'm' && folded(4) == 'e') return true;
    }
    return false;
}

// One text of a spec list renamed.
std::string_view renameSpecTexts(std::string_view text, std::string& scratch) {
    if (!holdsUnderscoreName(text)) return text;
    // The member names themselves, in every spec object: their renamed forms as they come out.
    for (const TextReplacement& rename : specRenames) {
        if (text == rename.search) return rename.replacement;
    }
    scratch = replaceMany(text, specRenames);
    return scratch;
}

// Writes one SkuRecord from one source SKU; false when its spec lists do not pair up (the row then
// fails, and what was written of it is dropped).
bool writeSku(const SkuLayout& layout, ReaderWorkspace& w, JsonValue skuElement, JsonTextWriter& out) {
    const JsonDoc& source = w.source;
    out.startObject();
    if (!layout.skuId.empty()) {
        out.key("skuId");
        out.integer(source.int64At(layout.skuId, skuElement));
    }
    out.member("thumbUrl", source.textViewAt(layout.thumbUrl, w.valueText, skuElement));
    out.key("quantity");
    out.integer(layout.randomizedQuantity ? randomizedQuantity(source, "quantity", skuElement)
                                          : source.int64At("quantity", skuElement));
    for (const auto& [member, price] :
         {std::pair{"normalPrice", layout.normalPrice}, {"groupPrice", layout.groupPrice}}) {
        out.member(member, price.rule == PriceRule::FromFen ? priceFromFen(source, price.path, skuElement)
                                                            : source.textViewAt(price.path, w.valueText, skuElement));
    }
    switch (layout.specs) {
        case SpecsRule::PairsEqualCounts:
        case SpecsRule::PairsEnoughValues:
            if (!writeSpecPairsFromLists(w, skuElement, layout.specs == SpecsRule::PairsEqualCounts, out)) {
                return false;
            }
            break;
        case SpecsRule::Copied:
            out.key("specs");
            out.copyOf(source, source.valueAt(layout.specsPath, skuElement));
            break;
        case SpecsRule::Renamed: {
            // Every occurrence is renamed, also inside values, as the layout's producers expect;
            // a text that does not parse then gives null.
            const JsonValue specs = source.valueAt(layout.specsPath, skuElement);
            out.key("specs");
            const JsonValueType type = source.typeAt("", specs);
            if (type == JsonValueType::Array || type == JsonValueType::Object) {
                // The names never meet an escape, a quote or another string in the compact text, so
                // renaming each string and writing the value is what renaming its text and reading
                // that again gives, without the text and the second document.
                out.copyChanged(source, specs, renameSpecTexts);
                break;
            }
            w.specs.parse(replaceMany(source.textAt(layout.specsPath, skuElement), specRenames), JSON_ANSI_TEXT);
            out.copyOf(w.specs, JsonValue::root());
            break;
        }
    }
    if (layout.priceDisplay) {
        out.key("priceDisplay");
        out.copyOf(source, source.valueAt("price_display", skuElement));
    }
    out.endObject();
    return true;
}

}  // namespace

std::string writeSkuList(const SkuLayout& layout, std::string_view listPath, ReaderWorkspace& w, JsonTextWriter& out) {
    const SourceList list(w.source, w.source.valueAt(listPath));
    if (list.size() == 0) return converterTexts().noSkus;
    out.key("skus");
    out.startArray();
    for (std::uint32_t k = 0; k < list.size(); ++k) {
        if (!writeSku(layout, w, list.at(k), out)) return converterTexts().skuNamesMismatch;
    }
    out.endArray();
    return {};
}

}  // namespace goods::converter
