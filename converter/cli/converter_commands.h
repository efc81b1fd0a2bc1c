#pragma once
// The converter's command line:
//   converter [--home DIR]          no command: the window (examples and results in DIR)
//   converter convert [--format F] [--out DIR] [--jobs N] [--encoding gbk|utf8] [--home DIR] PATH...
//   converter examples [--out DIR]
// Every command has --help, the program --version. Exit statuses: see common/exit_status.h.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace goods::converter {

// What a command line came to: either a command that has run (or help, version, a usage error),
// with its exit status, or the window to open.
struct CommandLineOutcome {
    bool openWindow = false;
    std::optional<std::filesystem::path> home;  // the window's --home
    int exitStatus = 0;                         // when no window is to open
};

// Parses the arguments (without the program name) and runs the command they name.
CommandLineOutcome runConverterCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                           std::ostream& err);

// The program's help: the window and every command.
std::string converterUsage();

}  // namespace goods::converter
