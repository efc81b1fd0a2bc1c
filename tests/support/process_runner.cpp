/*
 * Starts a child process with its output streams redirected into two pipes, collects what it
 * writes, and ends it when its time limit passes. The same steps are built on CreateProcessW or on
 * posix_spawn, and runProcess forwards to whichever was compiled in. Each builds the arguments and
 * environment, creates the pipes, spawns, closes its own copies of the write ends, reads the
 * streams and then takes the exit code. A result starts as failed and gets a status only at the
 * end, so an early return already reports failure.
 */
#include "tests/support/process_runner.h"

#include <algorithm>
#include <map>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

namespace goods::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#ifdef _WIN32

std::wstring wideFromUtf8(const std::string& utf8) {
    if (utf8.empty()) return {};
    // Without an output buffer the call only returns the number of wide characters needed. The
    // byte length is passed explicitly, so no terminator is counted and the string gets its exact
    // size.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back: quoted when it holds a
// space, a tab or a quote, or is empty; backslashes doubled only before a quote.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    // An argument without blanks or quotes goes in unchanged, even with backslashes in it:
    // back\slash needs no quoting.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            // Backslashes are only counted here, because how many to write depends on the
            // character that follows them.
            continue;
        }
        if (c == L'"') {
            // Doubles the pending backslashes and adds one to escape the quote itself: for \" the
            // count is 1, so three backslashes come before the quote.
            commandLine.append(backslashes * 2 + 1, L'\\');
        } else {
            commandLine.append(backslashes, L'\\');
        }
        backslashes = 0;
        commandLine += c;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled too; a single one
    // would escape that quote and run this argument into the next.
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

// The caller's environment with the changes, as the block CreateProcessW takes. Windows compares
// variable names without regard to letter case.
std::wstring environmentBlock(const ProcessOptions& options) {
    // Keyed by the upper-case name, while the value keeps the whole NAME=value entry in its
    // original spelling. A change to "Path" therefore replaces an inherited "PATH" instead of
    // adding a second one.
    std::map<std::wstring, std::wstring> variables;
    const auto key = [](std::wstring name) {
        std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return towupper(c); });
        return name;
    };
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a run of zero-terminated strings closed by an empty one, so each step skips
        // one entry and its terminator.
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring text = entry;
            const std::size_t equals = text.find(L'=', 1);  // names of drive folders start with '='
            if (equals == std::wstring::npos) continue;
            variables[key(text.substr(0, equals))] = text;
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : options.environment) {
        const std::wstring wideName = wideFromUtf8(name);
        if (value) {
            variables[key(wideName)] = wideName + L"=" + wideFromUtf8(*value);
        } else {
            variables.erase(key(wideName));
        }
    }
    std::wstring block;
    for (const auto& [name, entry] : variables) {
        block += entry;
        block += L'\0';
    }
    // The extra zero after the last entry's own terminator marks the end of the whole block.
    block += L'\0';
    return block;
}

// Returns when the pipe reports its end, which happens only once every write handle to it is
// closed, the caller's own included.
std::string readAll(HANDLE pipe) {
    std::string bytes;
    char buffer[65536];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) bytes.append(buffer, count);
    return bytes;
}

ProcessResult runPlatformProcess(const fs::path& program, const std::vector<std::string>& arguments,
                                 const ProcessOptions& options) {
    ProcessResult result;
    std::wstring commandLine;
    // The program is the first word of the command line. CreateProcessW gets no separate
    // application name below and finds the program from this word, so it needs the same quoting as
    // the arguments.
    appendQuoted(commandLine, program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L' ';
        appendQuoted(commandLine, wideFromUtf8(argument));
    }
    std::wstring environment = environmentBlock(options);

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inheritable, 0)) return result;
    if (!CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return result;
    }
    // The pipes were created inheritable for the child's sake. The read ends stay with the parent,
    // so the flag is taken off them before the child starts.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const std::wstring folder = options.workingFolder.wstring();
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    // The child has its own copies by now. If the parent kept these write ends open, readAll would
    // never see the end of the output and the joins below would hang.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        return result;
    }
    // Both pipes drain at once, so that a child filling one never waits on the other.
    std::thread errReader([&] { result.err = readAll(errRead); });
    std::thread outReader([&] { result.out = readAll(outRead); });
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(options.limit).count();
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit)) != WAIT_OBJECT_0) {
        result.timedOut = true;
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only requests the end, so this waits until the process is really gone.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    // The readers write into result, so both must be finished before it is returned.
    outReader.join();
    errReader.join();
    DWORD exitCode = 0;
    if (!result.timedOut && GetExitCodeProcess(process.hProcess, &exitCode)) result.exitStatus = static_cast<int>(exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}

#else

// Starts from the caller's environment, split at the first '=', then applies the changes in their
// order, so the last change to a name wins. Names keep their letter case here.
std::vector<std::string> environmentEntries(const ProcessOptions& options) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text;
    }
    for (const auto& [name, value] : options.environment) {
        if (value) {
            variables[name] = name + "=" + *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> entries;
    for (const auto& [name, entry] : variables) entries.push_back(entry);
    return entries;
}

// Reads both pipes until the child closes them or the time is up.
bool drain(int outPipe, int errPipe, ProcessResult& result, Clock::time_point deadline) {
    pollfd pipes[2] = {{outPipe, POLLIN, 0}, {errPipe, POLLIN, 0}};
    std::string* targets[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // Recomputed on each round, so a child that keeps writing cannot push the deadline back.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // One poll waits a second at most, which also keeps the value within int; the loop then
        // checks the deadline again.
        const int ready = poll(pipes, 2, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) return false;
        for (int i = 0; i < 2; ++i) {
            if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
            // A hang-up also sets revents, without any data waiting; the read then returns 0 and
            // marks the end of that stream.
            const ssize_t count = read(pipes[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                // poll ignores entries with a negative descriptor, so a finished pipe no longer
                // wakes the loop while the other is still open.
                pipes[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

ProcessResult runPlatformProcess(const fs::path& program, const std::vector<std::string>& arguments,
                                 const ProcessOptions& options) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe descriptors out of the child. The copies that dup2
    // makes on 1 and 2 do not carry the flag and stay open there.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());

    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of argumentTexts, so that vector must be complete before this
    // loop and stay unchanged until the spawn. The same holds for entries and envp.
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = environmentEntries(options);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = -1;
    // posix_spawn returns its error number instead of setting errno, and takes the path as it is,
    // without searching PATH.
    const int spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write ends closed, drain sees the end of a stream as soon as the child's
    // side is closed.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawnError == 0) {
        if (!drain(outPipe[0], errPipe[0], result, Clock::now() + options.limit)) {
            result.timedOut = true;
            kill(child, SIGKILL);
        }
        int status = 0;
        // Also runs after a kill, so that the ended child is reaped; a wait interrupted by a
        // signal is repeated.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal has no exit code, so the status keeps its initial -1.
        if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    }
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
}

#endif

}  // namespace

ProcessResult runProcess(const fs::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    return runPlatformProcess(program, arguments, options);
}

fs::path currentExecutable() {
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // The call returns the number of characters written; cutting to it removes the unused zeros
    // from the path.
    buffer.resize(length);
    return fs::path(buffer);
#else
    std::error_code error;
    // The link names the running executable; if it cannot be read, the path comes back empty
    // instead of an exception.
    return fs::read_symlink("/proc/self/exe", error);
#endif
}

}  // namespace goods::test
