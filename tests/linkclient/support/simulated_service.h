// A service simulator on a free 127.0.0.1 port with one account, and a client signed in to it.
#pragma once

#include <filesystem>
#include <string>

#include "common/encoding.h"
#include "common/file_system.h"
#include "linkclient/service/service_client.h"
#include "tools/service-sim/service_simulator.h"

namespace goods::test {

// The account's name holds Chinese and its password every character that could break a URL.
inline const std::string kAccountNameUtf8 = "店铺 张三";
inline const std::string kAccountPasswordUtf8 = "p&w#d%20+ =?/中";

class SimulatedService {
public:
    explicit SimulatedService(std::int64_t points = 100) {
        simulator.addAccount({kAccountNameUtf8, kAccountPasswordUtf8, points});
        simulator.start();
    }

    ServiceEndpoint endpoint() const { return {"127.0.0.1", simulator.port()}; }
    ServiceClient client() const {
        return ServiceClient(endpoint(), utf8ToLocal(kAccountNameUtf8), utf8ToLocal(kAccountPasswordUtf8));
    }
    ServiceClient clientWithPassword(const std::string& passwordUtf8) const {
        return ServiceClient(endpoint(), utf8ToLocal(kAccountNameUtf8), utf8ToLocal(passwordUtf8));
    }

    sim::ServiceSimulator simulator;
};

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string gbk() const { return pathToLocal(path_); }

private:
    std::filesystem::path path_;
};

// The whole content of a file, "" when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace goods::test
