// The four requests of the parsing service and the client state they share.
//
// All four are HTTP GETs to "http://" + host + ":" + port + "/?type=..." with the account's name
// (under the key "usename", as the service spells it) and password. Every query value is sent as
// percent-encoded UTF-8, so a "&", "#", "%" or space inside one cannot change the request.
#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "linkclient/http/web_request.h"
#include "linkclient/service/service_replies.h"

namespace goods::linkclient {

inline constexpr int kServicePort = 5488;

struct ServiceEndpoint {
    std::string host{};
    int port = kServicePort;
};

// A decoded reply and, when the request gave the empty reply, why: so that a caller can say "the
// reply was too large" or "stopped" where the text alone would only be empty.
struct ServiceReply {
    std::string text{};
    WebFailure failure = WebFailure::None;
    int httpStatus = 0;  // the reply's HTTP status; 0 when none arrived
    std::size_t bodyBytes = 0;  // the reply's body as it came, before decoding
    // The submit, points and records replies: whether the body was text (isPlainTextReply).
    bool plainText = true;
};

// How long each request may take in all, however steadily its reply comes: a reply that drips one
// byte at a time is abandoned at its deadline (WebFailure::DeadlinePassed) instead of holding the
// command or the window's job for good. The export's reply may be large and the service may take
// long to make it, so its deadline is a generous one.
struct ServiceDeadlines {
    std::chrono::milliseconds query{std::chrono::minutes(2)};      // submit, points, records
    std::chrono::milliseconds exportBatch{std::chrono::hours(1)};  // the export
};

// host + ":" + port, as the request URLs carry it.
std::string endpointText(const ServiceEndpoint& endpoint);

// A GBK text as a query value: converted to UTF-8, then every byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") written as "%" and two upper-case hex digits.
std::string encodeQueryValue(std::string_view textGbk);

// Holds the endpoint, the account and the reply size budget, which are set before the first
// request and only read afterwards, so any number of threads may send requests through one client
// at once. The password is kept only here and in the URLs sent; it is never logged or shown.
class ServiceClient {
public:
    // replyBudgetBytes bounds every raw reply and the decompressed export reply alike.
    ServiceClient(ServiceEndpoint endpoint, std::string accountNameGbk, std::string accountPasswordGbk,
                  std::size_t replyBudgetBytes = kServiceReplyBudgetBytes, ServiceDeadlines deadlines = {});

    const ServiceEndpoint& endpoint() const { return endpoint_; }
    // The same account at another endpoint (the settings changed).
    ServiceClient withEndpoint(ServiceEndpoint endpoint) const {
        return ServiceClient(std::move(endpoint), accountName_, accountPassword_, replyBudgetBytes_, deadlines_);
    }
    const std::string& accountName() const { return accountName_; }
    std::size_t replyBudgetBytes() const { return replyBudgetBytes_; }
    const ServiceDeadlines& deadlines() const { return deadlines_; }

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

    // The same four requests, each also telling why its reply is empty when the request failed
    // (WebFailure::TooLarge for a raw reply over the budget, or an export reply that decompresses
    // past it; WebFailure::DeadlinePassed for one that did not come whole in time), and with the
    // reply's HTTP status. An export whose gzip is damaged gives "" with
    // WebFailure::None.
    ServiceReply submitLinkReply(std::string_view goodsId, std::string_view batchNumber,
                                 std::stop_token stop = {}) const;
    ServiceReply queryPointsReply(std::stop_token stop = {}) const;
    ServiceReply queryRecordsReply(std::stop_token stop = {}) const;
    ServiceReply exportBatchReply(std::string_view batchNumber, std::stop_token stop = {}) const;

private:
    std::string baseUrl(std::string_view type) const;

    ServiceEndpoint endpoint_;
    std::string accountName_;
    std::string accountPassword_;
    std::size_t replyBudgetBytes_;
    ServiceDeadlines deadlines_;
};

}  // namespace goods::linkclient
