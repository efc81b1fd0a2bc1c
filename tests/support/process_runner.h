// Runs a program as a child process and captures what it writes, the same way on Linux and on
// Windows (where there is no shell, no "env -u" and no fork).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace goods::test {

struct ProcessOptions {
    // Where the child starts; the caller's folder when empty.
    std::filesystem::path workingFolder;
    // Changes to the caller's environment: a value sets the variable, nothing removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // A child still running after this long is ended and counts as failed.
    std::chrono::seconds limit{120};
};

struct ProcessResult {
    // The child's exit code; -1 when it could not start, was ended by a signal or ran too long.
    int exitStatus = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs the program with the arguments (UTF-8, passed as they are: no shell reads them), standard
// input empty, and waits for it.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

// The running test program's own file, for tests that start a second copy of it.
std::filesystem::path currentExecutable();

}  // namespace goods::test
