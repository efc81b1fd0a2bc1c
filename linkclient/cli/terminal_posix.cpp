#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "linkclient/cli/terminal.h"

namespace goods::linkclient::terminal {
namespace {

// The controlling terminal, closed when done.
class TerminalHandle {
public:
    // O_NOCTTY keeps this open from giving the process a controlling terminal it did not have.
    TerminalHandle() noexcept : descriptor_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~TerminalHandle() noexcept {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    TerminalHandle(const TerminalHandle&) = delete;
    TerminalHandle& operator=(const TerminalHandle&) = delete;

    int get() const noexcept { return descriptor_; }

private:
    int descriptor_;
};

// What a signal that ends the program while echo is off puts back. Set before the handlers are
// installed and only read by them; one question is asked at a time.
int echoDescriptor = -1;
termios echoSettings{};

// The signals that end a program at a prompt: Ctrl-C, Ctrl-\, kill and a closed terminal.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Puts the terminal back, then lets the signal do what it would have done. The handler was reset
// to the default action on entry and does not block its own signal, so the raise ends the
// program here. Only async-signal-safe calls.
extern "C" void restoreEchoAndEnd(int signalNumber) {
    ::tcsetattr(echoDescriptor, TCSANOW, &echoSettings);
    ::raise(signalNumber);
}

// Turns echo off for its lifetime, and back on when it ends: after the read, when the read fails,
// and when one of the ending signals stops the program during it.
class EchoOff {
public:
    explicit EchoOff(int descriptor) noexcept : descriptor_(descriptor) {
        if (::tcgetattr(descriptor_, &saved_) != 0) return;
        echoDescriptor = descriptor_;
        echoSettings = saved_;
        struct sigaction restore {};
        restore.sa_handler = restoreEchoAndEnd;
        sigemptyset(&restore.sa_mask);
        restore.sa_flags = SA_RESETHAND | SA_NODEFER;
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            // A signal the program was told to ignore (nohup) stays ignored.
            handlerSet_[i] = ::sigaction(kEndingSignals[i], nullptr, &before_[i]) == 0 &&
                             before_[i].sa_handler != SIG_IGN && ::sigaction(kEndingSignals[i], &restore, nullptr) == 0;
        }
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        active_ = ::tcsetattr(descriptor_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() noexcept {
        if (active_) ::tcsetattr(descriptor_, TCSAFLUSH, &saved_);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            if (handlerSet_[i]) ::sigaction(kEndingSignals[i], &before_[i], nullptr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int descriptor_;
    termios saved_{};
    bool active_ = false;
    struct sigaction before_[std::size(kEndingSignals)]{};
    bool handlerSet_[std::size(kEndingSignals)]{};
};

// A write may take only part of the text, so the rest goes out in further rounds.
void writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::optional<std::string> ask(std::string_view prompt, bool secret) {
    TerminalHandle terminal;
    if (terminal.get() < 0) return std::nullopt;
    // Echo goes off before the prompt shows: what is typed once the prompt is there stays unseen.
    std::optional<EchoOff> echoOff;
    if (secret) echoOff.emplace(terminal.get());
    writeAll(terminal.get(), prompt);
    std::string line;
    bool ended = false;
    char c = 0;
    while (::read(terminal.get(), &c, 1) == 1) {
        if (c == '\n') {
            ended = true;
            break;
        }
        if (c != '\r') line += c;
    }
    // The user's Enter was not echoed: end the prompt's line.
    if (secret) writeAll(terminal.get(), "\n");
    if (!ended) return std::nullopt;
    return line;
}


}  // namespace goods::linkclient::terminal
