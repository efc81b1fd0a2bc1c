#include "common/window_system.h"

#include "common/exit_status.h"
#include "common/program_start.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace goods {
namespace {

bool windowSystemReachable() {
#if defined(__unix__) && !defined(__APPLE__)
    // One non-empty variable is enough; no connection is tried. QT_QPA_PLATFORM counts because it
    // can select a Qt platform that needs no display.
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

int runWindowProgram(std::string_view windowProgram, char** argv, std::ostream& err) {
    const std::filesystem::path folder = runningProgramFolder();
    if (windowProgram.empty() || folder.empty()) {
        err << "cannot find the window program beside this one\n";
        return exitCode(ExitStatus::badUsage);
    }
#if defined(_WIN32)
    const std::filesystem::path program = folder / (std::string(windowProgram) + ".exe");
    const std::string programText = program.string();
    argv[0] = const_cast<char*>(programText.c_str());
    const intptr_t status = _spawnv(_P_WAIT, programText.c_str(), argv);
    if (status != -1) return static_cast<int>(status);
#else
    const std::filesystem::path program = folder / std::string(windowProgram);
    const std::string programText = program.string();
    // argv[0] now points into programText, which therefore has to stay alive and unchanged until
    // the call below.
    argv[0] = const_cast<char*>(programText.c_str());
    ::execv(programText.c_str(), argv);  // returns only when it failed
#endif
    err << "cannot start the window program " << programText << ": " << std::strerror(errno) << "\n";
    return exitCode(ExitStatus::badUsage);
}

std::string whyNoWindow(std::string_view program, bool buildHasWindows) {
    const std::string name(program);
    // Tested first, so a build without windows gives this reason whatever the display variables
    // say.
    if (!buildHasWindows) return name + ": this build has no window; the commands below run without one\n";
    if (!windowSystemReachable())
        return name + ": no display to open the window on; the commands below run without one\n";
    return {};
}

}  // namespace goods
