// linkclient: the client of the parsing service. Until the window exists, only the headless
// commands run (see commands.h).

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/progress_bar.h"
#include "linkclient/cli/commands.h"
#include "linkclient/cli/terminal.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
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
    return goods::runLinkclientCommand(arguments, context);
}
