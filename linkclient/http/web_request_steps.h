// The steps of sendWebRequest that do not touch the network, open to the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkclient/http/web_request.h"

namespace goods::linkclient::detail {

// "GET" for numbers outside 0..8.
std::string_view methodName(int method);

// The time-out applied to every phase, in milliseconds; none for -1 (the session's own apply).
std::optional<std::int64_t> timeoutMilliseconds(std::int64_t timeoutSeconds);

// Leading and trailing ASCII spaces and GBK full-width spaces (A1 A1) removed; tabs stay.
std::string trimSpaces(std::string_view text);

struct HeaderField {
    std::string name;
    std::string value;
};

struct RequestHeaders {
    // In the order they are set; a name set again (letter case ignored) keeps its first place.
    std::vector<HeaderField> fields;
    // The request's cookie text after every "Cookie:" was taken out; none when it gave none.
    std::optional<std::string> cookies;
};

// The header lines of a request: the standard lines extraHeaders lacks, capitalised names,
// the proxy's Basic credentials, the Cookie header, then every remaining line but
// "Connection: keep-alive".
RequestHeaders requestHeaders(const WebRequest& request);

// True when both URLs name the same scheme, host and port (a port left out is the scheme's own;
// letter case does not count): a redirect between them stays with the host the request was for.
// False when either is no URL.
bool sameOrigin(std::string_view firstUrl, std::string_view otherUrl);

// The fields a request may carry to a host other than its own: every field but those that hold
// its secrets (Referer, which holds the whole URL and so its query; Cookie; Authorization;
// Proxy-Authorization).
std::vector<HeaderField> fieldsForOtherHosts(const std::vector<HeaderField>& fields);

// The "name=value" items of the reply's Set-Cookie lines (up to the first ";" of each; a line
// without one gives nothing), joined with "; ".
std::string cookiesFromReplyHeaders(std::string_view replyHeaders);

}  // namespace goods::linkclient::detail
