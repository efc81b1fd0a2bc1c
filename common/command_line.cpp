#include "common/command_line.h"

#include "common/exit_status.h"
#include "common/version.h"

#include <ostream>

namespace goods {
namespace {

// "converter convert": the names from the program down to the given command.
std::string commandPath(const CLI::App& command) {
    std::string path = command.get_name();
    for (const CLI::App* parent = command.get_parent(); parent != nullptr; parent = parent->get_parent()) {
        path = parent->get_name() + " " + path;
    }
    return path;
}

// The innermost command the arguments reached, whose help fits the error best.
const CLI::App& innermostCommand(const CLI::App& app) {
    const CLI::App* command = &app;
    for (;;) {
        const std::vector<const CLI::App*> chosen = command->get_subcommands([](const CLI::App* sub) {
            return sub->parsed();
        });
        if (chosen.empty()) return *command;
        command = chosen.front();
    }
}

std::string programName(const CLI::App& command) {
    const CLI::App* root = &command;
    while (root->get_parent() != nullptr) root = root->get_parent();
    return root->get_name();
}

// Paths are paths on every system: CLI11 would read "/data/x.txt" as an option on Windows.
void refuseWindowsStyleOptions(CLI::App& command) {
    command.allow_windows_style_options(false);
    for (CLI::App* sub : command.get_subcommands({})) refuseWindowsStyleOptions(*sub);
}

}  // namespace

std::optional<int> parseCommandLine(CLI::App& app, const std::vector<std::string>& arguments, std::ostream& out,
                                    std::ostream& err) {
    refuseWindowsStyleOptions(app);
    try {
        // CLI11 takes a vector of arguments last first.
        app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
        return std::nullopt;
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request, out, err);
    } catch (const CLI::CallForAllHelp& request) {
        return app.exit(request, out, err);
    } catch (const CLI::CallForVersion&) {
        out << programName(app) << " " << programVersion() << "\n";
        return exitCode(ExitStatus::done);
    } catch (const CLI::ExtrasError& error) {
        // A word where a command was expected reads better as an unknown command.
        const CLI::App& command = innermostCommand(app);
        const std::vector<std::string> left = app.remaining();
        if (&command == &app && !app.get_subcommands({}).empty() && !left.empty() && !left.front().starts_with("-")) {
            return usageError(app, "unknown command " + left.front(), err);
        }
        return usageError(command, error.what(), err);
    } catch (const CLI::ParseError& error) {
        return usageError(innermostCommand(app), error.what(), err);
    } catch (const std::exception& error) {  // a failing conversion inside CLI11 is still bad usage
        return usageError(app, error.what(), err);
    }
}

int usageError(const CLI::App& command, const std::string& reason, std::ostream& err) {
    err << programName(command) << ": " << reason << " (see " << commandPath(command) << " --help)\n";
    return exitCode(ExitStatus::badUsage);
}

}  // namespace goods
