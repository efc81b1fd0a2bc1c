// The simulator's command line reaches every behaviour the tests use in-process.

#include "tools/service-sim/simulator_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "tests/support/simulated_service.h"

namespace goods::linkclient {
namespace {

using namespace std::chrono_literals;

// Options start fresh for each case, so the empty command line pins the defaults. Values may
// follow a blank or an equals sign, and mode names are read in any letter case.
TEST(SimulatorOptions, ModesDelayAndTheRest) {
    const struct {
        std::vector<std::string> arguments;
        sim::Mode mode;
        std::chrono::milliseconds delay;
        int port;
    } cases[] = {
        {{}, sim::Mode::Normal, 0ms, 0},
        {{"--mode", "refuse"}, sim::Mode::Refuse, 0ms, 0},
        {{"--mode=garbage", "--delay-ms", "250"}, sim::Mode::Garbage, 250ms, 0},
        {{"--mode", "NORMAL", "--delay-ms=5", "--port", "5488"}, sim::Mode::Normal, 5ms, 5488},
    };
    for (const auto& c : cases) {
        sim::SimulatorOptions options;
        std::ostringstream out;
        std::ostringstream err;
        // No value means the program goes on; a value is the status to exit with.
        EXPECT_EQ(sim::parseSimulatorOptions(c.arguments, options, out, err), std::nullopt) << err.str();
        EXPECT_EQ(options.behaviour.mode, c.mode);
        EXPECT_EQ(options.behaviour.delay, c.delay);
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(out.str() + err.str(), "");
    }
}

// Help ends with 0 and a usage error with 2. Both output streams are searched together, so the
// test does not fix which one carries the text. A mode is taken by name, never by number, and port
// 70000 lies above 65535.
TEST(SimulatorOptions, HelpAndUsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string printed;
    } cases[] = {
        {{"--help"}, 0, "--mode"},
        {{"--help"}, 0, "--delay-ms"},
        {{"--mode", "slow"}, 2, "--mode"},
        {{"--mode", "1"}, 2, "--mode"},
        {{"--delay-ms", "-1"}, 2, "--delay-ms"},
        {{"--delay-ms", "soon"}, 2, "--delay-ms"},
        {{"--port", "70000"}, 2, "--port"},
        {{"--password", "x"}, 2, "--password"},
    };
    for (const auto& c : cases) {
        sim::SimulatorOptions options;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(sim::parseSimulatorOptions(c.arguments, options, out, err), c.status) << c.printed;
        EXPECT_NE((out.str() + err.str()).find(c.printed), std::string::npos) << out.str() << err.str();
    }
}

// Passes the parsed behaviour to a running simulator, which shows that the option has an effect
// and is not just stored. The refusal comes back from queryPoints as the reply text itself, in the
// local encoding.
TEST(SimulatorOptions, AParsedModeIsWhatTheServiceDoes) {
    sim::SimulatorOptions options;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(sim::parseSimulatorOptions({"--mode", "refuse"}, options, out, err), std::nullopt);
    test::SimulatedService service;
    service.simulator.setBehaviour(options.behaviour);
    EXPECT_EQ(service.client().queryPoints(), utf8ToLocal("服务维护中，请稍后再试"));
}

}  // namespace
}  // namespace goods::linkclient
