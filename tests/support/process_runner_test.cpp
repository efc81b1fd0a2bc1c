/*
 * Tests the process runner by starting this same test program a second time as the child. A filter
 * limits the child to the ProcessRunnerChild test, and an environment variable tells it to act and
 * how to end. It writes a report of its arguments, environment and folder after a mark line, which
 * the parent cuts out of the output and compares with what it passed. In an ordinary run the
 * variable is unset and the child test is skipped.
 */
#include "tests/support/process_runner.h"

#include "common/program_start.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace goods::test {
namespace {

namespace fs = std::filesystem;

// Holds the exit code the child should end with, such as "7", or "sleep" to make it outlast the
// limit.
constexpr const char* kChildMode = "GOODS_PROCESS_RUNNER_CHILD";
constexpr const char* kChildFilter = "--gtest_filter=ProcessRunnerChild.*";
// Separates GoogleTest's own options from the arguments under test, which are reported only from
// here on.
constexpr const char* kArgumentsMark = "--child-arguments";
// GoogleTest's own lines come first; what the child reports follows this line.
constexpr const char* kReportMark = "--- child report ---\n";

// The arguments this copy of the test program was started with, after the mark.
std::vector<std::string> childArguments() {
#ifdef _WIN32
    std::vector<std::string> all = programArguments(0, nullptr);
#else
    std::vector<std::string> all;
    // Linux stores the arguments with a zero byte after each one. Splitting at that byte keeps
    // empty arguments and those with spaces or line breaks whole.
    std::istringstream commandLine(fileBytes("/proc/self/cmdline"));
    for (std::string argument; std::getline(commandLine, argument, '\0');) all.push_back(argument);
#endif
    std::vector<std::string> after;
    bool marked = false;
    for (const std::string& argument : all) {
        // Adding comes before the mark is checked, so the mark itself is left out: from
        // "--child-arguments", "x" only "x" remains.
        if (marked) after.push_back(argument);
        marked = marked || argument == kArgumentsMark;
    }
    return after;
}

// Not a test of its own: the child that the tests below start. It prints its arguments one a line
// on stdout, the environment value and its folder on stderr, and exits as told.
TEST(ProcessRunnerChild, ReportsWhatItWasGiven) {
    const std::optional<std::string> mode = environmentVariable(kChildMode);
    if (!mode) GTEST_SKIP() << "runs only when a ProcessRunner test starts it";
    // Far longer than the one-second limit its parent sets, so the child is ended here and writes
    // no report.
    if (*mode == "sleep") std::this_thread::sleep_for(std::chrono::seconds(60));
    prepareStandardStreams();  // "\n" stays "\n" on Windows too
    std::string out = kReportMark;
    for (const std::string& argument : childArguments()) out += argument + "\n";
    const std::optional<std::string> value = environmentVariable("GOODS_RUNNER_VALUE");
    const std::optional<std::string> removed = environmentVariable("GOODS_RUNNER_REMOVED");
    std::string err = std::string(kReportMark) + "value=" + value.value_or("(unset)") + "\nremoved=" + removed.value_or("(unset)") +
                      "\nfolder=" + fs::current_path().filename().string() + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    // Ends the process at once, so GoogleTest prints nothing after the report. Buffered output
    // would be lost this way, hence the flushes above.
    std::_Exit(std::atoi(mode->c_str()));
}

std::string report(const std::string& output) {
    const std::size_t mark = output.find(kReportMark);
    // Without a mark the whole output is returned in the message, so the failed comparison shows
    // what the child wrote instead.
    return mark == std::string::npos ? "(no report in: " + output + ")" : output.substr(mark + std::strlen(kReportMark));
}

// An empty argument shows up as an empty line and is kept, while the newline at the very end adds
// no further element.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST(ProcessRunner, ArgumentsArriveAsGivenWithoutAShell) {
    // What a shell or the Windows command-line rules would change: spaces, quotes, backslashes
    // (doubled only before a quote), empty arguments, shell characters and non-ASCII text.
    const std::vector<std::string> given = {
        "plain", "two words", "", "say \"hi\"", "back\\slash", "ends with \\", "\\\"", "$HOME", "a;b|c&d>e",
        "*.txt", "pdd格式2", "名 字.txt", "e😀",
    };
    // The filter must come before the mark, since everything after the mark is compared with the
    // given list.
    std::vector<std::string> arguments = {kChildFilter, kArgumentsMark};
    arguments.insert(arguments.end(), given.begin(), given.end());
    ProcessOptions options;
    options.environment = {{kChildMode, "0"}};
    const ProcessResult result = runProcess(currentExecutable(), arguments, options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(lines(report(result.out)), given);
}

TEST(ProcessRunner, EnvironmentFolderExitStatusAndStreamsAreTheChildsOwn) {
    const TemporaryFolder folder;
    const fs::path working = folder.path() / "working-here";
    fs::create_directories(working);
    ProcessOptions options;
    options.workingFolder = working;
    options.environment = {{kChildMode, "7"}, {"GOODS_RUNNER_VALUE", "值 1"}, {"GOODS_RUNNER_REMOVED", std::nullopt}};
#ifdef _WIN32
    // Set in the parent first, so that there is an inherited value for the nullopt change to
    // remove.
    _putenv_s("GOODS_RUNNER_REMOVED", "inherited");
#else
    setenv("GOODS_RUNNER_REMOVED", "inherited", 1);
#endif
    const ProcessResult result = runProcess(currentExecutable(), {kChildFilter, kArgumentsMark, "x"}, options);
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(report(result.out), "x\n");
    // The folder is compared by its last name only, so the temporary folder's own path does not
    // matter.
    EXPECT_EQ(lines(report(result.err)),
              (std::vector<std::string>{"value=值 1", "removed=(unset)", "folder=working-here"}));
}

TEST(ProcessRunner, AChildPastTheLimitIsEnded) {
    ProcessOptions options;
    options.environment = {{kChildMode, "sleep"}};
    options.limit = std::chrono::seconds(1);
    const ProcessResult result = runProcess(currentExecutable(), {kChildFilter}, options);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitStatus, -1);
}

// No child ever runs here, so the result keeps its defaults; failing to start is told apart from
// running too long by timedOut.
TEST(ProcessRunner, AMissingProgramFails) {
    const TemporaryFolder folder;
    const ProcessResult result = runProcess(folder.path() / "no-such-program", {});
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_FALSE(result.timedOut);
}

}  // namespace
}  // namespace goods::test
