/*
 * Asks one question on the controlling terminal and reads the answer byte by byte up to the
 * newline. ask() opens the terminal first and, for a secret, then builds a second object that
 * borrows the descriptor to switch echo off. That object is destroyed first, so the old mode is
 * back before the descriptor closes.
 */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

// Turns echo off for its lifetime, and back on even when the read fails.
class EchoOff {
public:
    explicit EchoOff(int descriptor) noexcept : descriptor_(descriptor) {
        if (::tcgetattr(descriptor_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // TCSAFLUSH drops input typed before echo went off; the destructor restores only when this
        // call succeeded.
        active_ = ::tcsetattr(descriptor_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() noexcept {
        if (active_) ::tcsetattr(descriptor_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int descriptor_;
    termios saved_{};
    bool active_ = false;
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
    writeAll(terminal.get(), prompt);
    std::optional<EchoOff> echoOff;
    if (secret) echoOff.emplace(terminal.get());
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
    // End of input before the newline discards the part already read; a bare Enter gives an empty
    // string instead.
    if (!ended) return std::nullopt;
    return line;
}


}  // namespace goods::linkclient::terminal
