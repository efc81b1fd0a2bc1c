// The converter program: a command runs headless (converter/cli), no command opens the window
// (converter/ui), and where no window can open the usage says what runs without one. Built twice:
// `converter` without the window starts `converter-window` beside it for the window, so that a
// headless command loads no window library; `converter-window` has the window built in.

#include "common/exit_status.h"
#include "common/program_start.h"
#include "common/window_system.h"
#include "converter/cli/converter_commands.h"

#ifndef GOODS_WITH_WINDOWS
#define GOODS_WITH_WINDOWS 0
#endif
#ifndef GOODS_WINDOW_PROGRAM  // the window's own program beside this one; "" when there is none
#define GOODS_WINDOW_PROGRAM ""
#endif
#if GOODS_WITH_WINDOWS
#include "common/ui/quit_when_shown.h"
#include "common/ui/translations.h"
#include "converter/core/program_folder.h"
#include "converter/ui/converter_window.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#endif

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    goods::prepareStandardStreams();
    const std::vector<std::string> arguments = goods::programArguments(argc, argv);
    const goods::converter::CommandLineOutcome outcome =
        goods::converter::runConverterCommandLine(arguments, std::cout, std::cerr);
    if (!outcome.openWindow) return outcome.exitStatus;
    const bool hasWindow = GOODS_WITH_WINDOWS || *GOODS_WINDOW_PROGRAM != '\0';
    if (const std::string reason = goods::whyNoWindow("converter", hasWindow); !reason.empty()) {
        std::cerr << reason << goods::converter::converterUsage();
        return goods::exitCode(goods::ExitStatus::badUsage);
    }
#if GOODS_WITH_WINDOWS
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    goods::ui::loadQtTranslations();  // without the file Qt's dialogs stay English
    // The installed desktop entry and icon (the package's); nothing changes where there are none.
    QGuiApplication::setDesktopFileName(QStringLiteral("goods-converter"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("goods-converter")));
    goods::converter::ConverterWindow window({goods::converter::programFolder(outcome.home), nullptr, {}});
    goods::ui::quitWhenShownIfAsked(window);
    window.show();
    return QApplication::exec();
#else
    return goods::runWindowProgram(GOODS_WINDOW_PROGRAM, argv, std::cerr);
#endif
}
