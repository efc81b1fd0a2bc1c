#pragma once
// The converter's headless commands:
//   converter convert [--format F] [--out DIR] [--jobs N] [--encoding gbk|utf8] [--home DIR] PATH...
//   converter examples [--out DIR]
// Exit status: 0 every input converted, 1 some failed, 2 bad usage or no output folder.

#include <iosfwd>
#include <string>
#include <vector>

namespace goods::converter {

int runConverterCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

std::string converterUsage();

}  // namespace goods::converter
