/*
 * Each function exists twice, and _WIN32 picks the set. The Windows set asks the system for wide
 * text and turns it into UTF-8 through two local converters, while the other set hands on the
 * bytes of argv and getenv unchanged. The functions can be called independently; the one state
 * kept between calls is the console's earlier code page, held for an exit handler.
 */
#include "common/program_start.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string_view>
#endif

namespace goods {

#ifdef _WIN32
namespace {

// Converts in two passes: the first call has no output buffer and only returns the byte count, the
// second fills a string of that size. The length is passed explicitly, so no terminating zero is
// counted or written. A failed conversion gives the same empty string as empty input.
std::string utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring wideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
        // The array and its strings are one allocation, so a single LocalFree after the copying
        // releases everything.
        LocalFree(wide);
        return arguments;
    }
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// From the process's own (wide) environment block: the C runtime's copy of a program with an ANSI
// main may have been made through the ANSI code page.
std::optional<std::string> environmentVariable(const char* name) {
    const std::wstring wideName = wideFromUtf8(name);
    std::wstring value(256, L'\0');
    for (;;) {
        // A length of 0 means either an unset variable or an empty value, and only the last error
        // tells them apart. It is cleared first so that an older error can't be mistaken for this
        // call's.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        // On success the length excludes the terminating zero; when the buffer is too small it
        // includes it. A 256-character value first returns 257, then 256 in the enlarged buffer.
        // Looping also covers a value that grows between calls.
        if (length < value.size()) {
            value.resize(length);
            return utf8FromWide(value);
        }
        value.resize(length);  // the size it needs, its terminating zero included
    }
}

void prepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ||
                         GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    if (!console) return;
    // The console's code page outlives the program: give the previous one back at exit.
    static const UINT previousCodePage = GetConsoleOutputCP();
    if (previousCodePage == CP_UTF8 || SetConsoleOutputCP(CP_UTF8) == 0) return;
    // atexit takes a plain function pointer, so the lambda can't capture; previousCodePage is
    // static for that reason.
    std::atexit([] { SetConsoleOutputCP(previousCodePage); });
}

std::filesystem::path runningProgramFolder() {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result that fills the buffer means the path was cut off, so it is treated as not found.
    if (length == 0 || length >= buffer.size()) return {};
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
}

#else

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void prepareStandardStreams() {}

std::filesystem::path runningProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Where /proc is absent, read_symlink sets error instead of throwing, and the result is empty.
    return error ? std::filesystem::path() : program.parent_path();
}

#endif

}  // namespace goods
