// The linkclient program: a command runs headless (linkclient/cli); without one the program
// has nothing to open in this build, so the usage says what runs.

#include "common/exit_status.h"
#include "common/progress_bar.h"
#include "linkclient/cli/commands.h"
#include "linkclient/cli/terminal.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    goods::CommandContext context{
        .input = std::cin,
        .output = std::cout,
        .errors = std::cerr,
        .environment = [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        },
        .askTerminal = &goods::terminal::ask,
        .progressBar = goods::standardErrorIsTerminal(),
    };
    const goods::CommandLineOutcome outcome = goods::runLinkclientCommandLine(arguments, context);
    if (!outcome.openWindow) return outcome.exitStatus;
    std::cerr << "linkclient: this build has no window; the commands below run without one\n"
              << goods::linkclientUsage();
    return goods::exitCode(goods::ExitStatus::badUsage);
}
