#pragma once
// Reader of the Taobao detail data interface reply (tb格式9).

#include "converter/core/reader_workspace.h"
#include "json/json_doc.h"

#include <string>

namespace goods::converter {

// Returns the record as GBK JSON text; it never fails (a source that does not parse gives a record
// without a name). The data text is consumed.
std::string readTaobaoDetail(std::string& data, ReaderWorkspace& workspace);

// The "skus" array of a source text, as GBK JSON text.
std::string buildTaobaoSkus(const std::string& sourceText);

// The same from a parsed source, into skus (parsed as [] first).
void buildTaobaoSkus(const JsonDoc& source, JsonDoc& skus, JsonDoc& sku, JsonDoc& specs, JsonDoc& pair);

}  // namespace goods::converter
