// The converter program: a command runs headless (converter/cli), no command opens the window
// (converter/ui), and where no window can open the usage says what runs without one.

#include "common/exit_status.h"
#include "converter/cli/converter_commands.h"

#ifndef GOODS_WITH_WINDOWS
#define GOODS_WITH_WINDOWS 0
#endif
#if GOODS_WITH_WINDOWS
#include "converter/core/program_folder.h"
#include "converter/ui/converter_window.h"

#include <QApplication>
#include <QStyleFactory>
#endif

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Where no windowing system can be reached, Qt would abort; a headless user gets the usage instead.
bool windowSystemReachable() {
#if !GOODS_WITH_WINDOWS
    return false;
#elif defined(__unix__) && !defined(__APPLE__)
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
    const goods::converter::CommandLineOutcome outcome =
        goods::converter::runConverterCommandLine(arguments, std::cout, std::cerr);
    if (!outcome.openWindow) return outcome.exitStatus;
    if (!windowSystemReachable()) {
        std::cerr << (GOODS_WITH_WINDOWS ? "converter: no display to open the window on; the commands below run "
                                           "without one\n"
                                         : "converter: this build has no window; the commands below run without one\n")
                  << goods::converter::converterUsage();
        return goods::exitCode(goods::ExitStatus::badUsage);
    }
#if GOODS_WITH_WINDOWS
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    goods::converter::ConverterWindow window({goods::converter::programFolder(outcome.home), nullptr, {}});
    window.show();
    return QApplication::exec();
#endif
}
