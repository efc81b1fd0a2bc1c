#include "linkclient/service/service_replies.h"

#include <algorithm>
#include <cstddef>

#include "common/base64.h"
#include "common/compression.h"
#include "common/encoding.h"
#include "common/text.h"
#include "json/json_doc.h"

namespace goods::linkclient {
namespace {

std::string upToFirstZero(std::string text) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

bool isGzip(std::string_view body) {
    return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1F &&
           static_cast<unsigned char>(body[1]) == 0x8B;
}

}  // namespace

std::string decodeTextReply(std::string_view body) { return utf8ToLocal(body); }

bool isPlainTextReply(std::string_view body) { return body.find('\0') == std::string_view::npos && isValidUtf8(body); }

std::string decodeExportReply(std::string_view body, std::size_t limitBytes) {
    return decodeExportReplyWithin(body, limitBytes).text;
}

DecodedExportReply decodeExportReplyWithin(std::string_view body, std::size_t limitBytes) {
    if (!isGzip(body)) return {upToFirstZero(std::string(body)), false};
    GzipOutcome decompressed = gzipDecompressWithin(body, limitBytes);
    switch (decompressed.result) {
        case GzipOutcome::Result::Decompressed:
            return {upToFirstZero(std::move(decompressed.bytes)), false};
        case GzipOutcome::Result::TooLarge:
            return {{}, true};
        case GzipOutcome::Result::Damaged:
            break;
    }
    return {};
}

std::optional<std::vector<RecordRow>> readRecords(const std::string& replyText) {
    JsonDoc doc;
    if (!doc.parse(replyText, JSON_ANSI_TEXT)) return std::nullopt;
    std::vector<RecordRow> rows;
    const std::uint32_t count = doc.sizeAt("");
    rows.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string row = std::to_string(i);
        if (doc.typeAt(row) != JsonValueType::Object) return std::nullopt;
        const std::string prefix = row + "/";
        rows.push_back({doc.textAt(prefix + "id"), doc.textAt(prefix + "type"), doc.textAt(prefix + "nuo"),
                        doc.textAt(prefix + "times"), doc.textAt(prefix + "number")});
    }
    return rows;
}

std::optional<std::vector<RecordRow>> readRecordsArray(const std::string& replyText) {
    JsonDoc doc;
    if (!doc.parse(replyText, JSON_ANSI_TEXT) || doc.typeAt("") != JsonValueType::Array) return std::nullopt;
    return readRecords(replyText);
}

bool isWrongAccountReply(std::string_view replyText) {
    static const std::string wrongAccount = utf8ToLocal("账号或密码错误");
    return trimmedText(replyText) == wrongAccount;
}

bool isPointsNumber(std::string_view text) {
    text = trimmedText(text);
    if (text.empty()) return false;
    if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    if (digits == 0) return false;
    if (digits == text.size()) return true;
    if (text[digits] != '.' || digits + 1 == text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits) + 1, text.end(), isDigit);
}

GzipOutcome exportItemContent(std::string_view base64Text, std::size_t limitBytes) {
    const std::optional<std::string> compressed = base64Decode(base64Text);
    if (!compressed) return {GzipOutcome::Result::Damaged, {}};
    return gzipDecompressWithin(*compressed, limitBytes);
}

}  // namespace goods::linkclient
