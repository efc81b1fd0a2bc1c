#include "common/version.h"

#ifndef GOODS_VERSION
#error "GOODS_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace goods {

const std::string& programVersion() {
    static const std::string version = GOODS_VERSION;
    return version;
}

}  // namespace goods
