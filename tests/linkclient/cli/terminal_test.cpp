// The password question on a real terminal: a pseudo-terminal whose other side this test holds, and
// the linkclient program asking on it as it asks a user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/support/thread_gate.h"

namespace goods::linkclient {
namespace {

// Both sides of a pseudo-terminal; the test keeps the terminal's side open too, so its settings can
// be read whatever the program did to them.
struct Pseudoterminal {
    int controller = -1;
    int terminal = -1;
    Pseudoterminal() {
        termios settings{};
        cfmakeraw(&settings);
        settings.c_lflag |= ECHO | ICANON | ISIG;
        settings.c_iflag |= ICRNL;
        settings.c_oflag |= OPOST | ONLCR;
        settings.c_cc[VINTR] = 0x03;  // Ctrl-C
        settings.c_cc[VQUIT] = 0x1c;  // Ctrl-backslash
        settings.c_cc[VMIN] = 1;
        if (openpty(&controller, &terminal, nullptr, &settings, nullptr) != 0) controller = terminal = -1;
    }
    ~Pseudoterminal() {
        if (controller >= 0) ::close(controller);
        if (terminal >= 0) ::close(terminal);
    }
    Pseudoterminal(const Pseudoterminal&) = delete;
    Pseudoterminal& operator=(const Pseudoterminal&) = delete;

    bool echoes() const {
        termios settings{};
        return ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }
    // Reads what the program writes until it holds text; false when the program ends first or
    // nothing comes within the patience of a test.
    bool readUntil(const std::string& text, std::string& seen) const {
        const auto deadline = std::chrono::steady_clock::now() + test::kEventPatience;
        while (seen.find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{controller, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[256];
            const ssize_t got = ::read(controller, buffer, sizeof buffer);
            if (got <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
};

// Starts linkclient on the terminal as its controlling terminal, in a session of its own, as a
// shell starts a command; the account name is set, so only the password is asked.
pid_t startOn(const Pseudoterminal& pty, const std::vector<std::string>& environment) {
    std::vector<char*> variables;
    for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    const char* const program = GOODS_LINKCLIENT_PROGRAM;
    char* const arguments[] = {const_cast<char*>("linkclient"), const_cast<char*>("points"), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls a child of a threaded program may make before exec.
        ::setsid();
        ::ioctl(pty.terminal, TIOCSCTTY, 0);
        ::dup2(pty.terminal, 0);
        ::dup2(pty.terminal, 1);
        ::dup2(pty.terminal, 2);
        ::close(pty.controller);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(signalNumber, SIG_DFL);
        // Ctrl-backslash ends it with a core dump: none is written.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execve(program, arguments, variables.data());
        ::_exit(127);
    }
    return child;
}

// The child's status once it has ended; none when it is still running at the patience's end (it is
// killed then).
std::optional<int> endOf(pid_t child) {
    int status = 0;
    if (test::becomesTrue([&] { return ::waitpid(child, &status, WNOHANG) == child; })) return status;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

TEST(PasswordQuestion, TheTerminalEchoesAgainHoweverTheProgramEnds) {
    const test::TemporaryFolder home;
    const std::vector<std::string> environment = {
        "HOME=" + home.path().string(), "LINKCLIENT_USER=someone", "LINKCLIENT_HOST=127.0.0.1",
        // Nothing listens on port 1: a typed password gets its answer at once.
        "LINKCLIENT_PORT=1", "no_proxy=*"};
    const struct {
        const char* what;
        std::string typed;  // "" when a signal is sent instead
        int signalNumber;   // 0: the program ends by itself
    } cases[] = {
        {"Ctrl-C typed", "\x03", SIGINT},     {"Ctrl-\\ typed", "\x1c", SIGQUIT},  {"killed", "", SIGTERM},
        {"the terminal hung up", "", SIGHUP}, {"a password typed", "secret\n", 0},
    };
    for (const auto& c : cases) {
        Pseudoterminal pty;
        ASSERT_GE(pty.controller, 0) << "no pseudo-terminal";
        ASSERT_TRUE(pty.echoes());
        const pid_t child = startOn(pty, environment);
        ASSERT_GT(child, 0) << c.what;

        std::string seen;
        const bool asked = pty.readUntil("Password: ", seen);
        EXPECT_TRUE(asked) << c.what << ": " << seen;
        // The question stands with echo off.
        EXPECT_FALSE(pty.echoes()) << c.what;
        if (!c.typed.empty()) {
            EXPECT_EQ(::write(pty.controller, c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
        } else {
            ::kill(child, c.signalNumber);
        }
        const std::optional<int> status = endOf(child);
        ASSERT_TRUE(status) << c.what << ": the program did not end";
        if (c.signalNumber != 0) {
            // Ended by the signal, as it would have been without the question.
            EXPECT_TRUE(WIFSIGNALED(*status)) << c.what << ": " << *status;
            if (WIFSIGNALED(*status)) {
                EXPECT_EQ(WTERMSIG(*status), c.signalNumber) << c.what;
            }
        } else {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << c.what << ": " << *status;
        }
        EXPECT_TRUE(pty.echoes()) << c.what << ": echo was left off";
    }
}

}  // namespace
}  // namespace goods::linkclient
