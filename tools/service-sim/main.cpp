// service-sim: the local stand-in for the parsing service, for demos and manual tries.
//
//   service-sim [--host HOST] [--port PORT] [--port-file FILE] [--points N]
//               [--mode normal|refuse|garbage] [--delay-ms N] [--help]
//
// The one account comes from SERVICE_SIM_USER and SERVICE_SIM_PASSWORD (UTF-8), so no password is
// built in or passed on a command line. PORT 0 (the default) takes a free port; --port-file writes
// the port there once the simulator listens. Runs until interrupted.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "tools/service-sim/service_simulator.h"
#include "tools/service-sim/simulator_options.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onSignal(int) { interrupted = true; }

}  // namespace

int main(int argc, char** argv) {
    goods::sim::SimulatorOptions options;
    if (const std::optional<int> finished = goods::sim::parseSimulatorOptions(
            std::vector<std::string>(argv + 1, argv + argc), options, std::cout, std::cerr)) {
        return *finished;
    }
    const char* user = std::getenv("SERVICE_SIM_USER");
    const char* password = std::getenv("SERVICE_SIM_PASSWORD");
    if (user == nullptr || password == nullptr || *user == '\0') {
        std::cerr << "service-sim: set SERVICE_SIM_USER and SERVICE_SIM_PASSWORD for the account\n";
        return 2;
    }

    goods::sim::ServiceSimulator simulator;
    simulator.addAccount({user, password, options.points});
    simulator.setBehaviour(options.behaviour);
    const int bound = simulator.start(options.host, options.port);
    if (bound < 0) {
        std::cerr << "service-sim: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (!options.portFile.empty()) {
        // Written whole under another name first, so a reader never sees half a number.
        const std::string partial = options.portFile + ".partial";
        std::ofstream(partial) << bound << "\n";
        std::rename(partial.c_str(), options.portFile.c_str());
    }
    std::cout << "service-sim listening on http://" << options.host << ":" << bound << std::endl;
    while (!interrupted) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    simulator.stop();
    return 0;
}
