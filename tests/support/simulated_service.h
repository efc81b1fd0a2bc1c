// A service simulator on a free 127.0.0.1 port with one account, and a client signed in to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "linkclient/service/service_client.h"
#include "tools/service-sim/service_simulator.h"

namespace goods::test {

// The account's name holds Chinese and its password every character that could break a URL.
inline const std::string kAccountNameUtf8 = "店铺 张三";
inline const std::string kAccountPasswordUtf8 = "p&w#d%20+ =?/中";

class SimulatedService {
public:
    explicit SimulatedService(std::int64_t points = 100);

    linkclient::ServiceEndpoint endpoint() const;
    linkclient::ServiceClient client() const;
    linkclient::ServiceClient clientWithPassword(const std::string& passwordUtf8) const;
    // The signed-in client with a reply budget of its own.
    linkclient::ServiceClient clientWithBudget(std::size_t replyBudgetBytes) const;

    sim::ServiceSimulator simulator;
};

}  // namespace goods::test
