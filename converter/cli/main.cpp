/*
 * Hands the arguments after the program name to the command runner with the standard streams.
 */
#include "converter/cli/converter_commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return goods::converter::runConverterCommand(arguments, std::cout, std::cerr);
}
