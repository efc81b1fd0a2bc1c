#pragma once
// Readers of the five Pinduoduo layouts. Each turns a row's data text into the ProductRecord in
// workspace.record and returns "", or returns the status text that stops the row. The data text
// is consumed: a reader releases it once it is parsed.

#include "converter/core/reader_workspace.h"

#include <string>

namespace goods::converter {

std::string readPinduoduo1(std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo2(std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo6(std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo7(std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo10(std::string& data, ReaderWorkspace& workspace);

}  // namespace goods::converter
