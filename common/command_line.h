#pragma once
// Command-line parsing both programs share: CLI11 for the options, its exceptions caught here so
// that none leaves the command layer, and one form for help, version and usage errors.

#include "common/version.h"  // programVersion, which --version prints

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace goods {

// Parses arguments (without the program name) into app. None when a command is to run; otherwise
// the exit status of what parsing already did: 0 after printing the help or the version to out,
// 2 after a usage error, told in one line on err with the command whose --help explains it.
std::optional<int> parseCommandLine(CLI::App& app, const std::vector<std::string>& arguments, std::ostream& out,
                                    std::ostream& err);

// The one-line usage error of a command (after parsing, for rules CLI11 does not check).
int usageError(const CLI::App& command, const std::string& reason, std::ostream& err);

}  // namespace goods
