// A local stand-in for the parsing service, for tests, the benchmark and the demo. It speaks the
// four GET requests on "/" ("type=gz", "type=cxjf", "type=cxjl", "type=dc"), decodes query values
// as percent-encoded UTF-8 like any standard server, and answers the way the real service does:
// texts and the records as UTF-8, the export as gzip of GBK JSON whose items are Base64 of gzip.
// It can also be told to be slow, to refuse everything, or to send garbage.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace goods::sim {

// Texts are UTF-8, as a standard server keeps them.
struct Account {
    std::string name{};
    std::string password{};
    std::int64_t points = 100;
};

// One item of an export: the goods id (GBK, like the whole export reply) and the bytes of its file.
struct ExportItem {
    std::string id{};
    std::string content{};
};

enum class Mode {
    Normal,
    Refuse,   // every request gets a plain refusal text
    Garbage,  // every request gets bytes that are neither UTF-8 nor JSON nor gzip
};

struct Behaviour {
    Mode mode = Mode::Normal;
    // How long each reply is held back (the hold ends early when the simulator stops).
    std::chrono::milliseconds delay{0};
    // When not empty, only "type=gz" requests for these goods ids are held back.
    std::set<std::string> delayedGoodsIds{};
};

// One request as it arrived: the raw target (path and query, still encoded) and the decoded
// query values.
struct ReceivedRequest {
    std::string target{};
    std::map<std::string, std::string> values{};
};

// What a "type=gz" request for a known account leaves behind.
struct Submission {
    std::string goodsId{};
    std::string batchNumber{};
};

class ServiceSimulator {
public:
    ServiceSimulator();
    ~ServiceSimulator();
    ServiceSimulator(const ServiceSimulator&) = delete;
    ServiceSimulator& operator=(const ServiceSimulator&) = delete;

    void addAccount(const Account& account);
    void setBehaviour(const Behaviour& behaviour);
    // The items of a batch, replacing those that submissions made.
    void setExportItems(const std::string& batchNumber, std::vector<ExportItem> items);
    // The whole export reply of a batch as GBK JSON text (gzipped on the way out), for replies the
    // items cannot describe (odd "code" values, missing keys).
    void setExportReplyJson(const std::string& batchNumber, const std::string& jsonGbk);
    // The records reply of every known account from now on, as UTF-8 text sent as it is (a large
    // list for benchmarks, or text that is no JSON); empty gives the accounts' own records again.
    void setRecordsReply(const std::string& textUtf8);

    // Listens on the host and port (0: any free port) in a thread of its own; the port, or -1.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();
    int port() const;
    std::string endpointHost() const;

    std::vector<ReceivedRequest> requests() const;
    std::vector<Submission> submissions() const;
    // Waits until at least count requests arrived; false after the time-out.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Builds the export reply of the batch now, as its first request would, and gives the size of
    // its gzip body (so a benchmark does not time the simulator).
    std::size_t prepareExportReply(const std::string& batchNumber);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The goods file the simulator makes for a submitted id: a small GBK JSON source in the Kuaishou
// goods-detail layout (goods under "productDetail"), titled "示例商品 " + the id, which the
// converter recognises by itself.
std::string sampleGoodsContent(const std::string& goodsId);

}  // namespace goods::sim
