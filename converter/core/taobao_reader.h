#pragma once
// Reader of the Taobao detail data interface reply (tb格式9).

#include "converter/core/layout_table.h"
#include "converter/core/reader_workspace.h"
#include "json/json_doc.h"
#include "json/json_text_writer.h"

#include <cstddef>
#include <string>

namespace goods::converter {

// How long a SKU's property path may grow while its ids are replaced by names: far beyond any real
// path, and a bound on the work a hostile source can cause.
inline constexpr std::size_t kLongestNamedPathBytes = std::size_t{1} << 20;

// Gives the record's text, or the status that stops the row: a source that does not parse gives a
// record without a name, which is not saved, and a property path that grows past
// kLongestNamedPathBytes fails the row the same way. The data text is consumed.
RecordText readTaobaoDetail(std::string& data, ReaderWorkspace& workspace);

// The "skus" array of a source text, as GBK JSON text; "" when a path grew past its bound.
std::string buildTaobaoSkus(const std::string& sourceText);

// The same from a parsed source, written as the next value. False, with the text incomplete, when
// a SKU's named property path grows past kLongestNamedPathBytes.
bool writeTaobaoSkus(const JsonDoc& source, JsonTextWriter& out);

}  // namespace goods::converter
