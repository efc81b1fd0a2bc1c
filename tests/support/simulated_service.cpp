/*
 * Starts a simulator holding one account and makes clients that reach it over loopback. Name and
 * password stay UTF-8 on the simulator's side and are converted with utf8ToLocal for each client.
 */
#include "tests/support/simulated_service.h"

#include "common/encoding.h"

namespace goods::test {

SimulatedService::SimulatedService(std::int64_t points) {
    simulator.addAccount({kAccountNameUtf8, kAccountPasswordUtf8, points});
    // Must come before endpoint() is used: until the simulator has started, its port() is -1.
    simulator.start();
}

linkclient::ServiceEndpoint SimulatedService::endpoint() const { return {"127.0.0.1", simulator.port()}; }

linkclient::ServiceClient SimulatedService::client() const { return clientWithPassword(kAccountPasswordUtf8); }

linkclient::ServiceClient SimulatedService::clientWithPassword(const std::string& passwordUtf8) const {
    return linkclient::ServiceClient(endpoint(), utf8ToLocal(kAccountNameUtf8), utf8ToLocal(passwordUtf8));
}

linkclient::ServiceClient SimulatedService::clientWithBudget(std::size_t replyBudgetBytes) const {
    return linkclient::ServiceClient(endpoint(), utf8ToLocal(kAccountNameUtf8), utf8ToLocal(kAccountPasswordUtf8),
                         replyBudgetBytes);
}

}  // namespace goods::test
