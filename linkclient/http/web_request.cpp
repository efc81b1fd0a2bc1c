#include "linkclient/http/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "common/base64.h"
#include "common/gbk.h"
#include "common/stoppable_wait.h"
#include "common/text.h"
#include "linkclient/http/web_request_steps.h"

namespace goods::linkclient {

// ---- Handles ---------------------------------------------------------------------------------

struct WebSession::Handles {
    Handles() noexcept : easy(curl_easy_init()), multi(curl_multi_init()) {}
    ~Handles() noexcept {
        if (multi != nullptr) curl_multi_cleanup(multi);
        if (easy != nullptr) curl_easy_cleanup(easy);
    }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

    bool ok() const noexcept { return easy != nullptr && multi != nullptr; }

    CURL* easy;
    CURLM* multi;
    // The time-out last set through this session; a request with timeoutSeconds -1 keeps it.
    std::optional<std::int64_t> ownTimeoutMilliseconds;
};

struct WebSessionAccess {
    static WebSession::Handles* handles(WebSession& session) noexcept { return session.handles_.get(); }
};

namespace {

// libcurl must be set up once before any thread uses it.
bool transferLibraryReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

}  // namespace

WebSession::WebSession() {
    if (!transferLibraryReady()) return;
    try {
        auto handles = std::make_unique<Handles>();
        if (handles->ok()) handles_ = std::move(handles);
    } catch (const std::bad_alloc&) {
        // No session: every request through it gives the empty reply.
    }
}

WebSession::~WebSession() = default;
WebSession::WebSession(WebSession&& other) noexcept = default;
WebSession& WebSession::operator=(WebSession&& other) noexcept = default;

// ---- Steps without the network ---------------------------------------------------------------

namespace detail {
namespace {

constexpr std::array<std::string_view, 9> kMethodNames = {"GET",    "POST",  "HEAD",    "PUT",  "OPTIONS",
                                                          "DELETE", "TRACE", "CONNECT", "PATCH"};
constexpr std::int64_t kDefaultTimeoutMilliseconds = 15000;
constexpr std::int64_t kLongestTimeoutMilliseconds = 2147483647;

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

bool containsIgnoringCase(std::string_view text, std::string_view search) {
    return findText(text, search, 1, true) > 0;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Capital initial for each "-" piece of a header name; nothing else changes.
std::string capitaliseName(std::string_view name) {
    std::string result(name);
    bool pieceStart = true;
    for (char& c : result) {
        if (pieceStart) c = upperAscii(c);
        pieceStart = c == '-';
    }
    return result;
}

std::string capitaliseHeaderLines(std::string_view headerText) {
    std::string result;
    for (const std::string& line : splitText(headerText, "\r\n")) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (!result.empty()) result += "\r\n";
        result += capitaliseName(std::string_view(line).substr(0, colon));
        result.append(line, colon);
    }
    return result;
}

HeaderField fieldOfLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    return {trimSpaces(line.substr(0, colon)), trimSpaces(line.substr(colon + 1))};
}

// Setting a header again replaces its value, as the request objects of the platforms do.
void setField(std::vector<HeaderField>& fields, HeaderField field) {
    if (field.name.empty()) return;
    for (HeaderField& existing : fields) {
        if (existing.name.size() == field.name.size() && findText(existing.name, field.name, 1, true) == 1) {
            existing.value = std::move(field.value);
            return;
        }
    }
    fields.push_back(std::move(field));
}

}  // namespace

std::string_view methodName(int method) {
    if (method < 0 || method >= static_cast<int>(kMethodNames.size())) return kMethodNames[0];
    return kMethodNames[static_cast<std::size_t>(method)];
}

std::optional<std::int64_t> timeoutMilliseconds(std::int64_t timeoutSeconds) {
    if (timeoutSeconds == -1) return std::nullopt;
    if (timeoutSeconds <= 0) return kDefaultTimeoutMilliseconds;
    if (timeoutSeconds > kLongestTimeoutMilliseconds / 1000) return kLongestTimeoutMilliseconds;
    return timeoutSeconds * 1000;
}

std::string trimSpaces(std::string_view text) {
    // Walk whole characters so that the A1 A1 pair is never taken from inside two others.
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (text[begin] == ' ') {
            ++begin;
        } else if (text.substr(begin, 2) == kFullWidthSpace) {
            begin += 2;
        } else {
            break;
        }
    }
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const std::size_t length = gbk::characterLength(text, i);
        const std::string_view character = text.substr(i, length);
        i += length;
        if (character != " " && character != kFullWidthSpace) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

RequestHeaders requestHeaders(const WebRequest& request) {
    std::string headerText = request.extraHeaders;
    if (request.completeHeaders) {
        if (!containsIgnoringCase(headerText, "Accept:")) headerText += "\r\nAccept: */*";
        if (!containsIgnoringCase(headerText, "Referer:")) headerText += "\r\nReferer: " + request.url;
        if (!containsIgnoringCase(headerText, "Accept-Language:")) headerText += "\r\nAccept-Language: zh-cn";
        if (!containsIgnoringCase(headerText, "User-Agent:")) {
            headerText += "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
        }
        if (request.method == static_cast<int>(HttpMethod::Post) &&
            !containsIgnoringCase(headerText, "Content-Type:")) {
            headerText += "\r\nContent-Type: application/x-www-form-urlencoded";
        }
    }
    if (request.capitaliseHeaderNames) headerText = capitaliseHeaderLines(headerText);

    RequestHeaders result;
    if (!request.proxy.empty() && !request.proxyUser.empty() && request.credentialTarget == 1) {
        setField(result.fields,
                 {"Proxy-Authorization", "Basic " + base64Encode(request.proxyUser + ":" + request.proxyPassword)});
    }
    if (request.cookies) {
        std::string cookies = *request.cookies;
        if (containsIgnoringCase(cookies, "Cookie:")) cookies = replaceAll(cookies, "Cookie:", "", false);
        setField(result.fields, {"Cookie", cookies});
        result.cookies = std::move(cookies);
    }
    if (headerText.find("\r\n") == std::string::npos) {
        setField(result.fields, fieldOfLine(headerText));
    } else {
        for (const std::string& line : splitText(headerText, "\r\n")) {
            if (line.empty()) continue;
            HeaderField field = fieldOfLine(line);
            if (field.name == "Connection" && field.value == "keep-alive") continue;
            setField(result.fields, std::move(field));
        }
    }
    return result;
}

namespace {

// Owns a parsed URL.
struct UrlHandle {
    UrlHandle() noexcept : url(curl_url()) {}
    ~UrlHandle() noexcept {
        if (url != nullptr) curl_url_cleanup(url);
    }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;

    // The part, lower case (schemes and host names have no letter case); none when it is missing.
    std::optional<std::string> part(CURLUPart which, unsigned int flags = 0) const {
        char* text = nullptr;
        if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
        std::string result = lowerAscii(text);
        curl_free(text);
        return result;
    }

    CURLU* url;
};

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

// A URL without a scheme is taken as the transfer takes it (http, or what its host name suggests).
std::optional<Origin> originOf(std::string_view url) {
    const UrlHandle parsed;
    if (parsed.url == nullptr || curl_url_set(parsed.url, CURLUPART_URL, std::string(url).c_str(),
                                              CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    std::optional<std::string> scheme = parsed.part(CURLUPART_SCHEME);
    std::optional<std::string> host = parsed.part(CURLUPART_HOST);
    std::optional<std::string> port = parsed.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) return std::nullopt;
    return Origin{std::move(*scheme), std::move(*host), std::move(*port)};
}

}  // namespace

bool sameOrigin(std::string_view firstUrl, std::string_view otherUrl) {
    const std::optional<Origin> first = originOf(firstUrl);
    return first && first == originOf(otherUrl);
}

std::vector<HeaderField> fieldsForOtherHosts(const std::vector<HeaderField>& fields) {
    std::vector<HeaderField> kept;
    for (const HeaderField& field : fields) {
        const std::string name = lowerAscii(field.name);
        if (name == "referer" || name == "cookie" || name == "authorization" || name == "proxy-authorization") continue;
        kept.push_back(field);
    }
    return kept;
}

std::string cookiesFromReplyHeaders(std::string_view replyHeaders) {
    constexpr std::string_view kSetCookie = "set-cookie:";
    std::string cookies;
    bool first = true;
    for (const std::string& line : splitText(replyHeaders, "\r\n")) {
        if (findText(line, kSetCookie, 1, true) != 1) continue;
        const std::ptrdiff_t semicolon = findText(line, ";", static_cast<std::ptrdiff_t>(kSetCookie.size()) + 1);
        if (semicolon < 0) continue;
        if (!first) cookies += "; ";
        first = false;
        const std::size_t itemLength = static_cast<std::size_t>(semicolon) - 1 - kSetCookie.size();
        cookies += trimSpaces(std::string_view(line).substr(kSetCookie.size(), itemLength));
    }
    return cookies;
}

}  // namespace detail

std::string mergeCookieLists(std::string_view sentCookies, std::string_view receivedCookies) {
    // A text ending in ";" gets a space, so that the split drops the empty piece after it.
    const auto prepared = [](std::string_view text) {
        std::string trimmed = detail::trimSpaces(text);
        if (!trimmed.empty() && trimmed.back() == ';') trimmed += ' ';
        return trimmed;
    };
    const auto cookieName = [](std::string_view item) {
        return detail::trimSpaces(item.substr(0, std::min(item.find('='), item.size())));
    };

    std::vector<std::string> received = splitText(prepared(receivedCookies), "; ");
    std::vector<std::string> names;
    names.reserve(received.size());
    for (const std::string& item : received) names.push_back(cookieName(item));
    for (const std::string& item : splitText(prepared(sentCookies), "; ")) {
        std::string name = cookieName(item);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        // An appended item is looked up like a received one: a later sent item of its name is not taken.
        names.push_back(std::move(name));
        received.push_back(item);
    }

    // Each item not marked deleted is followed by "; ", then the last "; " goes. Joining and
    // splitting again is what decides the empty items: one before a kept item keeps its place,
    // an empty last one falls away with the split's empty last piece.
    constexpr std::string_view kDeleted = "=deleted";
    std::string joined;
    for (const std::string& item : received) {
        if (item.ends_with(kDeleted)) continue;
        joined += item;
        joined += "; ";
    }
    if (!joined.empty()) joined.resize(joined.size() - 2);

    std::vector<std::string> items = splitText(joined, "; ");
    distinctTexts(items);
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) result += "; ";
        result += items[i];
    }
    return result;
}

// ---- The transfer ----------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// Large enough for any reply a service sends in one piece; a stated length above it is not
// trusted for reserving memory ahead.
constexpr curl_off_t kLargestReservation = curl_off_t{256} << 20;
// The only schemes requested, for the URL and for every redirect: anything else (file, ftp, dict,
// gopher, ...) would let a server's redirect read local files or reach other services.
constexpr const char* kAllowedSchemes = "http,https";
// Redirects are followed here, one request at a time, rather than by libcurl: each hop decides
// what of the first request it may carry (libcurl would send the Referer, which holds the URL
// with the account and password, and the proxy's credentials to any host a reply names).
// The longest wait for network activity before the stop token is looked at again (no stop callback
// wakes the wait: see common/stoppable_wait.h).
constexpr long kPollMilliseconds = static_cast<long>(kStopCheckInterval.count());
constexpr long kMaximumRedirects = 10;

// Owns a libcurl header list.
class HeaderList {
public:
    HeaderList() = default;
    ~HeaderList() noexcept {
        if (list_ != nullptr) curl_slist_free_all(list_);
    }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;

    bool append(const std::string& line) {
        curl_slist* extended = curl_slist_append(list_, line.c_str());
        if (extended == nullptr) return false;
        list_ = extended;
        return true;
    }
    curl_slist* get() const noexcept { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// A libcurl header line for a field; "Name;" is how libcurl sends a header with an empty value.
std::string headerLine(const detail::HeaderField& field) {
    if (field.value.empty()) return field.name + ";";
    return field.name + ": " + field.value;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && findText(a, b, 1, true) == 1;
}

// What the callbacks fill while the transfer runs.
struct Transfer {
    CURL* easy = nullptr;
    std::size_t maximumBodyBytes = kDefaultMaximumReplyBytes;
    std::string body;
    std::string headers;
    bool reserved = false;
    bool tooLarge = false;  // the body passed its budget or did not fit in memory
    Clock::time_point lastActivity = Clock::now();
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* context) noexcept {
    auto* transfer = static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    transfer->lastActivity = Clock::now();
    // Counted here as well as by the stated length: a body sent without one (chunked, or up to the
    // connection's end) has no other bound.
    if (length > transfer->maximumBodyBytes - transfer->body.size()) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer as failed
    }
    try {
        if (!transfer->reserved) {
            transfer->reserved = true;
            curl_off_t stated = -1;
            if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &stated) == CURLE_OK &&
                stated > 0) {
                transfer->body.reserve(std::min(static_cast<std::size_t>(std::min(stated, kLargestReservation)),
                                                transfer->maximumBodyBytes));
            }
        }
        transfer->body.append(data, length);
    } catch (const std::bad_alloc&) {
        transfer->tooLarge = true;
        return 0;
    }
    return length;
}

std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* context) noexcept {
    auto* transfer = static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    transfer->lastActivity = Clock::now();
    const std::string_view line(data, length);
    try {
        // Every response (a redirect, "100 Continue", a proxy's answer) starts with its status line;
        // only the last response's headers are kept.
        if (line.starts_with("HTTP/")) {
            transfer->headers.clear();
            transfer->reserved = false;
        } else if (line != "\r\n" && line != "\n") {
            transfer->headers.append(line);
            if (!line.ends_with("\r\n")) {
                if (line.ends_with('\n')) transfer->headers.pop_back();
                transfer->headers += "\r\n";
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

// One request of the chain a redirect may start.
struct Hop {
    std::string url;
    std::string_view method;
    bool sendsBody = true;  // false once a redirect turned the request into a GET
    // The request's own scheme, host and port: the hop carries its headers and credentials.
    bool firstHost = true;
};

// The header lists of a request: for its own host, and for any other host a redirect leads to.
struct RequestLists {
    HeaderList firstHost;
    HeaderList firstHostProxy;
    HeaderList otherHosts;
};

// Sets every option of one hop; false when libcurl refuses one that matters.
bool configure(CURL* easy, const WebRequest& request, const Hop& hop, const std::string& body,
               const RequestLists& lists, Transfer& transfer, std::optional<std::int64_t> timeout) {
    bool ok = true;
    const auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };

    set(CURLOPT_URL, hop.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_WRITEFUNCTION, &receiveBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &receiveHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // Certificates are checked: a reply from an impostor is no reply.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_HTTPHEADER, (hop.firstHost ? lists.firstHost : lists.otherHosts).get());
    // Headers for the proxy go only to the proxy, never through a tunnel to the server.
    set(CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
    set(CURLOPT_PROXYHEADER, hop.firstHost ? lists.firstHostProxy.get() : nullptr);
    if (timeout) {
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(*timeout));
    }

    const std::string_view method = hop.method;
    const std::string_view sent = hop.sendsBody ? std::string_view(body) : std::string_view();
    // A stated length over the budget ends the transfer before any of the body is read; 0 sets no
    // limit, for HEAD, whose reply states the length of a body that never comes.
    const auto largestOffset = static_cast<std::uintmax_t>(std::numeric_limits<curl_off_t>::max());
    const auto budget = static_cast<curl_off_t>(std::min<std::uintmax_t>(request.maximumReplyBytes, largestOffset));
    set(CURLOPT_MAXFILESIZE_LARGE, method == "HEAD" ? curl_off_t{0} : budget);
    if (method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDS, sent.data());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
    } else if (sent.empty()) {
        if (method == "GET") {
            set(CURLOPT_HTTPGET, 1L);
        } else {
            set(CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
        }
    } else {
        set(CURLOPT_POSTFIELDS, sent.data());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
        set(CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
    }

    if (!request.proxy.empty()) set(CURLOPT_PROXY, request.proxy.c_str());
    // Credentials are the first host's (or, for a proxy, given for the first host's requests).
    if (hop.firstHost && !request.proxy.empty() && !request.proxyUser.empty()) {
        if (request.credentialTarget == 1) {
            set(CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
            set(CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
            set(CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        } else if (request.credentialTarget == 0) {
            set(CURLOPT_USERNAME, request.proxyUser.c_str());
            set(CURLOPT_PASSWORD, request.proxyPassword.c_str());
            set(CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        }
    }
    return ok;
}

// True when the URL starts with a scheme other than http and https; false for a relative one.
bool namesOtherScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
    }
    return findText(url, "http://", 1, true) != 1 && findText(url, "https://", 1, true) != 1;
}

// The Location a reply's header lines name; empty when they name none.
std::string_view locationOf(std::string_view headers) {
    constexpr std::string_view kField = "location:";
    for (std::size_t lineStart = 0; lineStart < headers.size();) {
        std::size_t lineEnd = headers.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = headers.size();
        const std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
        if (line.size() > kField.size() && findText(line, kField, 1, true) == 1) {
            std::string_view value = line.substr(kField.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            return value;
        }
        lineStart = lineEnd + 2;
    }
    return {};
}

// libcurl gives the same codes for a scheme it refused as for a reply that is not HTTP at all or
// a malformed URL: the URL it stood at tells them apart.
bool stoppedAtOtherScheme(const Transfer& transfer) {
    const char* url = nullptr;
    return curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr &&
           namesOtherScheme(url);
}

// Why a finished transfer gave no reply; None when it completed.
WebFailure failureOf(CURLcode result, const Transfer& transfer) {
    if (result == CURLE_OK) return WebFailure::None;
    if ((result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT) && stoppedAtOtherScheme(transfer)) {
        return WebFailure::SchemeRefused;
    }
    if (result == CURLE_FILESIZE_EXCEEDED || transfer.tooLarge) return WebFailure::TooLarge;
    return WebFailure::Transport;
}

// Runs the transfer until it ends, stalls past the time-out, passes the deadline, or is stopped.
// None when it completed.
WebFailure perform(WebSession::Handles& handles, Transfer& transfer, std::optional<std::int64_t> timeout,
                   std::optional<Clock::time_point> deadline, const std::stop_token& stop) {
    if (curl_multi_add_handle(handles.multi, handles.easy) != CURLM_OK) return WebFailure::Transport;
    WebFailure failure = WebFailure::Transport;
    curl_off_t sentBefore = 0;
    transfer.lastActivity = Clock::now();
    while (!stop.stop_requested()) {
        if (deadline && Clock::now() >= *deadline) {
            failure = WebFailure::DeadlinePassed;
            break;
        }
        int running = 0;
        if (curl_multi_perform(handles.multi, &running) != CURLM_OK) break;
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(handles.multi, &queued)) {
                if (message->msg == CURLMSG_DONE) failure = failureOf(message->data.result, transfer);
            }
            break;
        }
        long waitMilliseconds = kPollMilliseconds;
        if (timeout) {
            curl_off_t sent = 0;
            curl_easy_getinfo(handles.easy, CURLINFO_SIZE_UPLOAD_T, &sent);
            if (sent != sentBefore) {
                sentBefore = sent;
                transfer.lastActivity = Clock::now();
            }
            const auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.lastActivity).count();
            if (idle >= *timeout) break;
            waitMilliseconds = static_cast<long>(std::clamp<std::int64_t>(*timeout - idle, 1, kPollMilliseconds));
        }
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            waitMilliseconds = static_cast<long>(std::clamp<std::int64_t>(left, 1, waitMilliseconds));
        }
        if (curl_multi_poll(handles.multi, nullptr, 0, static_cast<int>(waitMilliseconds), nullptr) != CURLM_OK) {
            break;
        }
    }
    curl_multi_remove_handle(handles.multi, handles.easy);
    return stop.stop_requested() ? WebFailure::Stopped : failure;
}

// Where a finished hop's reply sends the request next, if anywhere.
struct NextHop {
    std::optional<Hop> hop;                 // none: the reply is the final one
    WebFailure failure = WebFailure::None;  // not None: the redirect cannot be followed
};

NextHop nextHop(const WebRequest& request, const Hop& hop, const Transfer& transfer, long status) {
    if (request.noRedirect || status < 300 || status > 399) return {};
    // A redirect without a Location is an ordinary reply.
    const std::string_view location = locationOf(transfer.headers);
    if (location.empty()) return {};
    if (namesOtherScheme(location)) return {std::nullopt, WebFailure::SchemeRefused};
    const char* resolved = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &resolved) != CURLE_OK || resolved == nullptr) {
        return {std::nullopt, WebFailure::Transport};  // a Location that is no URL
    }
    if (namesOtherScheme(resolved)) return {std::nullopt, WebFailure::SchemeRefused};
    Hop next{resolved, hop.method, hop.sendsBody, detail::sameOrigin(request.url, resolved)};
    // The methods a redirect changes, as libcurl and browsers change them: a POST answered with
    // 301, 302 or 303 becomes a GET, and 303 turns any other method but HEAD into GET as well.
    if ((next.method == "POST" && (status == 301 || status == 302)) ||
        (status == 303 && next.method != "GET" && next.method != "HEAD")) {
        next.method = "GET";
        next.sendsBody = false;
    }
    return {std::move(next), WebFailure::None};
}

bool appendFields(HeaderList& list, const std::vector<detail::HeaderField>& fields) {
    bool listed = true;
    for (const detail::HeaderField& field : fields) listed = listed && list.append(headerLine(field));
    return listed;
}

}  // namespace

WebReply sendWebRequest(const WebRequest& request, std::stop_token stop) {
    WebReply reply;
    reply.failure = WebFailure::Transport;  // until a reply arrives
    try {
        std::optional<WebSession> ownSession;
        WebSession* session = request.requestObject;
        if (session == nullptr) session = &ownSession.emplace();
        WebSession::Handles* handles = WebSessionAccess::handles(*session);
        if (handles == nullptr) return reply;

        std::optional<std::int64_t> timeout = detail::timeoutMilliseconds(request.timeoutSeconds);
        if (timeout) {
            handles->ownTimeoutMilliseconds = timeout;
        } else {
            timeout = handles->ownTimeoutMilliseconds;
        }

        const std::string& body = request.bodyBytes.empty() ? request.bodyText : request.bodyBytes;
        detail::RequestHeaders headers = detail::requestHeaders(request);
        reply.cookies = headers.cookies;
        const auto hasField = [&](std::string_view name) {
            return std::any_of(headers.fields.begin(), headers.fields.end(), [&](const detail::HeaderField& field) {
                return sameNameIgnoringCase(field.name, name);
            });
        };
        std::vector<detail::HeaderField> serverFields;
        std::vector<detail::HeaderField> proxyFields;
        for (detail::HeaderField& field : headers.fields) {
            const bool forProxy = sameNameIgnoringCase(field.name, "Proxy-Authorization");
            (forProxy ? proxyFields : serverFields).push_back(std::move(field));
        }
        RequestLists lists;
        bool listed = appendFields(lists.firstHost, serverFields) && appendFields(lists.firstHostProxy, proxyFields) &&
                      appendFields(lists.otherHosts, detail::fieldsForOtherHosts(serverFields));
        // libcurl would add "Accept: */*" to every request, and a form content type and
        // "Expect: 100-continue" to a body, of its own accord; a request sends only the headers it
        // was given.
        for (HeaderList* list : {&lists.firstHost, &lists.otherHosts}) {
            if (!hasField("Accept")) listed = listed && list->append("Accept:");
            if (!body.empty()) {
                if (!hasField("Content-Type")) listed = listed && list->append("Content-Type:");
                listed = listed && list->append("Expect:");
            }
        }
        if (!listed) return reply;

        // One deadline for the whole chain of hops.
        std::optional<Clock::time_point> deadline;
        // Held at a year, so that no deadline a caller gives overflows the clock.
        if (request.deadline.count() > 0) {
            deadline =
                Clock::now() + std::min<std::chrono::milliseconds>(request.deadline, std::chrono::hours(24 * 365));
        }
        Hop hop{request.url, detail::methodName(request.method)};
        for (long redirects = 0;; ++redirects) {
            curl_easy_reset(handles->easy);
            Transfer transfer;
            transfer.easy = handles->easy;
            transfer.maximumBodyBytes = request.maximumReplyBytes;
            if (!configure(handles->easy, request, hop, body, lists, transfer, timeout)) return reply;
            reply.failure = perform(*handles, transfer, timeout, deadline, stop);
            if (reply.failure != WebFailure::None) return reply;

            long status = 0;
            curl_easy_getinfo(handles->easy, CURLINFO_RESPONSE_CODE, &status);
            NextHop next = nextHop(request, hop, transfer, status);
            if (next.failure != WebFailure::None || (next.hop && redirects == kMaximumRedirects)) {
                reply.failure = next.failure != WebFailure::None ? next.failure : WebFailure::Transport;
                return reply;
            }
            if (next.hop) {
                hop = std::move(*next.hop);
                continue;
            }
            reply.status = static_cast<int>(status);
            reply.body = std::move(transfer.body);
            reply.replyHeaders = std::move(transfer.headers);
            break;
        }
        reply.replyCookies = detail::cookiesFromReplyHeaders(reply.replyHeaders);
        if (request.mergeCookies && reply.cookies) {
            reply.replyCookies = mergeCookieLists(*reply.cookies, reply.replyCookies);
            reply.cookies = reply.replyCookies;
        }
        return reply;
    } catch (const std::bad_alloc&) {
        return WebReply{.failure = WebFailure::Transport};
    }
}

}  // namespace goods::linkclient
