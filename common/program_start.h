// What a program's main needs before it runs a command: its arguments, the environment and the
// standard streams, all as UTF-8 on every system.
//
// On Windows the ANSI argv, getenv and text-mode streams go through the user's code page, which
// garbles what it lacks (a "--format pdd格式2" or a Chinese file name on a system whose code page
// is not 936), and text mode turns "\n" into "\r\n". Elsewhere these are the plain C++ ones.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace goods {

// The command-line arguments after the program name, as UTF-8. On Windows they are read from the
// wide command line (argc and argv are used only if that fails).
std::vector<std::string> programArguments(int argc, char** argv);

// The value of an environment variable as UTF-8; nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// Makes standard input, output and error carry bytes as they are: on Windows binary mode (so a
// "\n" written stays "\n") and, where output goes to a console, the console's UTF-8 code page.
// Does nothing elsewhere. Call it once, before anything is written.
void prepareStandardStreams();

// The folder holding the running program's file; empty when it cannot be found.
std::filesystem::path runningProgramFolder();

}  // namespace goods
