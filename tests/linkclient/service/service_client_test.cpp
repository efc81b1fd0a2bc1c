#include "linkclient/service/service_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/encoding.h"
#include "linkclient/service/service_replies.h"
#include "tests/support/simulated_service.h"

namespace goods {
namespace {

using test::SimulatedService;

const std::string kBatch = "ABC0123456789";

// The path and query of a request URL, as the server receives it.
std::string target(const std::string& url) { return url.substr(url.find('/', std::string("http://").size())); }

TEST(ServiceClient, SendsExactlyTheComposedUrls) {
    SimulatedService service;
    const ServiceClient client = service.client();
    const std::string account =
        "usename=%E5%BA%97%E9%93%BA%20%E5%BC%A0%E4%B8%89&password=p%26w%23d%2520%2B%20%3D%3F%2F%E4%B8%AD";
    const std::string prefix = "http://127.0.0.1:" + std::to_string(service.simulator.port()) + "/?type=";
    EXPECT_EQ(client.submitLinkUrl("123", kBatch), prefix + "gz&" + account + "&id=123&number=" + kBatch);
    EXPECT_EQ(client.queryPointsUrl(), prefix + "cxjf&" + account);
    EXPECT_EQ(client.queryRecordsUrl(), prefix + "cxjl&" + account);
    EXPECT_EQ(client.exportBatchUrl(kBatch), prefix + "dc&" + account + "&number=" + kBatch);

    client.submitLink("123", kBatch);
    client.queryPoints();
    client.queryRecords();
    client.exportBatch(kBatch);
    const std::vector<sim::ReceivedRequest> received = service.simulator.requests();
    ASSERT_EQ(received.size(), 4u);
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

TEST(ServiceClient, TextRepliesArriveAsGbk) {
    SimulatedService service(7);
    const ServiceClient client = service.client();
    EXPECT_EQ(client.submitLink("123", kBatch), utf8ToLocal("提交成功 123"));
    EXPECT_EQ(client.queryPoints(), "6");
        ASSERT_EQ(service.simulator.submissions().size(), 1u);
    EXPECT_EQ(service.simulator.submissions()[0].batchNumber, kBatch);
}

TEST(ServiceClient, RefusalsAreShownWhole) {
    SimulatedService service(1);
    const ServiceClient wrong = service.clientWithPassword("not the password");
    const std::string refusal = utf8ToLocal("账号或密码错误");
    EXPECT_EQ(wrong.submitLink("123", kBatch), refusal);
    EXPECT_EQ(wrong.queryPoints(), refusal);
    const std::string records = wrong.queryRecords();
    EXPECT_EQ(records, refusal);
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
    EXPECT_EQ(readRecords(client.queryRecords()), std::optional<std::vector<RecordRow>>(std::vector<RecordRow>{}));
    client.submitLink("111", kBatch);
    client.submitLink("222", "XYZ9876543210");
    const std::optional<std::vector<RecordRow>> rows = readRecords(client.queryRecords());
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

    const ServiceClient nowhere({"127.0.0.1", service.simulator.port()}, "a", "b");
    service.simulator.stop();
    EXPECT_EQ(nowhere.submitLink("1", kBatch), "");
    EXPECT_EQ(nowhere.queryPoints(), "");
    EXPECT_EQ(nowhere.exportBatch(kBatch), "");
}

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

}  // namespace
}  // namespace goods
