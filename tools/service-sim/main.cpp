// service-sim: the local stand-in for the parsing service, for demos and manual tries.
//
//   service-sim [--host HOST] [--port PORT] [--port-file FILE] [--points N]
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
#include <thread>

#include "tools/service-sim/service_simulator.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onSignal(int) { interrupted = true; }

int usage() {
    std::cerr << "usage: service-sim [--host HOST] [--port PORT] [--port-file FILE] [--points N]\n"
                 "       the account comes from SERVICE_SIM_USER and SERVICE_SIM_PASSWORD\n";
    return 2;
}

bool readNumber(const std::string& text, long long& number) {
    try {
        std::size_t used = 0;
        number = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    long long port = 0;
    long long points = 100;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (option == "--host") {
            host = value;
        } else if (option == "--port") {
            if (!readNumber(value, port) || port < 0 || port > 65535) return usage();
        } else if (option == "--port-file") {
            portFile = value;
        } else if (option == "--points") {
            if (!readNumber(value, points)) return usage();
        } else {
            return usage();
        }
    }
    const char* user = std::getenv("SERVICE_SIM_USER");
    const char* password = std::getenv("SERVICE_SIM_PASSWORD");
    if (user == nullptr || password == nullptr || *user == '\0') {
        std::cerr << "service-sim: set SERVICE_SIM_USER and SERVICE_SIM_PASSWORD for the account\n";
        return 2;
    }

    goods::sim::ServiceSimulator simulator;
    simulator.addAccount({user, password, points});
    const int bound = simulator.start(host, static_cast<int>(port));
    if (bound < 0) {
        std::cerr << "service-sim: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (!portFile.empty()) {
        // Written whole under another name first, so a reader never sees half a number.
        const std::string partial = portFile + ".partial";
        std::ofstream(partial) << bound << "\n";
        std::rename(partial.c_str(), portFile.c_str());
    }
    std::cout << "service-sim listening on http://" << host << ":" << bound << std::endl;
    while (!interrupted) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    simulator.stop();
    return 0;
}
