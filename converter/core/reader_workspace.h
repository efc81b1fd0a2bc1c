#pragma once
// The documents a reader works in. A worker keeps one workspace for all its rows, so each
// document reuses the memory of the row before.

#include "json/json_doc.h"

#include <string>

namespace goods::converter {

struct ReaderWorkspace {
    JsonDoc source;      // the row's data
    JsonDoc record;      // the ProductRecord being built
    JsonDoc mainList;    // topGallery
    JsonDoc detailList;  // detailGallery
    JsonDoc sku;         // one SkuRecord
    JsonDoc element;     // one gallery item, spec pair, or copied source value
    JsonDoc specs;       // one SKU's spec list
    std::string text;    // scratch text (unescaped data)
    std::string output;  // the RecordFile text of the row
};

}  // namespace goods::converter
