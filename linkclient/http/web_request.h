// One synchronous HTTP request: the only way linkclient talks to the network.
//
// Texts are GBK byte strings throughout and are sent as they are. Only http and https are requested,
// also where a redirect points. A redirect within the request's scheme, host and port carries the
// request's headers, cookies and credentials as the first request did; one that leaves them
// carries none of its Referer (which holds the whole URL, query and password included), Cookie,
// Authorization or credentials, for the server or the proxy. The call never throws: a request that cannot be completed
// (no route, refused, timed out, certificate or protocol failure, another scheme, a reply over its size budget, past
// its deadline, stopped) gives an empty reply with status 0, and WebReply::failure says which.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace goods::linkclient {

// The method numbers callers pass; any other number sends GET.
enum class HttpMethod : int {
    Get = 0,
    Post = 1,
    Head = 2,
    Put = 3,
    Options = 4,
    Delete = 5,
    Trace = 6,
    Connect = 7,
    Patch = 8
};

// What a request object keeps between calls that share it: open connections and the time-outs last
// set on it (see WebRequest::timeoutSeconds). Move-only; one thread at a time.
class WebSession {
public:
    WebSession();
    ~WebSession();
    WebSession(WebSession&& other) noexcept;
    WebSession& operator=(WebSession&& other) noexcept;
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    struct Handles;  // the transfer library's handles, defined by the implementation alone

private:
    friend struct WebSessionAccess;
    std::unique_ptr<Handles> handles_;
};

// The most body bytes a reply may have unless a request says otherwise: far above any reply the
// service sends, yet a bound on the memory one request can take.
inline constexpr std::size_t kDefaultMaximumReplyBytes = std::size_t{1} << 30;  // 1 GiB

// Why a request gave the empty reply, so that a caller can tell the user more than "nothing came".
enum class WebFailure {
    None,            // a reply arrived (of any status)
    SchemeRefused,   // the URL, or a redirect, asked for a scheme other than http or https
    TooLarge,        // the body passed WebRequest::maximumReplyBytes, or did not fit in memory
    Stopped,         // a stop was requested
    DeadlinePassed,  // the whole request took longer than WebRequest::deadline
    Transport,       // anything else: no route, refused connection, time-out, TLS or protocol failure
};

// The settings of one request. Only url is required; the rest keeps the defaults below.
struct WebRequest {
    std::string url{};
    int method = static_cast<int>(HttpMethod::Get);
    std::string bodyText{};                // sent when bodyBytes is empty
    std::optional<std::string> cookies{};  // "Cookie" header text; none: no Cookie header at all
    std::string extraHeaders{};            // "Name: value" lines separated by "\r\n"
    bool noRedirect = false;
    std::string bodyBytes{};  // wins over bodyText when not empty
    std::string proxy{};      // "host:port"; empty: no proxy
    // -1 leaves the session's own time-outs (none on a fresh one); 0 or below means 15 s; above,
    // that many seconds, held at 2147483647 ms. The value applies to name resolution and connect,
    // and as the longest time no byte may move while sending or receiving.
    std::int64_t timeoutSeconds = 0;
    std::string proxyUser{};
    std::string proxyPassword{};
    int credentialTarget = 1;             // 1: the proxy (with a Basic header); 0: the server
    WebSession* requestObject = nullptr;  // reuse this session instead of a fresh one
    bool mergeCookies = true;             // only when cookies is given
    bool completeHeaders = true;          // add the standard lines extraHeaders lacks
    bool capitaliseHeaderNames = true;    // "accept-language" -> "Accept-Language"
    // The transfer is abandoned (TooLarge) as soon as the body would pass this many bytes, or at
    // once when the reply states a longer Content-Length. Header lines are bounded by libcurl.
    std::size_t maximumReplyBytes = kDefaultMaximumReplyBytes;
    // The longest the whole request may take, redirects included, however steadily bytes come (a
    // reply dripping one byte at a time never trips the time-out above); then it is abandoned
    // (DeadlinePassed). Zero or below: no deadline.
    std::chrono::milliseconds deadline{0};
};

struct WebReply {
    std::string body{};
    std::string replyHeaders{};  // the final response's header lines, each ending in "\r\n"
    int status = 0;
    std::string replyCookies{};  // "name=value" items of the Set-Cookie lines, or the merged list
    // The request's cookie text as the call rewrote it (every "Cookie:" removed, then merged);
    // none when the request gave none.
    std::optional<std::string> cookies{};
    // None when a reply arrived; otherwise why the reply is empty (status 0, no headers, no body).
    WebFailure failure = WebFailure::None;
};

// Sends the request and waits for the whole reply. A stop requested on the token, from any thread,
// abandons the transfer at once and gives the empty reply.
WebReply sendWebRequest(const WebRequest& request, std::stop_token stop = {});

// Received cookies first (they win by name), then the sent ones whose name is not yet in the list
// (so of a name the sent text repeats, the first counts); items ending in "=deleted" are dropped,
// and of equal items the first is kept. Both texts are trimmed and split at "; " (a final ";"
// ends the text), and the result is joined with "; ". Empty items count as items: one before a
// kept item stays, so "; e=5" stays "; e=5"; the last item of the list falls away when it is empty.
std::string mergeCookieLists(std::string_view sentCookies, std::string_view receivedCookies);

}  // namespace goods::linkclient
