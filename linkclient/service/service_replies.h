// Turning the service's reply bytes into program text, records and export items.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/compression.h"
#include "linkclient/http/web_request.h"

namespace goods::linkclient {

// One size budget for what the service sends: the raw reply of every request is held to it, and an
// export's decompressed reply together with all its decompressed items shares it (a small hostile
// reply must not take all the memory or fill the disk).
inline constexpr std::size_t kServiceReplyBudgetBytes = kDefaultMaximumReplyBytes;
inline constexpr std::size_t kExportReplyLimitBytes = kServiceReplyBudgetBytes;

// A text reply (submit, points, records): UTF-8 up to the first zero byte, as GBK.
std::string decodeTextReply(std::string_view body);

// Whether a text reply's body is text as the service writes it: UTF-8 throughout and no zero byte,
// so that its decoded text is all of it, character for character.
bool isPlainTextReply(std::string_view body);

// A submit status and a number of points are short texts: a reply longer than this is none of them.
inline constexpr std::size_t kLongestStatusReplyBytes = 4096;
// How much of a reply that is not the text expected (junk, an error page, a refusal) is shown: enough to
// read what it says, never megabytes on a terminal.
inline constexpr std::size_t kShownReplyBytes = 4096;

// The export reply: the gzip body decompressed and taken as GBK text up to the first zero byte.
// A body that is not gzip at all (a plain refusal) is taken as it is; damaged gzip, or gzip that
// would decompress to more than limitBytes, gives "".
std::string decodeExportReply(std::string_view body, std::size_t limitBytes = kExportReplyLimitBytes);

// The same, also telling when the text is empty because the gzip would pass limitBytes.
struct DecodedExportReply {
    std::string text{};
    bool tooLarge = false;
};
DecodedExportReply decodeExportReplyWithin(std::string_view body, std::size_t limitBytes);

// One submitted link in the account's records; every field as text, "" for a missing key.
struct RecordRow {
    std::string id{};      // goods id, shown under "商品id"
    std::string type{};    // processing status, "状态"
    std::string nuo{};     // queue status, "排队状态"
    std::string times{};   // time of the submission, "时间"
    std::string number{};  // batch number, "批次编号"

    bool operator==(const RecordRow&) const = default;
};

// The rows of a records reply (GBK JSON array); none when the text does not parse or a row is no
// object (a list of numbers or texts is no list of records), and then the caller shows the whole
// text.
std::optional<std::vector<RecordRow>> readRecords(const std::string& replyText);
// The same, but only an array holds records: an object or a lone value (a refusal, a fault) gives
// none rather than an empty list.
std::optional<std::vector<RecordRow>> readRecordsArray(const std::string& replyText);

// True for the service's answer to an unknown account or a wrong password ("账号或密码错误"),
// whichever request it came to; blanks around it are ignored.
bool isWrongAccountReply(std::string_view replyText);

// True when a points reply is a number of points (possibly with a fraction and blanks around it);
// a refusal is none.
bool isPointsNumber(std::string_view replyText);

// The file content of an export item: its Base64 "data" text decoded, then decompressed. Damaged
// when either step fails (text that is no Base64, bytes that are no whole gzip); TooLarge when it
// would decompress to more than limitBytes.
GzipOutcome exportItemContent(std::string_view base64Text, std::size_t limitBytes = kServiceReplyBudgetBytes);

}  // namespace goods::linkclient
