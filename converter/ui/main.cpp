// The converter program: with a command it runs headless, without one it opens the window.
//   converter [--home DIR]          the window; examples and results in DIR (else CONVERTER_HOME, else beside the
//   program) converter convert ... | examples ...   see converter/cli/converter_commands.h

#include "converter/cli/converter_commands.h"
#include "converter/core/program_folder.h"
#include "converter/ui/converter_window.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string windowUsage() {
    const std::string heading = "usage:\n";
    const std::string windowLine = "  converter [--home DIR]     opens the window\n";
    std::string usage = goods::converter::converterUsage();
    if (usage.rfind(heading, 0) == 0) return usage.insert(heading.size(), windowLine);
    return heading + windowLine + usage;
}

// Where no windowing system can be reached, Qt would abort; a headless user gets the usage instead.
bool windowSystemReachable() {
#if defined(__unix__) && !defined(__APPLE__)
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::optional<std::filesystem::path> home;
    if (!arguments.empty()) {
        if (arguments[0] != "--home") return goods::converter::runConverterCommand(arguments, std::cout, std::cerr);
        if (arguments.size() != 2 || arguments[1].empty()) {
            std::cerr << "converter: --home needs a folder and nothing after it\n" << windowUsage();
            return 2;
        }
        home = std::filesystem::path(arguments[1]);
    }
    if (!windowSystemReachable()) {
        std::cerr << "converter: no display to open the window on; the commands below run without one\n"
                  << windowUsage();
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    goods::converter::ConverterWindow window({goods::converter::programFolder(home), nullptr, {}});
    window.show();
    return QApplication::exec();
}
