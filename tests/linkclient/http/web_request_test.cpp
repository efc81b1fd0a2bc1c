#include "linkclient/http/web_request.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/thread_gate.h"
#include "tests/support/web_failure_printer.h"

namespace goods::linkclient {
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

// The request lines the server saw, in order.
std::vector<std::string> requestLines(const RawHttpServer& server) {
    std::vector<std::string> lines;
    for (const std::string& raw : server.requests()) lines.push_back(requestLine(raw));
    return lines;
}

// A gopher path that gopher would send as it stands: an HTTP request smuggled to the server.
const std::string kSmuggledRequest = "/_GET%20/smuggled%20HTTP/1.1%0D%0A%0D%0A";

// A file outside any server, which no request may read.
struct LocalFile {
    LocalFile() { std::ofstream(path, std::ios::binary) << content; }

    // The file as a file URL, with its drive letter where it has one ("file:///C:/...").
    std::string url() const {
        const std::string generic = path.generic_string();
        return (generic.starts_with('/') ? "file://" : "file:///") + generic;
    }

    test::TemporaryFolder folder;
    std::filesystem::path path = folder.path() / "local.txt";
    std::string content = "local file content";
};

TEST(WebRequest, OnlyUrlSendsTheStandardHeadersInOrder) {
    RawHttpServer server([](const std::string&) { return okResponse("hello"); });
    const std::string url = server.url("/?type=cxjf&usename=a");
    const WebReply reply = sendWebRequest({.url = url});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "hello");
    EXPECT_EQ(reply.failure, WebFailure::None);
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
    EXPECT_EQ(reply.failure, WebFailure::None);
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

// Followed one hop at a time, redirects change the method as libcurl did when it followed them:
// a POST answered 301, 302 or 303 comes back as a GET without its body, 303 does that to any method
// but HEAD, 307 and 308 keep method and body; a chain longer than ten hops fails.
TEST(WebRequest, RedirectsKeepOrChangeTheMethod) {
    RawHttpServer server([](const std::string& raw) {
        const std::string line = requestLine(raw);
        for (const char* status : {"301", "302", "303", "307", "308"}) {
            if (line.find(std::string(" /") + status + " ") != std::string::npos) {
                return RawHttpServer::response(std::string("HTTP/1.1 ") + status + " Redirect", "Location: /final\r\n",
                                               "");
            }
        }
        if (line.find(" /loop") != std::string::npos) {
            return RawHttpServer::response("HTTP/1.1 302 Found", "Location: /loop\r\n", "");
        }
        return okResponse("arrived");
    });
    const struct {
        int method;
        std::string path;
        std::string finalLine;
        std::string finalBody;
    } cases[] = {
        {1, "/301", "GET /final HTTP/1.1", ""},     {1, "/302", "GET /final HTTP/1.1", ""},
        {1, "/303", "GET /final HTTP/1.1", ""},     {1, "/307", "POST /final HTTP/1.1", "a=1"},
        {1, "/308", "POST /final HTTP/1.1", "a=1"}, {3, "/302", "PUT /final HTTP/1.1", "a=1"},
        {3, "/303", "GET /final HTTP/1.1", ""},     {2, "/303", "HEAD /final HTTP/1.1", ""},
    };
    for (const auto& c : cases) {
        const WebReply reply = sendWebRequest({.url = server.url(c.path), .method = c.method, .bodyText = "a=1"});
        const std::string what = std::to_string(c.method) + c.path;
        EXPECT_EQ(reply.status, 200) << what;
        const std::string hop = server.requests().back();
        EXPECT_EQ(requestLine(hop), c.finalLine) << what;
        EXPECT_EQ(bodyOf(hop), c.finalBody) << what;
    }
    const std::size_t before = server.requests().size();
    const WebReply loop = sendWebRequest({.url = server.url("/loop")});
    EXPECT_EQ(loop.failure, WebFailure::Transport);
    EXPECT_EQ(loop.status, 0);
    EXPECT_EQ(server.requests().size() - before, 11u);
}

// What must never reach another host: the secrets of the request that was redirected.
void expectNothingSecretIn(const std::string& raw, const std::string& what) {
    for (const char* secret : {"Secret123", "usename=u", "session=abc"}) {
        EXPECT_EQ(raw.find(secret), std::string::npos) << what << " got " << secret << ":\n" << raw;
    }
    for (const std::string& line : headerLines(raw)) {
        for (const char* field : {"Referer:", "Cookie:", "Authorization:", "Proxy-Authorization:"}) {
            EXPECT_FALSE(line.starts_with(field)) << what << ": " << line;
        }
    }
}

// A redirect that leaves the request's scheme, host and port takes none of its Referer, cookies or
// credentials along; one within them carries everything as the first request did.
TEST(WebRequest, RedirectsToAnotherHostCarryNoSecrets) {
    RawHttpServer otherHost([](const std::string&) { return okResponse("landed"); }, {.address = "127.0.0.2"});
    RawHttpServer otherPort([](const std::string&) { return okResponse("landed"); });
    RawHttpServer server([&](const std::string& raw) {
        const std::string line = requestLine(raw);
        const auto redirect = [](const std::string& status, const std::string& location) {
            return RawHttpServer::response("HTTP/1.1 " + status, "Location: " + location + "\r\n", "moved");
        };
        if (line.starts_with("GET /absolute")) return redirect("302 Found", otherHost.url("/landing"));
        if (line.starts_with("GET /scheme-relative"))
            return redirect("302 Found", "//" + otherHost.authority() + "/landing");
        if (line.starts_with("GET /other-port")) return redirect("307 Temporary Redirect", otherPort.url("/landing"));
        // Back to the first host after a stranger's hop: it is the first host again.
        if (line.starts_with("GET /same-host")) return redirect("301 Moved Permanently", "/final");
        return okResponse("arrived");
    });
    const std::string query = "?type=cxjf&usename=u&password=Secret123";
    const struct {
        std::string path;
        const RawHttpServer* landing;
    } cases[] = {
        {"/absolute", &otherHost},
        {"/scheme-relative", &otherHost},
        {"/other-port", &otherPort},
    };
    std::size_t landed = 0;
    for (const auto& c : cases) {
        const WebReply reply = sendWebRequest({.url = server.url(c.path + query), .cookies = "session=abc"});
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(reply.body, "landed") << c.path;
        EXPECT_EQ(reply.failure, WebFailure::None) << c.path;
        landed += 1;
        const std::vector<std::string> requests = c.landing->requests();
        ASSERT_FALSE(requests.empty()) << c.path;
        EXPECT_EQ(requestLine(requests.back()), "GET /landing HTTP/1.1") << c.path;
        expectNothingSecretIn(requests.back(), c.path);
    }
    EXPECT_EQ(otherHost.requests().size() + otherPort.requests().size(), landed);

    // Within the first host the redirect is followed as before: Referer, cookies and all.
    const std::string first = server.url("/same-host" + query);
    const WebReply same = sendWebRequest({.url = first, .cookies = "session=abc"});
    EXPECT_EQ(same.status, 200);
    EXPECT_EQ(same.body, "arrived");
    const std::string hop = server.requests().back();
    EXPECT_EQ(requestLine(hop), "GET /final HTTP/1.1");
    const std::vector<std::string> lines = headerLines(hop);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Referer: " + first), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cookie: session=abc"), lines.end());
}

// Through a proxy, the proxy's credentials go with the first host's requests only.
TEST(WebRequest, ProxyCredentialsStayWithTheFirstHost) {
    RawHttpServer proxy([](const std::string& raw) {
        if (requestLine(raw).starts_with("GET http://goods.example/")) {
            return RawHttpServer::response("HTTP/1.1 302 Found", "Location: http://other.example/landing\r\n", "");
        }
        return okResponse("landed");
    });
    const WebReply reply = sendWebRequest({.url = "http://goods.example/?usename=u&password=Secret123",
                                           .cookies = "session=abc",
                                           .proxy = proxy.authority(),
                                           .proxyUser = "Aladdin",
                                           .proxyPassword = "open sesame"});
    EXPECT_EQ(reply.body, "landed");
    ASSERT_EQ(proxy.requests().size(), 2u);
    const std::vector<std::string> first = headerLines(proxy.requests()[0]);
    EXPECT_NE(std::find(first.begin(), first.end(), "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="),
              first.end());
    EXPECT_EQ(requestLine(proxy.requests()[1]), "GET http://other.example/landing HTTP/1.1");
    expectNothingSecretIn(proxy.requests()[1], "the hop to other.example");
}

// Any other scheme is refused before anything is opened, read or sent.
TEST(WebRequest, OnlyHttpAndHttpsAreRequested) {
    const LocalFile file;
    RawHttpServer server([](const std::string&) { return okResponse("served"); });
    const std::string local = "127.0.0.1:" + std::to_string(server.port());
    const std::string urls[] = {
        file.url(),
        "ftp://" + local + "/",
        "dict://" + local + "/d:word",
        "gopher://" + local + kSmuggledRequest,
        "tftp://" + local + "/file",
        "smtp://" + local,
        "ldap://" + local,
        // The path part in URL form, also where the path starts with a drive letter.
        "scp://" + local + "/" + file.path.relative_path().generic_string(),
        "nosuchscheme://" + local + "/",
    };
    for (const std::string& url : urls) {
        // The short time-out only bounds a client that would connect after all.
        const WebReply reply = sendWebRequest({.url = url, .timeoutSeconds = 1});
        EXPECT_EQ(reply.failure, WebFailure::SchemeRefused) << url;
        EXPECT_EQ(reply.status, 0) << url;
        EXPECT_EQ(reply.body, "") << url;
        EXPECT_EQ(reply.replyHeaders, "") << url;
    }
    // The scheme is compared without letter case, and none of the above reached the server.
    EXPECT_EQ(sendWebRequest({.url = "HTTP://" + local + "/after"}).body, "served");
    EXPECT_EQ(requestLines(server), (std::vector<std::string>{"GET /after HTTP/1.1"}));

    // An http server that answers without a status line fails the transfer; its scheme was fine.
    RawHttpServer notHttp([](const std::string&) { return std::string("no status line\r\n\r\n"); });
    EXPECT_EQ(sendWebRequest({.url = notHttp.url()}).failure, WebFailure::Transport);
}

TEST(WebRequest, RedirectsOnlyToHttpOrHttps) {
    const LocalFile file;
    RawHttpServer server([&](const std::string& raw) {
        const std::string line = requestLine(raw);
        const std::string local = "127.0.0.1:" + std::to_string(server.port());
        const auto redirect = [](const std::string& location) {
            return RawHttpServer::response("HTTP/1.1 302 Found", "Location: " + location + "\r\n", "moved");
        };
        if (line.starts_with("GET /to-file ")) return redirect(file.url());
        if (line.starts_with("GET /to-ftp ")) return redirect("ftp://" + local + "/");
        if (line.starts_with("GET /to-dict ")) return redirect("dict://" + local + "/d:word");
        if (line.starts_with("GET /to-gopher ")) return redirect("gopher://" + local + kSmuggledRequest);
        if (line.starts_with("GET /to-http ")) return redirect("http://" + local + "/final");
        if (line.starts_with("GET /to-malformed ")) return redirect("http://[not-an-address]/");
        return okResponse("arrived");
    });
    const struct {
        std::string path;
        bool noRedirect;
        int status;
        std::string body;
        WebFailure failure;
    } cases[] = {
        {"/to-file", false, 0, "", WebFailure::SchemeRefused},
        {"/to-ftp", false, 0, "", WebFailure::SchemeRefused},
        {"/to-dict", false, 0, "", WebFailure::SchemeRefused},
        {"/to-gopher", false, 0, "", WebFailure::SchemeRefused},
        {"/to-http", false, 200, "arrived", WebFailure::None},
        // A broken http URL fails the transfer; its scheme was fine.
        {"/to-malformed", false, 0, "", WebFailure::Transport},
        // Not followed, a redirect is an ordinary reply whatever it points to.
        {"/to-file", true, 302, "moved", WebFailure::None},
    };
    for (const auto& c : cases) {
        const WebReply reply =
            sendWebRequest({.url = server.url(c.path), .noRedirect = c.noRedirect, .timeoutSeconds = 1});
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_EQ(reply.body, c.body) << c.path;
        EXPECT_EQ(reply.failure, c.failure) << c.path;
    }
    // Only the redirect to http went anywhere.
    EXPECT_EQ(requestLines(server),
              (std::vector<std::string>{"GET /to-file HTTP/1.1", "GET /to-ftp HTTP/1.1", "GET /to-dict HTTP/1.1",
                                        "GET /to-gopher HTTP/1.1", "GET /to-http HTTP/1.1", "GET /final HTTP/1.1",
                                        "GET /to-malformed HTTP/1.1", "GET /to-file HTTP/1.1"}));
}

// A body ends the transfer as soon as it would pass the request's budget, whether its length is
// stated, streamed in chunks or runs up to the connection's end.
TEST(WebRequest, RepliesOverTheSizeBudgetAreAbandoned) {
    constexpr std::size_t kBudget = 1000;
    const std::string atBudget(kBudget, 'x');
    const std::string untilClosed = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    const std::string statesTooMuch = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n";
    const auto chunked = [](std::size_t chunks, std::size_t chunkBytes) {
        char size[16];
        const auto written = std::to_chars(size, size + sizeof size, chunkBytes, 16);
        std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (std::size_t i = 0; i < chunks; ++i) {
            response += std::string(size, written.ptr) + "\r\n" + std::string(chunkBytes, 'x') + "\r\n";
        }
        return response + "0\r\n\r\n";
    };
    const struct {
        const char* what;
        int method;
        std::string response;
        int status;
        std::string body;
        WebFailure failure;
    } cases[] = {
        {"stated length at the budget", 0, okResponse(atBudget), 200, atBudget, WebFailure::None},
        {"stated length one byte over", 0, okResponse(atBudget + "x"), 0, "", WebFailure::TooLarge},
        // Refused on the stated length alone: the few bytes that follow are never waited for.
        {"stated length over, short body", 0, statesTooMuch + "xxxxxxxxxx", 0, "", WebFailure::TooLarge},
        {"no length, at the budget", 0, untilClosed + atBudget, 200, atBudget, WebFailure::None},
        {"no length, over", 0, untilClosed + std::string(5 * kBudget, 'x'), 0, "", WebFailure::TooLarge},
        {"chunks at the budget", 0, chunked(10, 100), 200, atBudget, WebFailure::None},
        {"small chunks over together", 0, chunked(20, 100), 0, "", WebFailure::TooLarge},
        // HEAD: the stated length belongs to a body that never comes.
        {"HEAD with a stated length over", 2, statesTooMuch, 200, "", WebFailure::None},
    };
    std::vector<std::string> responses;
    for (const auto& c : cases) responses.push_back(c.response);
    // "/<case number>" picks the response.
    RawHttpServer server([&responses](const std::string& raw) {
        const std::string line = requestLine(raw);
        const std::size_t begin = line.find('/') + 1;
        return responses.at(std::stoul(line.substr(begin, line.find(' ', begin) - begin)));
    });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const WebReply reply = sendWebRequest(
            {.url = server.url("/" + std::to_string(i)), .method = c.method, .maximumReplyBytes = kBudget});
        EXPECT_EQ(reply.status, c.status) << c.what;
        EXPECT_EQ(reply.body, c.body) << c.what;
        EXPECT_EQ(reply.failure, c.failure) << c.what;
        if (c.failure != WebFailure::None) {
            EXPECT_EQ(reply.replyHeaders, "") << c.what;
        }
    }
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
        EXPECT_EQ(reply.failure, WebFailure::Transport) << url;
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
    EXPECT_EQ(reply.failure, WebFailure::Transport);

    // A session keeps the time-out last set on it for a request that leaves time-outs alone (-1).
    WebSession session;
    EXPECT_EQ(sendWebRequest({.url = server.url(), .timeoutSeconds = 1, .requestObject = &session}).body, "late");
    const WebReply kept = sendWebRequest({.url = slow.url(), .timeoutSeconds = -1, .requestObject = &session});
    EXPECT_EQ(kept.status, 0);
    slow.release();
}

// A reply that keeps coming, a byte at a time, is cut off at the request's deadline: no pause is
// long enough for the idle time-out, and the whole reply would take five seconds.
TEST(WebRequest, DeadlineEndsAReplyThatNeverStopsDripping) {
    RawHttpServer dripping([](const std::string&) { return okResponse(std::string(100, 'x')); },
                           {.pauseBetweenBytes = 50ms});
    const WebReply reply = sendWebRequest({.url = dripping.url(), .timeoutSeconds = 2, .deadline = 300ms});
    EXPECT_EQ(reply.failure, WebFailure::DeadlinePassed);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.replyHeaders, "");

    // The deadline counts the redirects too: each hop is quick, the chain is not.
    RawHttpServer slowChain(
        [](const std::string&) {
            return RawHttpServer::response("HTTP/1.1 302 Found", "Location: /again\r\n", std::string(4, 'x'));
        },
        {.pauseBetweenBytes = 5ms});
    EXPECT_EQ(sendWebRequest({.url = slowChain.url(), .deadline = 1000ms}).failure, WebFailure::DeadlinePassed);

    // Within its deadline a reply is the reply.
    RawHttpServer quick([](const std::string&) { return okResponse("whole"); });
    EXPECT_EQ(sendWebRequest({.url = quick.url(), .deadline = 10s}).body, "whole");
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
    EXPECT_EQ(reply.failure, WebFailure::Stopped);
    server.release();

    // A stop requested before the call sends nothing.
    const WebReply early = sendWebRequest({.url = server.url()}, stop.get_token());
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.failure, WebFailure::Stopped);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(WebRequest, CertificatesAreVerified) {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    GTEST_SKIP() << "no TLS server here: the Windows build's cpp-httplib is built without OpenSSL";
#else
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
    // Until the loop runs, stop() would not end it.
    ASSERT_TRUE(test::becomesTrue([&] { return server.is_running(); }));

    const WebReply reply = sendWebRequest({.url = "https://127.0.0.1:" + std::to_string(port) + "/"});
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.failure, WebFailure::Transport);
    EXPECT_EQ(served, 0);
    server.stop();
    thread.join();
#endif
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

// The edges where the merge steps decide: names looked up in the list as it grows, and empty
// items, which the splits keep everywhere but last.
TEST(MergeCookieLists, EdgesFollowTheSteps) {
    const struct {
        const char* what;
        std::string sent;
        std::string received;
        std::string merged;
    } cases[] = {
        {"the documented example", "a=1; b=2;", "b=3; c=deleted", "b=3; a=1"},
        {"a name the sent text repeats: the first counts", "a=1; a=2", "", "a=1"},
        {"repeats after other names, behind the received ones", "a=1; x=0; a=2", "b=9", "b=9; a=1; x=0"},
        {"a deleted sent item still claims its name", "a=deleted; a=1", "", ""},
        {"received repeats of a name stay, equal items once", "", "b=1; b=2; b=1", "b=1; b=2"},
        {"an empty first sent item keeps its separator", "; e=5", "", "; e=5"},
        {"an empty first received item keeps its separator", "", "; e=5", "; e=5"},
        {"an empty item between two others stays", "a=1; ; b=2", "", "a=1; ; b=2"},
        {"empty items are one name: the first stays", "; a=1; ; b=2", "", "; a=1; b=2"},
        {"an empty sent item is not appended after an empty received one", "; s=1", "; r=1", "; r=1; s=1"},
        {"an item \"=x\" has the empty name too", "; e=5", "=x", "=x; e=5"},
        {"an empty item left last falls away", "a=1; ; ", "", "a=1"},
        {"also when a deleted item came after it", "; x=deleted", "", ""},
        {"two empty items last leave one, and a final separator", "", "a=1; ; ;", "a=1; "},
        {"separators alone give nothing", ";", "; ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mergeCookieLists(c.sent, c.received), c.merged) << c.what;
    }
}

}  // namespace
}  // namespace goods::linkclient
