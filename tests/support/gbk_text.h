// Tests write their texts as readable UTF-8 literals; the programs hold GBK.
#pragma once

#include "common/encoding.h"

#include <string>
#include <string_view>

namespace goods::test {

inline std::string gbk(std::string_view utf8) { return utf8ToLocal(utf8); }

}  // namespace goods::test
