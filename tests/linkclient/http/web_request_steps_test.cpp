#include "linkclient/http/web_request_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace goods::linkclient {
namespace {

using detail::HeaderField;

std::vector<std::string> lines(const std::vector<HeaderField>& fields) {
    std::vector<std::string> result;
    for (const HeaderField& field : fields) result.push_back(field.name + ": " + field.value);
    return result;
}

const std::string kUserAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

TEST(WebRequestSteps, MethodNumbersOutsideTheTableSendGet) {
    const struct {
        int method;
        std::string name;
    } cases[] = {{0, "GET"},   {1, "POST"},    {2, "HEAD"},  {3, "PUT"}, {4, "OPTIONS"}, {5, "DELETE"},
                 {6, "TRACE"}, {7, "CONNECT"}, {8, "PATCH"}, {9, "GET"}, {-1, "GET"},    {1000, "GET"}};
    for (const auto& c : cases) EXPECT_EQ(detail::methodName(c.method), c.name) << c.method;
}

TEST(WebRequestSteps, TimeoutRule) {
    const struct {
        std::int64_t seconds;
        std::optional<std::int64_t> milliseconds;
    } cases[] = {
        {-1, std::nullopt},
        {0, 15000},
        {-5, 15000},
        {-2, 15000},
        {1, 1000},
        {20, 20000},
        {2147483, 2147483000},
        {2147484, 2147483647},
        {99999999, 2147483647},
        {INT64_MAX, 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::timeoutMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

TEST(WebRequestSteps, TrimsAsciiAndFullWidthSpacesOnly) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\xA1\xA1 a \xA1\xA1", "a"},
        {"\ta\t", "\ta\t"},
        {"", ""},
        {"   ", ""},
        // B0 A1 is one character: its second byte and the A1 after it are no full-width space.
        {"\xB0\xA1\xA1", "\xB0\xA1\xA1"},
        {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::trimSpaces(c.text), c.trimmed) << c.text;
}

TEST(WebRequestSteps, OnlyUrlGivesTheFourStandardLines) {
    WebRequest request{.url = "http://h:1/p?q=1"};
    EXPECT_EQ(
        lines(detail::requestHeaders(request).fields),
        (std::vector<std::string>{"Accept: */*", "Referer: http://h:1/p?q=1", "Accept-Language: zh-cn", kUserAgent}));
    EXPECT_EQ(detail::requestHeaders(request).cookies, std::nullopt);
}

TEST(WebRequestSteps, CompletesAndCapitalisesHeaders) {
    const struct {
        const char* what;
        WebRequest request;
        std::vector<std::string> expected;
    } cases[] = {
        {"content type for POST only",
         {.url = "u", .method = 1},
         {"Accept: */*", "Referer: u", "Accept-Language: zh-cn", kUserAgent,
          "Content-Type: application/x-www-form-urlencoded"}},
        {"the caller's lines win, in any letter case",
         {.url = "u", .method = 1, .extraHeaders = "content-type: text/plain\r\naccept: text/html\r\nreferer: r"},
         {"Content-Type: text/plain", "Accept: text/html", "Referer: r", "Accept-Language: zh-cn", kUserAgent}},
        {"no completion: names capitalised, keep-alive skipped",
         {.url = "u", .extraHeaders = "x-my-header: 1\r\nConnection: keep-alive", .completeHeaders = false},
         {"X-My-Header: 1"}},
        {"keep-alive is skipped only as written",
         {.url = "u",
          .extraHeaders = "a: 1\r\nConnection: Keep-Alive\r\nconnection: keep-alive",
          .completeHeaders = false},
         {"A: 1", "Connection: Keep-Alive"}},
        // The name's first byte is a space here, so only the piece after "-" gets its capital.
        {"names and values trimmed, lines without a colon dropped",
         {.url = "u", .extraHeaders = " x-a :  v w \r\nno colon here\r\n\r\nx-b:", .completeHeaders = false},
         {"x-A: v w", "X-B: "}},
        {"without capitalising, names stay and a lone line is read whole",
         {.url = "u", .extraHeaders = "x-one: a:b", .completeHeaders = false, .capitaliseHeaderNames = false},
         {"x-one: a:b"}},
        {"a name set again keeps its first place",
         {.url = "u", .extraHeaders = "X-A: 1\r\nx-b: 2\r\nx-a: 3", .completeHeaders = false},
         {"X-A: 3", "X-B: 2"}},
        {"nothing at all", {.url = "u", .completeHeaders = false}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(detail::requestHeaders(c.request).fields), c.expected) << c.what;
}

TEST(WebRequestSteps, CapitalisesEveryDashPieceAndNothingElse) {
    WebRequest request{.url = "u",
                       .extraHeaders = "\r\naccept-language: zh-cn\r\nx--y-1z: V\r\n\xD6\xD0-a: b",
                       .completeHeaders = false};
    EXPECT_EQ(lines(detail::requestHeaders(request).fields),
              (std::vector<std::string>{"Accept-Language: zh-cn", "X--Y-1z: V", "\xD6\xD0-A: b"}));
}

TEST(WebRequestSteps, ProxyCredentialsAndCookiesComeFirst) {
    WebRequest request{.url = "u",
                       .cookies = "Cookie: a=1; cookie:b=2",
                       .proxy = "127.0.0.1:8080",
                       .proxyUser = "Aladdin",
                       .proxyPassword = "open sesame"};
    const detail::RequestHeaders headers = detail::requestHeaders(request);
    EXPECT_EQ(lines(headers.fields),
              (std::vector<std::string>{"Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "Cookie:  a=1; b=2",
                                        "Accept: */*", "Referer: u", "Accept-Language: zh-cn", kUserAgent}));
    EXPECT_EQ(headers.cookies, " a=1; b=2");

    // No Basic line without a proxy, without a user, or for server credentials.
    for (WebRequest other : {WebRequest{.url = "u", .proxyUser = "x"}, WebRequest{.url = "u", .proxy = "p:1"},
                             WebRequest{.url = "u", .proxy = "p:1", .proxyUser = "x", .credentialTarget = 0}}) {
        for (const HeaderField& field : detail::requestHeaders(other).fields)
            EXPECT_NE(field.name, "Proxy-Authorization");
    }
}

TEST(WebRequestSteps, EmptyCookieTextStillSetsTheHeader) {
    const detail::RequestHeaders headers =
        detail::requestHeaders({.url = "u", .cookies = "", .completeHeaders = false});
    EXPECT_EQ(lines(headers.fields), (std::vector<std::string>{"Cookie: "}));
    EXPECT_EQ(headers.cookies, "");
}

TEST(WebRequestSteps, ReplyCookiesAreTheNameValueOfEachSetCookieLine) {
    const struct {
        std::string headers;
        std::string cookies;
    } cases[] = {
        {"Set-Cookie: a=1; path=/\r\n", "a=1"},
        {"Set-Cookie: b=2\r\n", ""},
        {"Content-Type: text/plain\r\nset-cookie:  a=1 ;x\r\nSET-COOKIE: c=3;\r\nX-Set-Cookie: d=4;\r\n", "a=1; c=3"},
        {"Set-Cookie: ;path=/\r\nSet-Cookie: e=5; Secure\r\n", "; e=5"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::cookiesFromReplyHeaders(c.headers), c.cookies) << c.headers;
}

// The host a request was for: scheme, host and port, the scheme's own port when none is given.
TEST(WebRequestSteps, SameOriginComparesSchemeHostAndPort) {
    const struct {
        std::string first;
        std::string other;
        bool same;
    } cases[] = {
        {"http://service.example:5488/?type=cxjf", "http://service.example:5488/landing", true},
        {"http://service.example/a", "http://SERVICE.example:80/b", true},
        {"HTTP://service.example/a", "http://service.example/b", true},
        {"https://service.example/a", "https://service.example:443/b", true},
        {"service.example:5488/a", "http://service.example:5488/b", true},
        {"http://service.example:5488/a", "http://other.example:5488/b", false},
        {"http://service.example:5488/a", "http://service.example:5489/b", false},
        {"http://service.example/a", "https://service.example/b", false},
        {"http://service.example:443/a", "https://service.example/b", false},
        {"http://127.0.0.1:5488/a", "http://127.0.0.2:5488/b", false},
        {"http://u:p@service.example/a", "http://service.example/b", true},
        {"http://service.example/a", "not a url", false},
        {"", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::sameOrigin(c.first, c.other), c.same) << c.first << " " << c.other;
}

TEST(WebRequestSteps, OtherHostsGetNoSecretFields) {
    const std::vector<HeaderField> fields = {{"Accept", "*/*"},
                                             {"Referer", "http://a/?password=x"},
                                             {"cookie", "s=1"},
                                             {"AUTHORIZATION", "Basic eA=="},
                                             {"Proxy-Authorization", "x"},
                                             {"X-My-Header", "1"},
                                             {"User-Agent", "agent"}};
    EXPECT_EQ(lines(detail::fieldsForOtherHosts(fields)),
              (std::vector<std::string>{"Accept: */*", "X-My-Header: 1", "User-Agent: agent"}));
}

}  // namespace
}  // namespace goods::linkclient
