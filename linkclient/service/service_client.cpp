#include "linkclient/service/service_client.h"

#include <utility>

#include "common/encoding.h"

namespace goods::linkclient {
namespace {

// The export may take long on the service's side: the longest time-out a request takes.
constexpr std::int64_t kExportTimeoutSeconds = 99999999;

// The ranges are spelled out so that the result does not depend on the C locale. Bytes from 0x80
// up match none of them, so every byte of a multi-byte UTF-8 character gets escaped.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

WebReply get(const std::string& url, std::int64_t timeoutSeconds, std::size_t budgetBytes,
             std::chrono::milliseconds deadline, std::stop_token stop) {
    return sendWebRequest(
        {.url = url, .timeoutSeconds = timeoutSeconds, .maximumReplyBytes = budgetBytes, .deadline = deadline},
        std::move(stop));
}

ServiceReply textReply(const WebReply& reply) {
    return {decodeTextReply(reply.body), reply.failure, reply.status, reply.body.size(), isPlainTextReply(reply.body)};
}

}  // namespace

std::string endpointText(const ServiceEndpoint& endpoint) {
    return endpoint.host + ":" + std::to_string(endpoint.port);
}

std::string encodeQueryValue(std::string_view textGbk) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = localToUtf8(textGbk);
    std::string encoded;
    // Worst case: every byte becomes three characters.
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // Plain char may be signed; without the cast, a byte such as 0xE4 could be negative and
        // its shifted value would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // High half first: 0xE4 gives index 14, "E", then index 4, "4", so "%E4".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

ServiceClient::ServiceClient(ServiceEndpoint endpoint, std::string accountNameGbk, std::string accountPasswordGbk,
                             std::size_t replyBudgetBytes, ServiceDeadlines deadlines)
    : endpoint_(std::move(endpoint)),
      accountName_(std::move(accountNameGbk)),
      accountPassword_(std::move(accountPasswordGbk)),
      replyBudgetBytes_(replyBudgetBytes),
      deadlines_(deadlines) {}

// The type is inserted unescaped, so it must already be URL-safe, as the literals passed below
// are. The result ends in a complete value, so callers append further parameters starting with
// "&".
std::string ServiceClient::baseUrl(std::string_view type) const {
    return "http://" + endpointText(endpoint_) + "/?type=" + std::string(type) +
           "&usename=" + encodeQueryValue(accountName_) + "&password=" + encodeQueryValue(accountPassword_);
}

std::string ServiceClient::submitLinkUrl(std::string_view goodsId, std::string_view batchNumber) const {
    return baseUrl("gz") + "&id=" + encodeQueryValue(goodsId) + "&number=" + encodeQueryValue(batchNumber);
}

std::string ServiceClient::queryPointsUrl() const { return baseUrl("cxjf"); }

std::string ServiceClient::queryRecordsUrl() const { return baseUrl("cxjl"); }

std::string ServiceClient::exportBatchUrl(std::string_view batchNumber) const {
    return baseUrl("dc") + "&number=" + encodeQueryValue(batchNumber);
}

// Dropping failure and status means "" can stand for a failed request or for a reply without text;
// submitLinkReply tells them apart.
std::string ServiceClient::submitLink(std::string_view goodsId, std::string_view batchNumber,
                                      std::stop_token stop) const {
    return submitLinkReply(goodsId, batchNumber, std::move(stop)).text;
}

std::string ServiceClient::queryPoints(std::stop_token stop) const { return queryPointsReply(std::move(stop)).text; }

std::string ServiceClient::queryRecords(std::stop_token stop) const { return queryRecordsReply(std::move(stop)).text; }

std::string ServiceClient::exportBatch(std::string_view batchNumber, std::stop_token stop) const {
    return exportBatchReply(batchNumber, std::move(stop)).text;
}

ServiceReply ServiceClient::submitLinkReply(std::string_view goodsId, std::string_view batchNumber,
                                            std::stop_token stop) const {
    return textReply(get(submitLinkUrl(goodsId, batchNumber), 0, replyBudgetBytes_, deadlines_.query, std::move(stop)));
}

ServiceReply ServiceClient::queryPointsReply(std::stop_token stop) const {
    return textReply(get(queryPointsUrl(), 0, replyBudgetBytes_, deadlines_.query, std::move(stop)));
}

ServiceReply ServiceClient::queryRecordsReply(std::stop_token stop) const {
    return textReply(get(queryRecordsUrl(), 0, replyBudgetBytes_, deadlines_.query, std::move(stop)));
}

ServiceReply ServiceClient::exportBatchReply(std::string_view batchNumber, std::stop_token stop) const {
    const WebReply reply = get(exportBatchUrl(batchNumber), kExportTimeoutSeconds, replyBudgetBytes_,
                               deadlines_.exportBatch, std::move(stop));
    DecodedExportReply decoded = decodeExportReplyWithin(reply.body, replyBudgetBytes_);
    const WebFailure failure = decoded.tooLarge ? WebFailure::TooLarge : reply.failure;
    return {std::move(decoded.text), failure, reply.status, reply.body.size()};
}

}  // namespace goods::linkclient
