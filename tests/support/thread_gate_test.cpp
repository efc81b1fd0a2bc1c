/*
 * Runs the meeting points with real threads: parties at a start line, workers held at a gate until
 * a release or a stop, and a flag watched by polling. Gate waits with a bound of zero look at the
 * present state without spending time, while the others use the default patience.
 */
#include "tests/support/thread_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace goods::test {
namespace {

using namespace std::chrono_literals;

TEST(StartLine, NobodyPassesBeforeEveryPartyHasArrived) {
    constexpr int kParties = 4;
    for (int round = 0; round < 50; ++round) {
        StartLine line(kParties);
        std::atomic<int> arrived{0};
        // Each thread writes its own element and the joins come before the reading, so no lock is
        // needed.
        std::vector<int> seenAtStart(kParties, -1);
        std::vector<std::thread> parties;
        for (int party = 0; party < kParties; ++party) {
            parties.emplace_back([&, party] {
                // Counted before the line, so each of the 4 parties must read 4 after it; one let
                // through early could read 3.
                ++arrived;
                line.arriveAndWait();
                seenAtStart[party] = arrived.load();
            });
        }
        for (std::thread& party : parties) party.join();
        EXPECT_EQ(seenAtStart, std::vector<int>(kParties, kParties)) << "round " << round;
    }
}

TEST(EventGate, HoldsAWorkerUntilReleasedOrStopped) {
    EventGate gate;
    EXPECT_FALSE(gate.waitUntilWaiting(1, 0ms)) << "nobody waits yet";
    EXPECT_FALSE(gate.isWaiting());
    std::atomic<bool> passed{false};
    std::thread worker([&] { passed = gate.wait(); });
    ASSERT_TRUE(gate.waitUntilWaiting());
    EXPECT_TRUE(gate.isWaiting());
    EXPECT_FALSE(gate.waitUntilReleased(0ms));
    gate.release();
    worker.join();
    EXPECT_TRUE(passed.load());
    EXPECT_TRUE(gate.isReleased());
    EXPECT_TRUE(gate.wait()) << "once released it holds nobody";

    EventGate stopped;
    std::stop_source stop;
    // Starts as true, so the false checked below must come from wait() itself.
    bool released = true;
    std::thread held([&] { released = stopped.wait(stop.get_token()); });
    ASSERT_TRUE(stopped.waitUntilWaiting());
    stop.request_stop();
    held.join();
    EXPECT_FALSE(released) << "a stop ends the wait unreleased";
}

TEST(BecomesTrue, SeesAChangeMadeByAnotherThreadAndGivesUpAtTheBound) {
    std::atomic<bool> flag{false};
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(becomesTrue([&] { return flag.load(); }));
    setter.join();
    EXPECT_FALSE(becomesTrue([] { return false; }, 5ms));
}

}  // namespace
}  // namespace goods::test
