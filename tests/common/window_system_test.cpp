// Starting the window program that sits beside the running program: found by its file name next
// to this test program, given the same arguments; a missing one is reported, not a crash.

#include "common/window_system.h"

#include "common/exit_status.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace goods {
namespace {

// Runs runWindowProgram in a child process (it replaces the program that calls it) and returns
// what the started program printed and its exit status.
std::pair<std::string, int> runInChild(const char* windowProgram, std::vector<std::string> arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {"no pipe", -1};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::ostringstream err;
        const int status = runWindowProgram(windowProgram, argv.data(), err);
        const std::string said = err.str();
        (void)!::write(STDOUT_FILENO, said.data(), said.size());
        ::_exit(status);
    }
    ::close(pipeEnds[1]);
    std::string output;
    std::array<char, 4096> buffer{};
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0;) output.append(buffer.data(), got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(WindowProgram, TheProgramBesideThisOneStartsWithTheSameArguments) {
    // This test program's own file is beside it: started with a filter that lists this test.
    const auto [output, status] =
        runInChild("common_tests", {"anything", "--gtest_list_tests", "--gtest_filter=WindowProgram.*"});
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("TheProgramBesideThisOneStartsWithTheSameArguments"), std::string::npos) << output;
    EXPECT_EQ(output.find("Base64"), std::string::npos) << "the filter argument was passed on";
}

TEST(WindowProgram, AMissingProgramIsReportedWithTheBadUsageStatus) {
    for (const char* missing : {"no-such-window-program", ""}) {
        const auto [output, status] = runInChild(missing, {"converter"});
        EXPECT_EQ(status, exitCode(ExitStatus::badUsage)) << missing;
        EXPECT_NE(output.find("window program"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace goods
