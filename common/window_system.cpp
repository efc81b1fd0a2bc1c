#include "common/window_system.h"

#include <cstdlib>

namespace goods {
namespace {

bool windowSystemReachable() {
#if defined(__unix__) && !defined(__APPLE__)
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

std::string whyNoWindow(std::string_view program, bool buildHasWindows) {
    const std::string name(program);
    if (!buildHasWindows) return name + ": this build has no window; the commands below run without one\n";
    if (!windowSystemReachable())
        return name + ": no display to open the window on; the commands below run without one\n";
    return {};
}

}  // namespace goods
