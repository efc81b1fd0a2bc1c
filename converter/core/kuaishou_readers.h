#pragma once
// Readers of the Kuaishou layouts and of the export with Chinese member names.

#include "converter/core/layout_table.h"
#include "converter/core/reader_workspace.h"

#include <string>

namespace goods::converter {

// ks格式4 and ks格式5: a Kuaishou item record. Gives the record's text, or the status that stops
// the row; the data text is consumed.
RecordText readKuaishouItem(std::string& data, ReaderWorkspace& workspace);

// 天梯转8: the export whose members have Chinese names. As above.
RecordText readChineseKeyExport(std::string& data, ReaderWorkspace& workspace);

// ks格式3: a Kuaishou shop detail page ("productDetail"). As above; a source that does not parse
// gives a record without a name, which is not saved.
RecordText readKuaishouDetail(std::string& data, ReaderWorkspace& workspace);

}  // namespace goods::converter
