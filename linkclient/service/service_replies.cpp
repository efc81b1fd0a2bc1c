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
    // The size test must come first, or a one-byte body would be read past its end. Where char is
    // signed, 0x8B would compare as -117 without the cast.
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
        // Leaves the switch for the empty result, whose tooLarge stays false; only that flag
        // separates damage from excess size.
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
    // readRecords has no type check of its own, so it is made here, at the price of parsing the
    // text twice.
    if (!doc.parse(replyText, JSON_ANSI_TEXT) || doc.typeAt("") != JsonValueType::Array) return std::nullopt;
    return readRecords(replyText);
}

bool isWrongAccountReply(std::string_view replyText) {
    // Converted once, on the first call, because the reply is compared in the local encoding.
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
    // "-12.5" gets here with digits at 2, on the point. "12." must fail here, since all_of is true
    // for an empty range.
    if (text[digits] != '.' || digits + 1 == text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits) + 1, text.end(), isDigit);
}

namespace {

bool isBase64Blank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// What the gzip trailer at the end of an item's Base64 text says the item decompresses to, for
// reserving its memory at once: the last two or three groups of the text decoded alone (the
// groups count from the text's start, so the characters that count are counted first).
std::size_t statedItemSize(std::string_view base64Text, std::size_t limitBytes) {
    std::size_t characters = 0;
    for (const char c : base64Text) characters += !isBase64Blank(c) && c != '=';
    const std::size_t tail = std::min(characters, characters % 4 + 8);
    std::string last;
    for (std::size_t i = base64Text.size(); i > 0 && last.size() < tail; --i) {
        const char c = base64Text[i - 1];
        if (!isBase64Blank(c) && c != '=') last.insert(last.begin(), c);
    }
    const std::optional<std::string> bytes = base64Decode(last);
    if (!bytes || bytes->size() < 4) return 0;
    return gzipStatedSize(std::string_view(*bytes).substr(bytes->size() - 4), characters / 4 * 3, limitBytes);
}

}  // namespace

GzipOutcome exportItemContent(std::string_view base64Text, std::size_t limitBytes) {
    // Decoded and decompressed a piece at a time: an item's text may be nearly the whole reply,
    // and neither its decoded bytes nor a copy of them is ever held beside it.
    constexpr std::size_t kPieceBytes = 64 * 1024;
    Base64Decoder decoder;
    GzipStream gzip(limitBytes);
    gzip.reserve(statedItemSize(base64Text, limitBytes));
    std::string piece;
    bool decompressing = true;
    for (std::size_t at = 0; at < base64Text.size(); at += kPieceBytes) {
        piece.clear();
        if (!decoder.feed(base64Text.substr(at, kPieceBytes), piece)) return {GzipOutcome::Result::Damaged, {}};
        // Past the limit the text is still read to its end: text that is no Base64 makes the item
        // damaged, whatever its gzip would have come to.
        if (decompressing) decompressing = gzip.feed(piece);
    }
    piece.clear();
    if (!decoder.finish(piece)) return {GzipOutcome::Result::Damaged, {}};
    if (decompressing) gzip.feed(piece);
    return gzip.finish();
}

}  // namespace goods::linkclient
