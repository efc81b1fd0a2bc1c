// Turning the service's reply bytes into program text, records and export items.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkclient/http/web_request.h"

namespace goods {

// One size budget for what the service sends: the raw reply of every request and the export reply
// once decompressed are held to it (a small hostile reply must not take all the memory). Each
// export item, decompressed, is held to a smaller limit; beyond these limits the data counts
// as broken.
inline constexpr std::size_t kServiceReplyBudgetBytes = kDefaultMaximumReplyBytes;
inline constexpr std::size_t kExportReplyLimitBytes = kServiceReplyBudgetBytes;
inline constexpr std::size_t kExportItemLimitBytes = std::size_t{256} << 20;
static_assert(kExportItemLimitBytes <= kServiceReplyBudgetBytes);

// A text reply (submit, points, records): UTF-8 up to the first zero byte, as GBK.
std::string decodeTextReply(std::string_view body);

// The export reply: the gzip body decompressed and taken as GBK text up to the first zero byte.
// A body that is not gzip at all (a plain refusal) is taken as it is; damaged gzip, or gzip that
// would decompress to more than limitBytes, gives "".
std::string decodeExportReply(std::string_view body, std::size_t limitBytes = kExportReplyLimitBytes);

// One submitted link in the account's records; every field as text, "" for a missing key.
struct RecordRow {
    std::string id{};      // goods id, shown under "商品id"
    std::string type{};    // processing status, "状态"
    std::string nuo{};     // queue status, "排队状态"
    std::string times{};   // time of the submission, "时间"
    std::string number{};  // batch number, "批次编号"

    bool operator==(const RecordRow&) const = default;
};

// The rows of a records reply (GBK JSON array); none when the text does not parse, and then the
// caller shows the whole text.
std::optional<std::vector<RecordRow>> readRecords(const std::string& replyText);

// The file content of an export item: its Base64 "data" text decoded, then decompressed; "" when
// either step fails.
std::string exportItemContent(std::string_view base64Text);

}  // namespace goods
