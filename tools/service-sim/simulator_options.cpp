/*
 * Binds command-line options to the caller's fields and lets parseCommandLine decide whether the
 * program goes on. Mode and delay pass through locals instead and reach options.behaviour only
 * after parsing lets the run continue.
 */
#include "tools/service-sim/simulator_options.h"

#include <map>

#include "common/command_line.h"

namespace goods::sim {

std::optional<int> parseSimulatorOptions(const std::vector<std::string>& arguments, SimulatorOptions& options,
                                         std::ostream& out, std::ostream& err) {
    CLI::App program{"A local stand-in for the parsing service, for demos and manual tries. Runs until interrupted.",
                     "service-sim"};
    program.footer(
        "The one account comes from SERVICE_SIM_USER and SERVICE_SIM_PASSWORD (UTF-8), so no password is built in\n"
        "or passed on a command line.");
    // An option left out keeps the value the caller put in its field, so the defaults quoted in
    // these help texts must be kept in step with SimulatorOptions by hand.
    program.add_option("--host", options.host, "The address to listen on (default 127.0.0.1)")->type_name("HOST");
    program.add_option("--port", options.port, "The port to listen on; 0 (the default) takes a free one")
        ->type_name("PORT")
        ->check(CLI::Range(0, 65535));
    program.add_option("--port-file", options.portFile, "Write the port there once listening")->type_name("FILE");
    program.add_option("--points", options.points, "The account's points (default 100)")->type_name("N");
    // These keys must match the IsMember list below: a name accepted there but absent here would
    // leave the caller's mode unchanged.
    const std::map<std::string, Mode> modes = {
        {"normal", Mode::Normal}, {"refuse", Mode::Refuse}, {"garbage", Mode::Garbage}};
    std::string modeName = "normal";
    program
        .add_option("--mode", modeName,
                    "normal (the default): answer as the service does; refuse: a plain refusal text to every\n"
                    "request; garbage: bytes that are neither UTF-8 nor JSON nor gzip to every request")
        ->type_name("normal|refuse|garbage")
        // A transform, so that "Refuse" arrives as "refuse".
        ->transform(CLI::IsMember({"normal", "refuse", "garbage"}, CLI::ignore_case));
    std::int64_t delayMilliseconds = 0;
    program.add_option("--delay-ms", delayMilliseconds, "Hold every reply back this many milliseconds (a slow service)")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    // The test is for presence, not value, so the 0 after --help also returns here.
    if (const std::optional<int> finished = parseCommandLine(program, arguments, out, err)) return finished;
    const auto mode = modes.find(modeName);
    if (mode != modes.end()) options.behaviour.mode = mode->second;
    // Without --delay-ms this stores 0, replacing the caller's delay; delayedGoodsIds has no
    // option and stays as given.
    options.behaviour.delay = std::chrono::milliseconds(delayMilliseconds);
    return std::nullopt;
}

}  // namespace goods::sim
