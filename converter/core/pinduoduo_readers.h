#pragma once
// Readers of the five Pinduoduo layouts. Each turns a row's data text into the ProductRecord in
// workspace.record and returns "", or returns the status text that stops the row.

#include "converter/core/reader_workspace.h"

#include <string>

namespace goods::converter {

std::string readPinduoduo1(const std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo2(const std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo6(const std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo7(const std::string& data, ReaderWorkspace& workspace);
std::string readPinduoduo10(const std::string& data, ReaderWorkspace& workspace);

}  // namespace goods::converter
