#include <windows.h>

#include <io.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "linkclient/cli/terminal.h"

namespace goods::linkclient::terminal {
namespace {

// A console handle opened by name, so questions reach the user even when stdin is redirected.
class ConsoleHandle {
public:
    explicit ConsoleHandle(const wchar_t* name) noexcept
        : handle_(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {}
    ~ConsoleHandle() noexcept {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    ConsoleHandle(const ConsoleHandle&) = delete;
    ConsoleHandle& operator=(const ConsoleHandle&) = delete;

    HANDLE get() const noexcept { return handle_; }
    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// An empty text returns early because the conversion call fails on length 0. The first call, given
// no buffer, returns the needed length in UTF-16 units; the size is passed explicitly, so no
// closing null is counted. narrow() works the same way in the other direction.
std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), length);
    return result;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
    return result;
}

// The console input and its mode to put back when Ctrl-C, Ctrl-Break or a closed console ends the
// program during a question without echo. Set before the handler is added; one question at a time.
HANDLE echoInput = INVALID_HANDLE_VALUE;
DWORD echoMode = 0;

// Runs on a thread of its own; FALSE hands the event on to the default handler, which ends the program.
BOOL WINAPI restoreEchoOnEnd(DWORD) {
    SetConsoleMode(echoInput, echoMode);
    return FALSE;
}

// Echo off for its lifetime, and back on when it ends or when the console ends the program.
class EchoOff {
public:
    EchoOff(HANDLE input, DWORD savedMode) noexcept : input_(input), savedMode_(savedMode) {
        echoInput = input_;
        echoMode = savedMode_;
        handlerAdded_ = SetConsoleCtrlHandler(restoreEchoOnEnd, TRUE) != 0;
        SetConsoleMode(input_, savedMode_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    ~EchoOff() noexcept {
        SetConsoleMode(input_, savedMode_);
        if (handlerAdded_) SetConsoleCtrlHandler(restoreEchoOnEnd, FALSE);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    HANDLE input_;
    DWORD savedMode_;
    bool handlerAdded_ = false;
};

}  // namespace

std::optional<std::string> ask(std::string_view prompt, bool secret) {
    ConsoleHandle input(L"CONIN$");
    ConsoleHandle output(L"CONOUT$");
    if (!input.valid() || !output.valid()) return std::nullopt;
    DWORD savedMode = 0;
    const bool haveMode = GetConsoleMode(input.get(), &savedMode) != 0;
    // Echo goes off before the prompt shows: what is typed once the prompt is there stays unseen.
    std::optional<EchoOff> echoOff;
    if (secret && haveMode) echoOff.emplace(input.get(), savedMode);
    const std::wstring widePrompt = wide(prompt);
    DWORD written = 0;
    WriteConsoleW(output.get(), widePrompt.data(), static_cast<DWORD>(widePrompt.size()), &written, nullptr);
    std::wstring line;
    bool ended = false;
    wchar_t c = 0;
    DWORD read = 0;
    while (ReadConsoleW(input.get(), &c, 1, &read, nullptr) && read == 1) {
        if (c == L'\n') {
            ended = true;
            break;
        }
        if (c != L'\r') line += c;
    }
    if (echoOff) {
        echoOff.reset();
        WriteConsoleW(output.get(), L"\r\n", 2, &written, nullptr);
    }
    if (!ended) return std::nullopt;
    return narrow(line);
}


}  // namespace goods::linkclient::terminal
