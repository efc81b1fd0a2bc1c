// The four requests of the parsing service and the client state they share.
//
// All four are HTTP GETs to "http://" + host + ":" + port + "/?type=..." with the account's name
// (under the key "usename", as the service spells it) and password. Every query value is sent as
// percent-encoded UTF-8, so a "&", "#", "%" or space inside one cannot change the request.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

namespace goods {

inline constexpr int kServicePort = 5488;

struct ServiceEndpoint {
    std::string host{};
    int port = kServicePort;
};

// host + ":" + port, as the request URLs carry it.
std::string endpointText(const ServiceEndpoint& endpoint);

// A GBK text as a query value: converted to UTF-8, then every byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") written as "%" and two upper-case hex digits.
std::string encodeQueryValue(std::string_view textGbk);

// Holds the endpoint and the account, which are set before the first request and only read
// afterwards, so any number of threads may send requests through one client at once. The
// password is kept only here and in the URLs sent; it is never logged or shown.
class ServiceClient {
public:
    ServiceClient(ServiceEndpoint endpoint, std::string accountNameGbk, std::string accountPasswordGbk);

    const ServiceEndpoint& endpoint() const { return endpoint_; }
    // The same account at another endpoint (the settings changed).
    ServiceClient withEndpoint(ServiceEndpoint endpoint) const {
        return ServiceClient(std::move(endpoint), accountName_, accountPassword_);
    }
    const std::string& accountName() const { return accountName_; }

    // The request URLs.
    std::string submitLinkUrl(std::string_view goodsId, std::string_view batchNumber) const;
    std::string queryPointsUrl() const;
    std::string queryRecordsUrl() const;
    std::string exportBatchUrl(std::string_view batchNumber) const;

    // Each gives the decoded reply: the UTF-8 text as GBK for the first three, the decompressed
    // export for exportBatch. A request that fails, or is stopped, gives "".
    std::string submitLink(std::string_view goodsId, std::string_view batchNumber, std::stop_token stop = {}) const;
    std::string queryPoints(std::stop_token stop = {}) const;
    std::string queryRecords(std::stop_token stop = {}) const;
    std::string exportBatch(std::string_view batchNumber, std::stop_token stop = {}) const;

private:
    std::string baseUrl(std::string_view type) const;

    ServiceEndpoint endpoint_;
    std::string accountName_;
    std::string accountPassword_;
};

}  // namespace goods
