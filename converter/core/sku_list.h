#pragma once
// The SKU list loop the list-reading layouts share: one SkuRecord per element of a source list,
// members made by a per-layout table.

#include "converter/core/reader_workspace.h"
#include "json/json_text_writer.h"

#include <string>
#include <string_view>

namespace goods::converter {

enum class PriceRule {
    FromFen,  // an integer in fen, written as yuan text ("%.13g"): 3990 -> "39.9"
    AsText,   // the source's text as it is
};

enum class SpecsRule {
    PairsEqualCounts,   // "spec_keys"/"spec_values" split at ";"; the counts must agree
    PairsEnoughValues,  // the same; more values than keys are left over, fewer fail
    Copied,             // the source's spec list copied unchanged
    Renamed,            // the source's spec list with "parent_name"/"spec_name" renamed
};

struct PriceSource {
    std::string_view path;
    PriceRule rule;
};

// Which source member fills each SkuRecord member, in the order they are set.
struct SkuLayout {
    std::string_view skuId;  // "" when the layout sets no "skuId"
    std::string_view thumbUrl;
    bool randomizedQuantity;  // a stock of 0 becomes a random 0..999
    PriceSource normalPrice;
    PriceSource groupPrice;
    SpecsRule specs;
    std::string_view specsPath;  // for Copied and Renamed
    bool priceDisplay;           // copy "price_display" (null when missing)
};

// The SKU of a Pinduoduo detail interface reply, which the Kuaishou item layout shares.
inline constexpr SkuLayout pinduoduo2Sku{.skuId = "sku_id",
                                         .thumbUrl = "thumb_url",
                                         .randomizedQuantity = false,
                                         .normalPrice = {"normal_price", PriceRule::FromFen},
                                         .groupPrice = {"group_price", PriceRule::FromFen},
                                         .specs = SpecsRule::Copied,
                                         .specsPath = "specs",
                                         .priceDisplay = true};

// Writes the record's member "skus" from the source list at listPath. Returns "" when done, or the
// status that stops the reader: no SKUs, or (for the pair rules) spec lists that do not pair up.
std::string writeSkuList(const SkuLayout& layout, std::string_view listPath, ReaderWorkspace& workspace,
                         JsonTextWriter& out);

}  // namespace goods::converter
