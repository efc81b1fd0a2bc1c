/*
 * Answers GET / on a local port in the parsing service's place, choosing the reply by the "type"
 * parameter. Each request goes through State::handle, which records it, may hold it back, and then
 * reads or changes accounts, records and export data under the mutex that the setters and getters
 * also take. An accepted submission ("gz") spends a point and feeds both the record list ("cxjl")
 * and the batch's export ("dc"), whose compressed body is cached until the batch changes. stop()
 * wakes held replies before it joins the server thread.
 */
#include "tools/service-sim/service_simulator.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/base64.h"
#include "common/compression.h"
#include "common/encoding.h"
#include "common/gbk.h"
#include "common/time_text.h"

namespace goods::sim {
namespace {

// The service's own texts, UTF-8 on the wire.
constexpr const char* kWrongAccount = "账号或密码错误";
constexpr const char* kSubmitted = "提交成功";
constexpr const char* kNoPoints = "积分不足";
constexpr const char* kBadGoodsId = "商品id错误";
constexpr const char* kUnknownBatch = "批次不存在";
constexpr const char* kUnknownRequest = "未知请求";
constexpr const char* kRefusal = "服务维护中，请稍后再试";
constexpr const char* kParsed = "解析成功";

constexpr char kGarbageBytes[] = "\xFF\xFE\xC0\x80 not text \x00 tail";
// The explicit length keeps the zero byte and what follows it, where a plain C string would end;
// the 1 taken off is the literal's own terminator.
const std::string kGarbage(kGarbageBytes, sizeof kGarbageBytes - 1);
constexpr char kBrokenGzipBytes[] = "\x1F\x8B\x08\x00garbage";
const std::string kBrokenGzip(kBrokenGzipBytes, sizeof kBrokenGzipBytes - 1);

// One accepted submission as the record list shows it. Its texts are UTF-8, since that list goes
// out as UTF-8.
struct Record {
    std::string goodsId;
    std::string status;
    std::int64_t queue = 0;
    std::string time;
    std::string batchNumber;
};

// The encoding of the text given to jsonString: UTF-8 for the record list, GBK for exports. UTF-8
// needs no special step there, because the bytes of its multi-byte characters are all 0x80 or
// higher and cannot look like a quote or backslash.
enum class Charset { Utf8, Gbk };

// Escapes a text for a JSON string. In GBK a double-byte character is copied whole: its second byte
// may be '\\' and is then part of the character, no escape.
std::string jsonString(const std::string& text, Charset charset) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // For example, the bytes 95 5C are one character; escaping byte by byte would give 95 5C
        // 5C and damage it.
        if (charset == Charset::Gbk && gbk::characterLength(text, i) == 2) {
            quoted += c;
            quoted += text[++i];
        } else if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // A line feed, 0x0A, becomes a backslash followed by u000a. The unsigned cast in the
            // test matters where char is signed: bytes from 0x80 up would be negative and land
            // here too.
            static const char* const kHex = "0123456789abcdef";
            quoted += "\\u00";
            quoted += kHex[(c >> 4) & 0xF];
            quoted += kHex[c & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// False for an empty text, so a submission without an id is refused like one with letters in it.
// The length is not limited here.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

struct ServiceSimulator::State {
    httplib::Server server;
    std::thread thread;
    int port = -1;
    std::string host;

    // Guards the fields from stopping downwards; the server, thread, port and host above are used
    // without it.
    mutable std::mutex mutex;
    // Signalled when a request arrives, the behaviour changes or the simulator stops;
    // waitForRequests() and holdBack() wait on it.
    mutable std::condition_variable changed;
    bool stopping = false;
    Behaviour behaviour;
    std::map<std::string, Account> accounts;
    std::map<std::string, std::vector<Record>> records;  // by account name
    std::map<std::string, std::vector<ExportItem>> exportItems;
    std::map<std::string, std::string> exportJson;    // batch -> GBK JSON set by hand
    std::string recordsReply;                         // set by hand; empty: the accounts' records
    std::map<std::string, std::string> exportBodies;  // batch -> gzip body, built on demand
    // Holds refused and unknown requests too, while submissions gets an entry only once a "gz"
    // request has passed its checks.
    std::vector<ReceivedRequest> requests;
    std::vector<Submission> submissions;

    void handle(const httplib::Request& request, httplib::Response& response);
    const std::string& exportBody(const std::string& batchNumber);  // under the lock
    // Holds the reply back as the behaviour says; returns early when the simulator stops.
    void holdBack(std::unique_lock<std::mutex>& lock, const ReceivedRequest& received);
};

// The handler keeps a plain pointer to the State, so the server thread must have ended before the
// State is destroyed.
ServiceSimulator::ServiceSimulator() : state_(std::make_unique<State>()) {
    state_->server.Get("/", [state = state_.get()](const httplib::Request& request, httplib::Response& response) {
        state->handle(request, response);
    });
}

// Needed before the members go: destroying a std::thread that is still joinable terminates the
// program.
ServiceSimulator::~ServiceSimulator() { stop(); }

// Adding a name again replaces its password and points but leaves its records.
void ServiceSimulator::addAccount(const Account& account) {
    std::lock_guard lock(state_->mutex);
    state_->accounts[account.name] = account;
}

// A reply already held back keeps the delay it began with, but handle() reads the mode after the
// delay, so a new mode does reach that reply.
void ServiceSimulator::setBehaviour(const Behaviour& behaviour) {
    {
        std::lock_guard lock(state_->mutex);
        state_->behaviour = behaviour;
    }
    state_->changed.notify_all();
}

// Replaces the batch's items. JSON set by hand must go as well, since exportBody() prefers it and
// would hide the new items.
void ServiceSimulator::setExportItems(const std::string& batchNumber, std::vector<ExportItem> items) {
    std::lock_guard lock(state_->mutex);
    state_->exportItems[batchNumber] = std::move(items);
    state_->exportJson.erase(batchNumber);
    state_->exportBodies.erase(batchNumber);
}

// The text is compressed and sent unchecked, so it can be malformed. It wins over the batch's
// items, later submissions included, until setExportItems() is called for the batch.
void ServiceSimulator::setExportReplyJson(const std::string& batchNumber, const std::string& jsonGbk) {
    std::lock_guard lock(state_->mutex);
    state_->exportJson[batchNumber] = jsonGbk;
    state_->exportBodies.erase(batchNumber);
}

void ServiceSimulator::setRecordsReply(const std::string& textUtf8) {
    std::lock_guard lock(state_->mutex);
    state_->recordsReply = textUtf8;
}

// Gives the bound port, or -1 when binding fails. While the server thread exists, another call
// ignores its arguments and gives the current port.
int ServiceSimulator::start(const std::string& host, int port) {
    if (state_->thread.joinable()) return state_->port;
    state_->host = host;
    // Binding is done on the caller's thread, so the port is known, or the failure reported,
    // before any thread starts.
    state_->port =
        port == 0 ? state_->server.bind_to_any_port(host) : (state_->server.bind_to_port(host, port) ? port : -1);
    if (state_->port < 0) return -1;
    state_->thread = std::thread([state = state_.get()] { state->server.listen_after_bind(); });
    // stop() must not come before the server runs, or it would miss it.
    while (!state_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return state_->port;
}

// The flag and the wake-up come first: otherwise the join would have to sit out the delay of a
// reply being held. A second call finds no joinable thread, so the destructor may follow an
// explicit stop().
void ServiceSimulator::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    if (state_->thread.joinable()) {
        state_->server.stop();
        state_->thread.join();
    }
}

int ServiceSimulator::port() const { return state_->port; }

std::string ServiceSimulator::endpointHost() const { return state_->host; }

std::vector<ReceivedRequest> ServiceSimulator::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<Submission> ServiceSimulator::submissions() const {
    std::lock_guard lock(state_->mutex);
    return state_->submissions;
}

// Requests count from their arrival, so this can return true while their replies are still held
// back.
bool ServiceSimulator::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->requests.size() >= count; });
}

// Builds the body ahead of time, so a later "dc" request finds it cached. The size is that of the
// compressed bytes.
std::size_t ServiceSimulator::prepareExportReply(const std::string& batchNumber) {
    std::lock_guard lock(state_->mutex);
    return state_->exportBody(batchNumber).size();
}

// With no ids listed every request is delayed; otherwise only submissions of listed goods are.
// With a delay of 200 ms and the id 7 listed, "gz" for 7 waits, while "gz" for 8 and any "dc" are
// answered at once.
void ServiceSimulator::State::holdBack(std::unique_lock<std::mutex>& lock, const ReceivedRequest& received) {
    const auto goodsId = received.values.find("id");
    const bool delayed = behaviour.delayedGoodsIds.empty() ||
                         (received.values.count("type") && received.values.at("type") == "gz" &&
                          goodsId != received.values.end() && behaviour.delayedGoodsIds.count(goodsId->second));
    if (!delayed || behaviour.delay.count() <= 0) return;
    // Waiting gives up the lock, so other requests and the setters carry on; the caller must read
    // shared state only after this returns.
    changed.wait_for(lock, behaviour.delay, [&] { return stopping; });
}

// Looks in the cache, then for JSON set by hand, then for items, and otherwise builds a 404
// answer. The reference points into the cache and holds until the batch's entry is erased, so use
// it before giving up the lock.
const std::string& ServiceSimulator::State::exportBody(const std::string& batchNumber) {
    const auto cached = exportBodies.find(batchNumber);
    if (cached != exportBodies.end()) return cached->second;

    std::string json;
    const auto byHand = exportJson.find(batchNumber);
    const auto items = exportItems.find(batchNumber);
    if (byHand != exportJson.end()) {
        json = byHand->second;
    } else if (items != exportItems.end()) {
        json = "{\"code\":200,\"data\":[";
        for (std::size_t i = 0; i < items->second.size(); ++i) {
            const ExportItem& item = items->second[i];
            if (i > 0) json += ',';
            // The content is compressed by itself here and again with the whole JSON below. Base64
            // has no character that JSON must escape, so it skips jsonString.
            json += "{\"id\":" + jsonString(item.id, Charset::Gbk) + ",\"data\":\"" +
                    base64Encode(gzipCompress(item.content)) + "\"}";
        }
        json += "]}";
    } else {
        json = "{\"code\":404,\"msg\":" + jsonString(utf8ToLocal(kUnknownBatch), Charset::Gbk) + "}";
    }
    // The unknown-batch answer is cached too, so whatever adds data to a batch must erase its
    // entry here.
    return exportBodies[batchNumber] = gzipCompress(json);
}

void ServiceSimulator::State::handle(const httplib::Request& request, httplib::Response& response) {
    ReceivedRequest received{request.target, {}};
    // emplace keeps the first value of a repeated parameter: id=1&id=2 is read as 1.
    for (const auto& [key, value] : request.params) received.values.emplace(key, value);
    // A missing parameter reads as an empty text, so the checks below need no case of their own
    // for it.
    const auto value = [&](const char* key) {
        const auto found = received.values.find(key);
        return found == received.values.end() ? std::string() : found->second;
    };
    const std::string type = value("type");

    std::unique_lock lock(mutex);
    // Recorded before the delay and the checks, so a test can wait for a request whose reply is
    // still held.
    requests.push_back(received);
    changed.notify_all();
    holdBack(lock, received);
    if (stopping) return;

    const auto text = [&](const std::string& utf8) { response.set_content(utf8, "text/plain; charset=utf-8"); };
    const auto gzipped = [&](const std::string& bytes) {
        response.set_content(gzipCompress(bytes), "application/octet-stream");
    };

    // Garbage and refusal are answered before the account is looked up, so they spend no points
    // and store no submission.
    if (behaviour.mode == Mode::Garbage) {
        response.set_content(type == "dc" ? kBrokenGzip : kGarbage, "application/octet-stream");
        return;
    }
    if (behaviour.mode == Mode::Refuse) {
        if (type == "dc") {
            // Exports travel as compressed GBK even when refused; the other refusals are plain
            // UTF-8.
            gzipped(utf8ToLocal(kRefusal));
        } else {
            text(kRefusal);
        }
        return;
    }

    // The key is spelled "usename" on the wire; a request with any other spelling counts as an
    // unknown account.
    const auto account = accounts.find(value("usename"));
    const bool known = account != accounts.end() && account->second.password == value("password");
    if (type == "gz") {
        if (!known) return text(kWrongAccount);
        if (!allDigits(value("id"))) return text(kBadGoodsId);
        // The last of three checks, all made before anything changes, so a refused submission
        // costs nothing. With 1 point left, the first submission succeeds and leaves 0, and the
        // next ends here.
        if (account->second.points <= 0) return text(kNoPoints);
        --account->second.points;
        const std::string batchNumber = value("number");
        records[account->first].push_back(
            {value("id"), kParsed, 0, localToUtf8(timeText(currentOleDate(), 1)), batchNumber});
        submissions.push_back({value("id"), batchNumber});
        exportItems[batchNumber].push_back({value("id"), sampleGoodsContent(value("id"))});
        // Without this, an export fetched earlier would be served again without the new goods.
        exportBodies.erase(batchNumber);
        return text(std::string(kSubmitted) + " " + value("id"));
    }
    if (type == "cxjf") {
        if (!known) return text(kWrongAccount);
        return text(std::to_string(account->second.points));
    }
    if (type == "cxjl") {
        if (!known) return text(kWrongAccount);
        if (!recordsReply.empty()) return response.set_content(recordsReply, "application/json; charset=utf-8");
        std::string json = "[";
        // An account without submissions gets an empty list here, and so the reply "[]".
        for (const Record& record : records[account->first]) {
            // The opening bracket alone has size 1, so the first record gets no comma before it.
            if (json.size() > 1) json += ',';
            // The queue position goes out as a number: the client reads every field as text.
            json += "{\"id\":" + jsonString(record.goodsId, Charset::Utf8) +
                    ",\"type\":" + jsonString(record.status, Charset::Utf8) +
                    ",\"nuo\":" + std::to_string(record.queue) +
                    ",\"times\":" + jsonString(record.time, Charset::Utf8) +
                    ",\"number\":" + jsonString(record.batchNumber, Charset::Utf8) + "}";
        }
        return response.set_content(json + "]", "application/json; charset=utf-8");
    }
    if (type == "dc") {
        if (!known)
            return gzipped("{\"code\":401,\"msg\":" + jsonString(utf8ToLocal(kWrongAccount), Charset::Gbk) + "}");
        return response.set_content(exportBody(value("number")), "application/octet-stream");
    }
    // Reached for a missing or unknown type, whether or not the account is known. The other
    // branches leave the HTTP status alone and put failures in the body.
    response.status = 400;
    text(kUnknownRequest);
}

std::string sampleGoodsContent(const std::string& goodsId) {
    // A Kuaishou goods-detail page dump (the layout whose goods sit under "productDetail"), the
    // kind of parsed data the real service returns, so an export converts into records at once.
    // The id goes in as a number when it is one JSON can hold as a 64-bit integer, else as text,
    // so the file stays valid JSON whatever id it is made for.
    const bool numericId = allDigits(goodsId) && goodsId.size() <= 18 && (goodsId == "0" || goodsId[0] != '0');
    // So 123 goes in bare, while 007 and a 19-digit id are quoted. Eighteen nines still fit a
    // signed 64-bit integer, whose limit is about 9.22e18.
    const std::string itemId = numericId ? goodsId : jsonString(goodsId, Charset::Gbk);
    // Converts this source's UTF-8 literals, so the whole dump is GBK like the title and the
    // quoted id.
    const auto text = [](const char* utf8) { return jsonString(utf8ToLocal(utf8), Charset::Gbk); };
    const std::string pictures = "https://p2.a.yximgs.com/ufile/adsocial/sample-";
    return "{\"productDetail\":{\"itemId\":" + itemId +
           ",\"title\":" + jsonString(utf8ToLocal("示例商品 " + goodsId), Charset::Gbk) +
           ",\"categoryId\":1425"
           ",\"imageUrls\":[\"" + pictures + "main-1.jpg\",\"" + pictures + "main-2.jpg\"]"
           ",\"detailImageUrls\":[\"" + pictures + "detail-1.jpg\"]"
           ",\"skuInfoList\":["
           "{\"imageUrl\":\"" + pictures + "sku-1.jpg\",\"skuStock\":120,\"skuSalePrice\":1990,"
           "\"skuCouponPrice\":1790,\"skuNick\":\"SAMPLE-1\",\"skuDesc\":" + text("白色,均码") + "},"
           "{\"imageUrl\":\"" + pictures + "sku-2.jpg\",\"skuStock\":0,\"skuSalePrice\":2190,"
           "\"skuCouponPrice\":1990,\"skuNick\":\"SAMPLE-2\",\"skuDesc\":" + text("黑色,均码") + "}]}"
           ",\"itemCategoryProps\":[{\"propName\":" + text("服务") + ",\"propValue\":" + text("包邮") + "}]}";
}

}  // namespace goods::sim
