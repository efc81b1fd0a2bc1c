// The command line of the service-sim program, kept apart from its main so that tests can parse it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/service-sim/service_simulator.h"

namespace goods::sim {

struct SimulatorOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string portFile{};
    std::int64_t points = 100;
    Behaviour behaviour{};
};

// Parses the arguments (without the program name) into options. None when the simulator is to
// run; otherwise the exit status of what parsing already did: 0 after --help, 2 after a usage error
// told on err.
std::optional<int> parseSimulatorOptions(const std::vector<std::string>& arguments, SimulatorOptions& options,
                                         std::ostream& out, std::ostream& err);

}  // namespace goods::sim
