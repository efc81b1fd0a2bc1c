#include "linkclient/http/web_request.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "tests/support/raw_http_server.h"

namespace goods {
namespace {

using test::RawHttpServer;
using namespace std::chrono_literals;

std::string okResponse(const std::string& body = "ok", const std::string& headers = "") {
    return RawHttpServer::response("HTTP/1.1 200 OK", headers, body);
}

// The request's header lines after the request line, as they came over the wire.
std::vector<std::string> headerLines(const std::string& raw) {
    std::vector<std::string> lines = splitText(raw.substr(0, raw.find("\r\n\r\n")), "\r\n");
    lines.erase(lines.begin());
    return lines;
}

std::string requestLine(const std::string& raw) { return raw.substr(0, raw.find("\r\n")); }

std::string bodyOf(const std::string& raw) { return raw.substr(raw.find("\r\n\r\n") + 4); }

TEST(WebRequest, OnlyUrlSendsTheStandardHeadersInOrder) {
    RawHttpServer server([](const std::string&) { return okResponse("hello"); });
    const std::string url = server.url("/?type=cxjf&usename=a");
    const WebReply reply = sendWebRequest({.url = url});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string raw = server.requests()[0];
    EXPECT_EQ(requestLine(raw), "GET /?type=cxjf&usename=a HTTP/1.1");
    EXPECT_EQ(headerLines(raw),
              (std::vector<std::string>{"Host: 127.0.0.1:" + std::to_string(server.port()), "Accept: */*",
                                        "Referer: " + url, "Accept-Language: zh-cn",
                                        "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"}));
    EXPECT_EQ(reply.cookies, std::nullopt);
}

TEST(WebRequest, SendsOnlyTheGivenHeadersWithoutCompletion) {
    RawHttpServer server([](const std::string&) { return okResponse(); });
    sendWebRequest(
        {.url = server.url(), .extraHeaders = "x-my-header: 1\r\nConnection: keep-alive", .completeHeaders = false});
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(headerLines(server.requests()[0]),
              (std::vector<std::string>{"Host: 127.0.0.1:" + std::to_string(server.port()), "X-My-Header: 1"}));
}

TEST(WebRequest, MethodsAndBodies) {
    RawHttpServer server([](const std::string&) { return okResponse(); });
    const struct {
        WebRequest request;
        std::string requestLine;
        std::string body;
        bool formContentType;
    } cases[] = {
        {{.method = 9}, "GET / HTTP/1.1", "", false},
        {{.method = -1}, "GET / HTTP/1.1", "", false},
        {{.method = 1, .bodyText = "a=1&b=2"}, "POST / HTTP/1.1", "a=1&b=2", true},
        {{.method = 1}, "POST / HTTP/1.1", "", true},
        {{.method = 3, .bodyText = "text", .bodyBytes = std::string("by\0tes", 6)},
         "PUT / HTTP/1.1",
         std::string("by\0tes", 6),
         false},
        {{.method = 8, .bodyText = "patch"}, "PATCH / HTTP/1.1", "patch", false},
        {{.method = 5}, "DELETE / HTTP/1.1", "", false},
        {{.method = 2}, "HEAD / HTTP/1.1", "", false},
    };
    std::size_t seen = 0;
    for (auto c : cases) {
        c.request.url = server.url();
        const WebReply reply = sendWebRequest(c.request);
        EXPECT_EQ(reply.status, 200) << c.requestLine;
        ASSERT_TRUE(server.waitForRequests(++seen));
        const std::string raw = server.requests().back();
        EXPECT_EQ(requestLine(raw), c.requestLine);
        EXPECT_EQ(bodyOf(raw), c.body) << c.requestLine;
        const std::vector<std::string> lines = headerLines(raw);
        const bool hasForm =
            std::find(lines.begin(), lines.end(), "Content-Type: application/x-www-form-urlencoded") != lines.end();
        EXPECT_EQ(hasForm, c.formContentType) << c.requestLine;
        for (const std::string& line : lines) {
            EXPECT_FALSE(line.starts_with("Expect:")) << c.requestLine;
            if (!c.formContentType) {
                EXPECT_FALSE(line.starts_with("Content-Type:")) << c.requestLine;
            }
        }
    }
}

TEST(WebRequest, ReplyHeadersStatusAndBodyOfAnyStatus) {
    RawHttpServer server([](const std::string&) {
        return RawHttpServer::response("HTTP/1.1 404 Not Found", "X-Reason: none\r\n", std::string("gone\0!", 6));
    });
    const WebReply reply = sendWebRequest({.url = server.url("/missing")});
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, std::string("gone\0!", 6));
    EXPECT_EQ(reply.replyHeaders, "X-Reason: none\r\nContent-Length: 6\r\nConnection: close\r\n");
}

TEST(WebRequest, FollowsRedirectsUnlessTold) {
    RawHttpServer server([](const std::string& raw) {
        if (requestLine(raw).starts_with("GET /start ")) {
            return RawHttpServer::response("HTTP/1.1 302 Found", "Location: /final\r\nSet-Cookie: r=1; path=/\r\n",
                                           "moved");
        }
        return okResponse("arrived", "Set-Cookie: f=2; path=/\r\n");
    });
    const WebReply followed = sendWebRequest({.url = server.url("/start")});
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    // Only the last response's headers count.
    EXPECT_EQ(followed.replyCookies, "f=2");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(requestLine(server.requests()[1]), "GET /final HTTP/1.1");

    const WebReply stopped = sendWebRequest({.url = server.url("/start"), .noRedirect = true});
    EXPECT_EQ(stopped.status, 302);
    EXPECT_EQ(stopped.body, "moved");
    EXPECT_EQ(stopped.replyCookies, "r=1");
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST(WebRequest, CookiesSentRewrittenAndMerged) {
    RawHttpServer server([](const std::string&) {
        return okResponse("", "Set-Cookie: b=3; path=/\r\nSet-Cookie: c=deleted; path=/\r\nSet-Cookie: d=4\r\n");
    });

    // "Cookie:" is taken out of the text and the rest sent as it is, leading space and all.
    const WebReply unmerged = sendWebRequest({.url = server.url(), .cookies = "Cookie: a=1", .mergeCookies = false});
    ASSERT_TRUE(server.waitForRequests(1));
    const std::vector<std::string> sent = headerLines(server.requests()[0]);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "Cookie:  a=1"), sent.end());
    EXPECT_EQ(unmerged.cookies, " a=1");
    EXPECT_EQ(unmerged.replyCookies, "b=3; c=deleted");

    const WebReply merged = sendWebRequest({.url = server.url(), .cookies = "a=1; b=2;"});
    EXPECT_EQ(merged.replyCookies, "b=3; a=1");
    EXPECT_EQ(merged.cookies, "b=3; a=1");

    // No cookies given: no Cookie header, no merge.
    const WebReply none = sendWebRequest({.url = server.url()});
    ASSERT_TRUE(server.waitForRequests(3));
    for (const std::string& line : headerLines(server.requests()[2])) EXPECT_FALSE(line.starts_with("Cookie"));
    EXPECT_EQ(none.replyCookies, "b=3; c=deleted");
}

TEST(WebRequest, ProxyGetsTheRequestAndItsCredentials) {
    // The test server plays the proxy: it sees the absolute URL and the proxy's headers.
    RawHttpServer proxy([](const std::string&) { return okResponse("via proxy"); });
    const WebReply reply = sendWebRequest({.url = "http://goods.example/?q=1",
                                           .proxy = "127.0.0.1:" + std::to_string(proxy.port()),
                                           .proxyUser = "Aladdin",
                                           .proxyPassword = "open sesame"});
    EXPECT_EQ(reply.body, "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(requestLine(proxy.requests()[0]), "GET http://goods.example/?q=1 HTTP/1.1");
    const std::vector<std::string> lines = headerLines(proxy.requests()[0]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="),
              lines.end());
}

TEST(WebRequest, UnreachableServerGivesEmptyReplyAndStatusZero) {
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(test::closedPort()) + "/",
                                   std::string("http://"), std::string("not a url"), std::string()}) {
        const WebReply reply = sendWebRequest({.url = url, .cookies = "a=1"});
        EXPECT_EQ(reply.status, 0) << url;
        EXPECT_EQ(reply.body, "") << url;
        EXPECT_EQ(reply.replyHeaders, "") << url;
        EXPECT_EQ(reply.replyCookies, "") << url;
    }
}

TEST(WebRequest, ServerThatDoesNotAnswerInTimeGivesEmptyReply) {
    RawHttpServer server([&](const std::string&) { return okResponse("late"); });
    RawHttpServer slow([&slow](const std::string&) {
        slow.holdUntilReleased(20s);
        return okResponse("late");
    });
    const WebReply reply = sendWebRequest({.url = slow.url(), .timeoutSeconds = 1});
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.body, "");

    // A session keeps the time-out last set on it for a request that leaves time-outs alone (-1).
    WebSession session;
    EXPECT_EQ(sendWebRequest({.url = server.url(), .timeoutSeconds = 1, .requestObject = &session}).body, "late");
    const WebReply kept = sendWebRequest({.url = slow.url(), .timeoutSeconds = -1, .requestObject = &session});
    EXPECT_EQ(kept.status, 0);
    slow.release();
}

TEST(WebRequest, StopFromAnotherThreadAbandonsTheRequestAtOnce) {
    std::atomic<bool> replied{false};
    RawHttpServer server([&](const std::string&) {
        server.holdUntilReleased(30s);
        replied = true;
        return okResponse("too late");
    });
    std::stop_source stop;
    auto call = std::async(std::launch::async, [&] { return sendWebRequest({.url = server.url()}, stop.get_token()); });
    ASSERT_TRUE(server.waitForRequests(1));
    stop.request_stop();
    ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
    const WebReply reply = call.get();
    // The server still holds its reply back: the call returned because of the stop.
    EXPECT_FALSE(replied);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.body, "");
    server.release();

    // A stop requested before the call sends nothing.
    const WebReply early = sendWebRequest({.url = server.url()}, stop.get_token());
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(WebRequest, CertificatesAreVerified) {
    const std::string data = std::string(GOODS_SOURCE_DIR) + "/tests/data/linkclient/";
    httplib::SSLServer server((data + "self_signed_cert.pem").c_str(), (data + "self_signed_key.pem").c_str());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> served{0};
    server.Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++served;
        response.set_content("secret", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);

    const WebReply reply = sendWebRequest({.url = "https://127.0.0.1:" + std::to_string(port) + "/"});
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(served, 0);
    server.stop();
    thread.join();
}

TEST(MergeCookieLists, ReceivedFirstSentAfterDeletedDropped) {
    const struct {
        std::string sent;
        std::string received;
        std::string merged;
    } cases[] = {
        {"a=1; b=2;", "b=3; c=deleted", "b=3; a=1"},
        {"", "", ""},
        {"a=1", "", "a=1"},
        {"", "a=1", "a=1"},
        {"  a=1; b=2  ", " c=3 ", "c=3; a=1; b=2"},
        {"a=1; a=1", "b=2; b=2", "b=2; a=1"},
        // Names are compared exactly and trimmed; an item without "=" is its own name.
        {"A=1; flag; b =2", "a=9; b=3", "a=9; b=3; A=1; flag"},
        {"x=deleted", "", ""},
        {"x=1", "x=deleted", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mergeCookieLists(c.sent, c.received), c.merged) << c.sent << " | " << c.received;
    }
}

}  // namespace
}  // namespace goods
