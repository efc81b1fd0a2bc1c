#pragma once
// The one version of both programs, the top CMakeLists.txt's project() version: `--version`, the
// windows' "关于" and the packages all show this one.

#include <string>

namespace goods {

const std::string& programVersion();

}  // namespace goods
