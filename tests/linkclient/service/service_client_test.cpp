#include "linkclient/service/service_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "common/compression.h"
#include "common/encoding.h"
#include "linkclient/service/service_replies.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/simulated_service.h"
#include "tests/support/web_failure_printer.h"

namespace goods::linkclient {
namespace {

using test::SimulatedService;

const std::string kBatch = "ABC0123456789";

// The path and query of a request URL, as the server receives it.
std::string target(const std::string& url) { return url.substr(url.find('/', std::string("http://").size())); }

// A stand-in for the service that answers every request with the body it was last given.
class FixedReplyService {
public:
    void reply(std::string body, std::string statusLine = "HTTP/1.1 200 OK") {
        // The server's handler takes the same mutex, so a response is built from a body and status
        // line set together, never from one old and one new.
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        statusLine_ = std::move(statusLine);
    }
    // The handler ignores the request, so the account "a" and "b" has no effect on the reply; only
    // the budget differs between clients.
    ServiceClient client(std::size_t replyBudgetBytes) const {
        return ServiceClient({"127.0.0.1", server_.port()}, "a", "b", replyBudgetBytes);
    }

private:
    std::mutex mutex_;
    std::string body_;
    std::string statusLine_ = "HTTP/1.1 200 OK";
    // Must stay the last member. Members are built in declaration order and destroyed in reverse,
    // so the mutex and strings the handler uses exist before the server starts and outlive it. The
    // handler captures this, so the object has to stay where it was built.
    test::RawHttpServer server_{[this](const std::string&) {
        std::lock_guard lock(mutex_);
        return test::RawHttpServer::response(statusLine_, "", body_);
    }};
};

// The four requests, each as the call that tells why a reply is empty and as the plain call.
const struct {
    // Streamed into the assertion messages, because the loops run the same checks for each row and
    // a failing line alone would not tell which request it was.
    const char* what;
    // Takes the stop token explicitly; passing {} gives a token without a stop state, which can
    // never ask for a stop.
    std::function<ServiceReply(const ServiceClient&, std::stop_token)> reply;
    std::function<std::string(const ServiceClient&)> text;
} kRequests[] = {
    {"submitLink",
     [](const ServiceClient& client, std::stop_token stop) { return client.submitLinkReply("123", kBatch, stop); },
     [](const ServiceClient& client) { return client.submitLink("123", kBatch); }},
    {"queryPoints", [](const ServiceClient& client, std::stop_token stop) { return client.queryPointsReply(stop); },
     [](const ServiceClient& client) { return client.queryPoints(); }},
    {"queryRecords", [](const ServiceClient& client, std::stop_token stop) { return client.queryRecordsReply(stop); },
     [](const ServiceClient& client) { return client.queryRecords(); }},
    {"exportBatch",
     [](const ServiceClient& client, std::stop_token stop) { return client.exportBatchReply(kBatch, stop); },
     [](const ServiceClient& client) { return client.exportBatch(kBatch); }},
};

TEST(ServiceClient, SendsExactlyTheComposedUrls) {
    SimulatedService service;
    const ServiceClient client = service.client();
    // The password holds the characters that would break a query if sent raw. It also contains a
    // literal "%20", which must go out as "%2520": were the percent sign left alone, the server
    // would decode it to a space and see another password.
    const std::string account =
        "usename=%E5%BA%97%E9%93%BA%20%E5%BC%A0%E4%B8%89&password=p%26w%23d%2520%2B%20%3D%3F%2F%E4%B8%AD";
    const std::string prefix = "http://127.0.0.1:" + std::to_string(service.simulator.port()) + "/?type=";
    EXPECT_EQ(client.submitLinkUrl("123", kBatch), prefix + "gz&" + account + "&id=123&number=" + kBatch);
    EXPECT_EQ(client.queryPointsUrl(), prefix + "cxjf&" + account);
    EXPECT_EQ(client.queryRecordsUrl(), prefix + "cxjl&" + account);
    EXPECT_EQ(client.exportBatchUrl(kBatch), prefix + "dc&" + account + "&number=" + kBatch);

    // The replies are dropped on purpose; these calls only make the simulator record what arrived,
    // in the order sent.
    client.submitLink("123", kBatch);
    client.queryPoints();
    client.queryRecords();
    client.exportBatch(kBatch);
    const std::vector<sim::ReceivedRequest> received = service.simulator.requests();
    // Has to be an ASSERT, as the lines below index the vector and would read past its end if a
    // request were missing.
    ASSERT_EQ(received.size(), 4u);
    // The URL functions were compared with literals above, so matching them here ties the bytes on
    // the wire to those literals too.
    EXPECT_EQ(received[0].target, target(client.submitLinkUrl("123", kBatch)));
    EXPECT_EQ(received[1].target, target(client.queryPointsUrl()));
    EXPECT_EQ(received[2].target, target(client.queryRecordsUrl()));
    EXPECT_EQ(received[3].target, target(client.exportBatchUrl(kBatch)));
    // A standard server decodes the values back to what the user typed.
    for (const sim::ReceivedRequest& request : received) {
        EXPECT_EQ(request.values.at("usename"), test::kAccountNameUtf8);
        EXPECT_EQ(request.values.at("password"), test::kAccountPasswordUtf8);
    }
    EXPECT_EQ(received[0].values.at("id"), "123");
    EXPECT_EQ(received[0].values.at("number"), kBatch);
}

// Every request has a deadline of its own kind: a reply that keeps dripping (about a second for
// the whole of it here) is abandoned at the query deadline, while the export's generous one lets
// the same reply arrive.
TEST(ServiceClient, EveryRequestEndsAtItsDeadline) {
    using namespace std::chrono_literals;
    test::RawHttpServer dripping(
        [](const std::string&) { return test::RawHttpServer::response("HTTP/1.1 200 OK", "", "dripped"); },
        {.pauseBetweenBytes = 10ms});
    const ServiceClient client({"127.0.0.1", dripping.port()}, "a", "b", kServiceReplyBudgetBytes,
                               {.query = 200ms, .exportBatch = 60s});
    for (const auto& request : kRequests) {
        const ServiceReply reply = request.reply(client, {});
        if (std::string_view(request.what) == "exportBatch") {
            EXPECT_EQ(reply.failure, WebFailure::None) << request.what;
            EXPECT_EQ(reply.text, "dripped") << request.what;
        } else {
            EXPECT_EQ(reply.failure, WebFailure::DeadlinePassed) << request.what;
            EXPECT_EQ(reply.text, "") << request.what;
        }
    }
    const ServiceClient impatient({"127.0.0.1", dripping.port()}, "a", "b", kServiceReplyBudgetBytes,
                                  {.query = 60s, .exportBatch = 200ms});
    EXPECT_EQ(impatient.exportBatchReply(kBatch).failure, WebFailure::DeadlinePassed);
    // The endpoint changes, the deadlines stay.
    EXPECT_EQ(impatient.withEndpoint({"127.0.0.1", 1}).deadlines().exportBatch, 200ms);
}

TEST(ServiceClient, TextRepliesArriveAsGbk) {
    // The account starts with 7 points and one submission costs one, which is why the query below
    // gives "6".
    SimulatedService service(7);
    const ServiceClient client = service.client();
    EXPECT_EQ(client.submitLink("123", kBatch), utf8ToLocal("提交成功 123"));
    EXPECT_EQ(client.queryPoints(), "6");
    ASSERT_EQ(service.simulator.submissions().size(), 1u);
    EXPECT_EQ(service.simulator.submissions()[0].batchNumber, kBatch);
}

TEST(ServiceClient, RefusalsAreShownWhole) {
    // A single point is enough to show what costs: the wrong password and the malformed id "12a"
    // leave it unspent, "1" uses it, and "2" is then refused for lack of points.
    SimulatedService service(1);
    const ServiceClient wrong = service.clientWithPassword("not the password");
    const std::string refusal = utf8ToLocal("账号或密码错误");
    EXPECT_EQ(wrong.submitLink("123", kBatch), refusal);
    EXPECT_EQ(wrong.queryPoints(), refusal);
    const std::string records = wrong.queryRecords();
    EXPECT_EQ(records, refusal);
    // A refusal is not a record list, so it reads as nullopt; an account without records gives an
    // empty list instead, as the records test checks.
    EXPECT_EQ(readRecords(records), std::nullopt);

    const ServiceClient client = service.client();
    EXPECT_EQ(client.submitLink("12a", kBatch), utf8ToLocal("商品id错误"));
    EXPECT_EQ(client.submitLink("1", kBatch), utf8ToLocal("提交成功 1"));
    EXPECT_EQ(client.submitLink("2", kBatch), utf8ToLocal("积分不足"));

    service.simulator.setBehaviour({.mode = sim::Mode::Refuse});
    EXPECT_EQ(client.queryPoints(), utf8ToLocal("服务维护中，请稍后再试"));
    EXPECT_EQ(client.exportBatch(kBatch), utf8ToLocal("服务维护中，请稍后再试"));
}

TEST(ServiceClient, RecordsOfTheAccountReadAsText) {
    SimulatedService service;
    const ServiceClient client = service.client();
    // An engaged optional holding no rows: the reply was understood and the account has no records
    // yet.
    EXPECT_EQ(readRecords(client.queryRecords()), std::optional<std::vector<RecordRow>>(std::vector<RecordRow>{}));
    client.submitLink("111", kBatch);
    client.submitLink("222", "XYZ9876543210");
    const std::optional<std::vector<RecordRow>> rows = readRecords(client.queryRecords());
    // Both ASSERTs guard what follows, first the dereference of the optional and then the indexing
    // of two rows.
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].id, "111");
    EXPECT_EQ((*rows)[0].type, utf8ToLocal("解析成功"));
    EXPECT_EQ((*rows)[0].nuo, "0");  // sent as a number
    EXPECT_EQ((*rows)[0].number, kBatch);
    EXPECT_EQ((*rows)[0].times.size(), 19u);
    EXPECT_EQ((*rows)[1].id, "222");
    EXPECT_EQ((*rows)[1].number, "XYZ9876543210");
}

TEST(ServiceClient, GarbageAndSilenceGiveEmptyOrCutTexts) {
    SimulatedService service;
    const ServiceClient client = service.client();
    service.simulator.setBehaviour({.mode = sim::Mode::Garbage});
    // Undecodable bytes become "?", and the text ends at the zero byte in the middle.
    EXPECT_EQ(client.queryPoints(), "??? not text ");
    EXPECT_EQ(readRecords(client.queryRecords()), std::nullopt);
    EXPECT_EQ(client.exportBatch(kBatch), "");

    // The port is taken while the simulator still runs, so after stop() this client points at an
    // address that no longer answers.
    const ServiceClient nowhere({"127.0.0.1", service.simulator.port()}, "a", "b");
    service.simulator.stop();
    EXPECT_EQ(nowhere.submitLink("1", kBatch), "");
    EXPECT_EQ(nowhere.queryPoints(), "");
    EXPECT_EQ(nowhere.exportBatch(kBatch), "");
}

// The input is in the local encoding and is converted to UTF-8 before escaping, so 中, two bytes in
// GBK, comes out as the three escapes %E4%B8%AD. Hex digits are upper case, and a space becomes
// %20 rather than "+", which is itself escaped as %2B.
TEST(EncodeQueryValue, PercentEncodesUtf8OfEverythingButUnreservedCharacters) {
    const struct {
        std::string gbk;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b#c%d e+f=g?h/i", "a%26b%23c%25d%20e%2Bf%3Dg%3Fh%2Fi"},
        {utf8ToLocal("中"), "%E4%B8%AD"},
        {"\r\n\t'\"", "%0D%0A%09%27%22"},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeQueryValue(c.gbk), c.encoded) << c.gbk;
}

TEST(ServiceClientUrls, AreComposedInTheServicesOrder) {
    // Nothing is sent here, so the host name need not resolve.
    const ServiceClient client({"svc.example", 5488}, "shop", "pw");
    EXPECT_EQ(endpointText(client.endpoint()), "svc.example:5488");
    EXPECT_EQ(client.submitLinkUrl("123", "ABC0123456789"),
              "http://svc.example:5488/?type=gz&usename=shop&password=pw&id=123&number=ABC0123456789");
    EXPECT_EQ(client.queryPointsUrl(), "http://svc.example:5488/?type=cxjf&usename=shop&password=pw");
    EXPECT_EQ(client.queryRecordsUrl(), "http://svc.example:5488/?type=cxjl&usename=shop&password=pw");
    EXPECT_EQ(client.exportBatchUrl("ABC0123456789"),
              "http://svc.example:5488/?type=dc&usename=shop&password=pw&number=ABC0123456789");
    // Empty account values and an empty batch number still send their keys.
    const ServiceClient unset({"h", 1}, "", "");
    EXPECT_EQ(unset.exportBatchUrl(""), "http://h:1/?type=dc&usename=&password=&number=");
}

TEST(ServiceClient, EveryRawReplyIsHeldToTheClientsBudget) {
    constexpr std::size_t kBudget = 1000;
    FixedReplyService service;
    const ServiceClient client = service.client(kBudget);
    // The limit is inclusive: 1000 bytes pass and 1001 fail. Plain ASCII keeps its length through
    // any change of encoding, and since it is not gzip the export request returns it as it came.
    const std::string atBudget(kBudget, 'x');
    for (const auto& request : kRequests) {
        service.reply(atBudget);
        const ServiceReply within = request.reply(client, {});
        EXPECT_EQ(within.text, atBudget) << request.what;
        EXPECT_EQ(within.failure, WebFailure::None) << request.what;

        service.reply(atBudget + "x");
        const ServiceReply over = request.reply(client, {});
        // An oversized reply is dropped entirely, not cut to the first 1000 bytes, so a partial
        // text can't be taken for a full one.
        EXPECT_EQ(over.text, "") << request.what;
        EXPECT_EQ(over.failure, WebFailure::TooLarge) << request.what;
        // The plain call gives the empty text; a client with the usual budget takes the reply whole.
        EXPECT_EQ(request.text(client), "") << request.what;
        EXPECT_EQ(request.text(service.client(kServiceReplyBudgetBytes)), atBudget + "x") << request.what;
    }
}

TEST(ServiceClient, TheDecompressedExportIsHeldToTheSameBudget) {
    constexpr std::size_t kBudget = 1000;
    FixedReplyService service;
    const std::string atBudget(kBudget, 'x');
    // The compressed body is far below 1000 bytes, so it is the decompressed size that sits
    // exactly on the limit here.
    service.reply(gzipCompress(atBudget));
    EXPECT_EQ(service.client(kBudget).exportBatch(kBatch), atBudget);

    // Small on the wire, past the budget once decompressed: too large, as a raw reply would be,
    // so that the caller can say so instead of showing an empty refusal.
    const std::string large(5 * kBudget, 'x');
    service.reply(gzipCompress(large));
    const ServiceReply held = service.client(kBudget).exportBatchReply(kBatch);
    EXPECT_EQ(held.text, "");
    EXPECT_EQ(held.failure, WebFailure::TooLarge);
    // The same bytes decompress in full under the usual budget, which shows that the failure above
    // came from the limit and not from the data.
    EXPECT_EQ(service.client(kServiceReplyBudgetBytes).exportBatch(kBatch), large);

    // Damaged gzip is broken data, not a failed request.
    service.reply(gzipCompress(large).substr(0, 20));
    // Uses the small budget, under which the intact body gives TooLarge, so a cut stream is told
    // apart from an oversized one.
    EXPECT_EQ(service.client(kBudget).exportBatchReply(kBatch).failure, WebFailure::None);
}

TEST(ServiceClient, EveryReplyCarriesItsHttpStatus) {
    FixedReplyService service;
    const ServiceClient client = service.client(kServiceReplyBudgetBytes);
    for (const auto& [statusLine, status] : std::vector<std::pair<std::string, int>>{
             {"HTTP/1.1 200 OK", 200}, {"HTTP/1.1 404 Not Found", 404}, {"HTTP/1.1 503 Service Unavailable", 503}}) {
        // For the text requests a gzip body is mere noise, yet the status must still come through,
        // whatever becomes of the body.
        service.reply(gzipCompress("body"), statusLine);
        for (const auto& request : kRequests) {
            EXPECT_EQ(request.reply(client, {}).httpStatus, status) << request.what << " " << statusLine;
        }
    }
    const ServiceClient nowhere({"127.0.0.1", test::closedPort()}, "a", "b");
    // Without a response there is no status line to read, and the status stays 0.
    EXPECT_EQ(nowhere.queryPointsReply().httpStatus, 0);
}

TEST(ServiceClient, EmptyRepliesSayWhy) {
    FixedReplyService service;
    service.reply("fine");
    const ServiceClient client = service.client(kServiceReplyBudgetBytes);
    const ServiceClient nowhere({"127.0.0.1", test::closedPort()}, "a", "b");
    std::stop_source stopped;
    // The stop is requested before any call is made, so the loop checks a token that is already
    // stopped, not a transfer interrupted halfway.
    stopped.request_stop();
    for (const auto& request : kRequests) {
        const ServiceReply answered = request.reply(client, {});
        EXPECT_EQ(answered.text, "fine") << request.what;
        EXPECT_EQ(answered.failure, WebFailure::None) << request.what;

        // The server is up and would answer "fine", so the empty text can only come from the stop.
        const ServiceReply stop = request.reply(client, stopped.get_token());
        EXPECT_EQ(stop.text, "") << request.what;
        EXPECT_EQ(stop.failure, WebFailure::Stopped) << request.what;

        const ServiceReply unreachable = request.reply(nowhere, {});
        EXPECT_EQ(unreachable.text, "") << request.what;
        EXPECT_EQ(unreachable.failure, WebFailure::Transport) << request.what;
    }
}

}  // namespace
}  // namespace goods::linkclient
