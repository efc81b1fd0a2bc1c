#include "linkclient/service/service_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/compression.h"
#include "common/encoding.h"

namespace goods::linkclient {

// GoogleTest finds this by argument-dependent lookup, so it must stay in this namespace and not in
// the unnamed one below. Without it a failed comparison prints rows as raw bytes.
void PrintTo(const RecordRow& row, std::ostream* out) {
    *out << "{" << row.id << "|" << row.type << "|" << row.nuo << "|" << row.times << "|" << row.number << "}";
}

namespace {

// The length 7 keeps the zero inside the literal: three UTF-8 bytes, the zero, three more. Only
// the first character is left, as C7 B0. The lone FF is no UTF-8 and gives one question mark.
TEST(DecodeTextReply, Utf8BecomesGbkUpToTheFirstZero) {
    const struct {
        std::string body;
        std::string text;
    } cases[] = {
        {"", ""},
        {"ok 42", "ok 42"},
        {"提交成功", "\xCC\xE1\xBD\xBB\xB3\xC9\xB9\xA6"},
        {std::string("前\0后", 7), "\xC7\xB0"},
        {"\xFF", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeTextReply(c.body), c.text);
}

TEST(DecodeExportReply, DecompressesAndCutsAtTheFirstZero) {
    const std::string gbk = utf8ToLocal("{\"msg\":\"批次不存在\"}");
    EXPECT_EQ(decodeExportReply(gzipCompress(gbk)), gbk);
    EXPECT_EQ(decodeExportReply(gzipCompress(std::string("{}\0rest", 7))), "{}");
    // Not gzip at all: a plain refusal is shown as it came.
    EXPECT_EQ(decodeExportReply(gbk), gbk);
    EXPECT_EQ(decodeExportReply(""), "");
    // gzip that breaks off gives nothing.
    const std::string whole = gzipCompress(gbk);
    // The last three bytes belong to gzip's eight-byte trailer, so the compressed data is whole
    // here and only the trailer is broken.
    EXPECT_EQ(decodeExportReply(whole.substr(0, whole.size() - 3)), "");
}

TEST(ReadRecords, EveryFieldAsTextMissingKeysEmpty) {
    const std::string reply = utf8ToLocal(
        "[{\"id\":\"123\",\"type\":\"解析成功\",\"nuo\":0,\"times\":\"2026-01-02 "
        "03:04:05\",\"number\":\"ABC0123456789\"},"
        "{\"id\":456,\"nuo\":true,\"extra\":1},"
        "{}]");
    const std::optional<std::vector<RecordRow>> rows = readRecords(reply);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<RecordRow>{
                         {"123", utf8ToLocal("解析成功"), "0", "2026-01-02 03:04:05", "ABC0123456789"},
                         {"456", "", "\xD5\xE6", "", ""},  // true reads as "真"
                         {"", "", "", "", ""},
                     }));
    // An empty array is a success without rows; nullopt means the reply was no record list.
    EXPECT_EQ(readRecords("[]"), std::optional<std::vector<RecordRow>>(std::vector<RecordRow>{}));
    EXPECT_EQ(readRecords(utf8ToLocal("账号或密码错误")), std::nullopt);
    EXPECT_EQ(readRecords(""), std::nullopt);
}

TEST(ReadRecordsArray, OnlyAnArrayHoldsRecords) {
    const struct {
        const char* replyUtf8;
        std::optional<std::vector<RecordRow>> rows;
    } cases[] = {
        {"[]", std::vector<RecordRow>{}},
        {"[{\"id\":\"7\",\"type\":\"解析成功\",\"number\":\"ABC0123456789\"}]",
         std::vector<RecordRow>{{"7", utf8ToLocal("解析成功"), "", "", "ABC0123456789"}}},
        {"{\"id\":\"7\"}", std::nullopt},
        {"42", std::nullopt},
        // Rows that are no objects are no records, wherever they stand.
        {"[1,2,3]", std::nullopt},
        {"[{\"id\":\"7\"},\"8\"]", std::nullopt},
        {"[{\"id\":\"7\"},null]", std::nullopt},
        {"[[]]", std::nullopt},
        {"[{},{}]", std::vector<RecordRow>(2)},
        {"账号或密码错误", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readRecordsArray(utf8ToLocal(c.replyUtf8)), c.rows) << c.replyUtf8;
}

// Blanks and line ends around a reply are ignored, but further text after the refusal makes it
// another answer. A number may have a sign and a fraction; a point needs digits after it, and
// exponents are refused.
TEST(ServiceAnswers, WrongAccountAndPointsNumbersAreToldApart) {
    const struct {
        const char* replyUtf8;
        bool wrongAccount;
        bool points;
    } cases[] = {
        {"账号或密码错误", true, false},
        {" 账号或密码错误\r\n", true, false},
        {"账号或密码错误：请重试", false, false},
        {"提交成功 7", false, false},
        {"", false, false},
        {"50", false, true},
        {" 12.5 ", false, true},
        {"-3", false, true},
        {"12.", false, false},
        {"1e3", false, false},
    };
    for (const auto& c : cases) {
        const std::string reply = utf8ToLocal(c.replyUtf8);
        EXPECT_EQ(isWrongAccountReply(reply), c.wrongAccount) << c.replyUtf8;
        EXPECT_EQ(isPointsNumber(reply), c.points) << c.replyUtf8;
    }
}

TEST(ExportItemContent, Base64ThenGzipAndWhyItFailed) {
    using Result = GzipOutcome::Result;
    // Ten bytes: seven of JSON, a zero and two of GBK. All must come back, as item content is not
    // cut at a zero.
    const std::string content("{\"a\":1}\0\xD6\xD0", 10);
    const struct {
        const char* what;
        std::string data;
        // Counts decompressed bytes: the ten of content pass at 10 and are TooLarge at 9.
        std::size_t limit;
        Result result;
        std::string bytes;
    } cases[] = {
        {"gzip in Base64", base64Encode(gzipCompress(content)), 1024, Result::Decompressed, content},
        {"exactly at the limit", base64Encode(gzipCompress(content)), content.size(), Result::Decompressed, content},
        {"one byte past the limit", base64Encode(gzipCompress(content)), content.size() - 1, Result::TooLarge, ""},
        {"no Base64", "not base64!", 1024, Result::Damaged, ""},
        {"Base64 of no gzip", base64Encode("not gzip"), 1024, Result::Damaged, ""},
        {"cut short", base64Encode(gzipCompress(content).substr(0, 12)), 1024, Result::Damaged, ""},
        {"no data at all", "", 1024, Result::Damaged, ""},
    };
    for (const auto& c : cases) {
        const GzipOutcome outcome = exportItemContent(c.data, c.limit);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(outcome.bytes, c.bytes) << c.what;
    }
}

TEST(DecodeExportReply, TellsTooLargeApartFromDamaged) {
    const std::string reply = R"({"code":"200","data":[]})";
    EXPECT_EQ(decodeExportReplyWithin(gzipCompress(reply), reply.size()).text, reply);
    EXPECT_FALSE(decodeExportReplyWithin(gzipCompress(reply), reply.size()).tooLarge);
    const DecodedExportReply over = decodeExportReplyWithin(gzipCompress(reply), reply.size() - 1);
    EXPECT_EQ(over.text, "");
    EXPECT_TRUE(over.tooLarge);
    // Both failures give an empty text, so only the flag tells them apart.
    const DecodedExportReply damaged = decodeExportReplyWithin(gzipCompress(reply).substr(0, 15), 1024);
    EXPECT_EQ(damaged.text, "");
    EXPECT_FALSE(damaged.tooLarge);
}

}  // namespace
}  // namespace goods::linkclient
