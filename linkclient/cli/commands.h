// The command line of linkclient; the headless commands are a stable contract (scripts call them):
//
//   linkclient                     no command: the window
//   linkclient submit FILE|-       links one per line; prints the batch number, then goods id TAB reply per row
//                                  --batch B: continues batch B, sending only goods ids its records lack
//   linkclient points
//   linkclient records [--json]
//   linkclient export BATCH --to DIR [--convert]
//                                  --convert: the files of this export become product records in
//                                  DIR/转换成功目录; prints the converter's summary and that folder
//
// Every command takes --host HOST and --port PORT (else LINKCLIENT_HOST / LINKCLIENT_PORT, else the
// settings file; the port defaults to 5488). The account comes from LINKCLIENT_USER and
// LINKCLIENT_PASSWORD, else it is asked on the terminal without echo; never from the command line.
// Every command has --help, the program --version. Output is UTF-8. Exit status (common/exit_status.h):
// 0 done, 1 the service refused or did not answer (an HTTP status of 400 or more, a points reply that
// is no number, records that are no JSON array of objects and submit replies that are no status text
// count as refusals; so do export items with damaged data or past the reply budget), 2 bad usage or
// settings (a LINKCLIENT_PORT or "port =" line that is no port, a settings path that is no readable
// regular file of at most 1 MB). Control characters in the service's texts are printed escaped, and a
// reply that is not the text expected only up to its first kShownReplyBytes, with its length.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkclient/core/client_settings.h"
#include "linkclient/core/parse_run.h"
#include "linkclient/service/service_client.h"
#include "linkclient/service/service_replies.h"

namespace goods::linkclient {

struct CommandContext {
    std::istream& input;
    std::ostream& output;
    std::ostream& errors;
    EnvironmentLookup environment;
    // Asks the user on the terminal (without echo when secret); none without a terminal. UTF-8.
    std::function<std::optional<std::string>(std::string_view prompt, bool secret)> askTerminal;
    bool progressBar = false;  // errors is a terminal: draw progress there
    std::chrono::milliseconds rowPause = kRowPause;
    // What one reply may take, and an export's reply with all its items once decompressed.
    std::size_t replyBudgetBytes = kServiceReplyBudgetBytes;
    // How long each request may take in all.
    ServiceDeadlines deadlines{};
};

// What a command line came to: a command that has run (or help, version, a usage error) with its
// exit status, or the window to open.
struct CommandLineOutcome {
    bool openWindow = false;
    int exitStatus = 0;  // when no window is to open
};

// Parses the command line (without the program name) and runs the command it names.
CommandLineOutcome runLinkclientCommandLine(const std::vector<std::string>& arguments, CommandContext& context);

// The program's help: every command.
std::string linkclientUsage();

}  // namespace goods::linkclient
