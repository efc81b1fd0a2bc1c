#pragma once
// Readers of the five Pinduoduo layouts. Each turns a row's data text into the ProductRecord's
// text, or gives the status text that stops the row. The data text is consumed: a reader releases
// it once it is parsed.

#include "converter/core/layout_table.h"
#include "converter/core/reader_workspace.h"

#include <string>

namespace goods::converter {

RecordText readPinduoduo1(std::string& data, ReaderWorkspace& workspace);
RecordText readPinduoduo2(std::string& data, ReaderWorkspace& workspace);
RecordText readPinduoduo6(std::string& data, ReaderWorkspace& workspace);
RecordText readPinduoduo7(std::string& data, ReaderWorkspace& workspace);
RecordText readPinduoduo10(std::string& data, ReaderWorkspace& workspace);

}  // namespace goods::converter
