// The linkclient program: a command runs headless (linkclient/cli), no command signs in and opens
// the window (linkclient/ui), and where no window can open the usage says what runs without one.
// Built twice: `linkclient` without the window starts `linkclient-window` beside it for the
// window, so that a headless command loads no window library; `linkclient-window` has it built in.

#include "common/exit_status.h"
#include "common/program_start.h"
#include "common/progress_bar.h"
#include "common/window_system.h"
#include "linkclient/cli/commands.h"
#include "linkclient/cli/terminal.h"

#ifndef GOODS_WITH_WINDOWS
#define GOODS_WITH_WINDOWS 0
#endif
#ifndef GOODS_WINDOW_PROGRAM  // the window's own program beside this one; "" when there is none
#define GOODS_WINDOW_PROGRAM ""
#endif
#if GOODS_WITH_WINDOWS
#include "common/encoding.h"
#include "common/ui/desktop.h"
#include "common/ui/quit_when_shown.h"
#include "common/ui/translations.h"
#include "linkclient/ui/client_window.h"
#include "linkclient/ui/sign_in_dialog.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#endif

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> environmentValue(const char* name) { return goods::environmentVariable(name); }

#if GOODS_WITH_WINDOWS
int runWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    goods::ui::loadQtTranslations();  // without the file Qt's dialogs stay English
    // The installed desktop entry and icon (the package's); nothing changes where there are none.
    QGuiApplication::setDesktopFileName(QStringLiteral("goods-linkclient"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("goods-linkclient")));
    // The window goes on with what could be read (the defaults when the file was refused): the
    // problems go to stderr, one line each, for whoever started it from a terminal.
    goods::linkclient::SettingsProblems problems;
    goods::linkclient::ClientSettings settings = goods::linkclient::loadClientSettings(&environmentValue, problems);
    for (const std::string& problem : problems.lines)
        std::cerr << "linkclient: " << goods::localToUtf8(problem) << "\n";

    // The same account variables as the commands; otherwise the sign-in asks.
    std::string accountName;
    std::string password;
    const std::optional<std::string> nameFromEnvironment = environmentValue("LINKCLIENT_USER");
    const std::optional<std::string> passwordFromEnvironment = environmentValue("LINKCLIENT_PASSWORD");
    if (nameFromEnvironment && passwordFromEnvironment && !settings.host.empty()) {
        accountName = goods::utf8ToLocal(*nameFromEnvironment);
        password = goods::utf8ToLocal(*passwordFromEnvironment);
    } else {
        goods::linkclient::SignInDialog signIn(settings, &environmentValue, goods::ui::systemDesktop());
        goods::ui::quitWhenShownIfAsked(signIn);
        if (signIn.exec() != QDialog::Accepted) return goods::exitCode(goods::ExitStatus::done);
        settings = signIn.settings();
        accountName = signIn.accountName();
        password = signIn.password();
    }

    goods::linkclient::ClientWindow window({
        .client = goods::linkclient::ServiceClient({settings.host, settings.port}, accountName, password),
        .settings = settings,
        .environment = &environmentValue,
    });
    password.clear();
    goods::ui::quitWhenShownIfAsked(window);
    window.show();
    return QApplication::exec();
}
#endif

}  // namespace

int main(int argc, char** argv) {
    goods::prepareStandardStreams();
    const std::vector<std::string> arguments = goods::programArguments(argc, argv);
    goods::linkclient::CommandContext context{
        .input = std::cin,
        .output = std::cout,
        .errors = std::cerr,
        .environment = &environmentValue,
        .askTerminal = &goods::linkclient::terminal::ask,
        .progressBar = goods::standardErrorIsTerminal(),
    };
    const goods::linkclient::CommandLineOutcome outcome = goods::linkclient::runLinkclientCommandLine(arguments, context);
    if (!outcome.openWindow) return outcome.exitStatus;
    const bool hasWindow = GOODS_WITH_WINDOWS || *GOODS_WINDOW_PROGRAM != '\0';
    if (const std::string reason = goods::whyNoWindow("linkclient", hasWindow); !reason.empty()) {
        std::cerr << reason << goods::linkclient::linkclientUsage();
        return goods::exitCode(goods::ExitStatus::badUsage);
    }
#if GOODS_WITH_WINDOWS
    return runWindow(argc, argv);
#else
    return goods::runWindowProgram(GOODS_WINDOW_PROGRAM, argv, std::cerr);
#endif
}
