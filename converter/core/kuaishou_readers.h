#pragma once
// Readers of the Kuaishou layouts and of the export with Chinese member names.

#include "converter/core/layout_table.h"
#include "converter/core/reader_workspace.h"

#include <string>

namespace goods::converter {

// ks格式4 and ks格式5: a Kuaishou item record. Fills workspace.record and returns "", or returns
// the status that stops the row; the data text is consumed.
std::string readKuaishouItem(std::string& data, ReaderWorkspace& workspace);

// 天梯转8: the export whose members have Chinese names. As above.
std::string readChineseKeyExport(std::string& data, ReaderWorkspace& workspace);

// ks格式3: a Kuaishou shop detail page ("productDetail"). Returns the record as GBK JSON text and
// whether it has a name; it never fails (a source that does not parse gives a record without a
// name).
RecordText readKuaishouDetail(std::string& data, ReaderWorkspace& workspace);

}  // namespace goods::converter
