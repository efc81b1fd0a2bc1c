#include "linkclient/service/service_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/compression.h"
#include "common/encoding.h"

namespace goods {

void PrintTo(const RecordRow& row, std::ostream* out) {
    *out << "{" << row.id << "|" << row.type << "|" << row.nuo << "|" << row.times << "|" << row.number << "}";
}

namespace {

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
    EXPECT_EQ(readRecords("[]"), std::optional<std::vector<RecordRow>>(std::vector<RecordRow>{}));
    EXPECT_EQ(readRecords(utf8ToLocal("账号或密码错误")), std::nullopt);
    EXPECT_EQ(readRecords(""), std::nullopt);
}

TEST(ExportItemContent, Base64ThenGzip) {
    const std::string content("{\"a\":1}\0\xD6\xD0", 10);
    EXPECT_EQ(exportItemContent(base64Encode(gzipCompress(content))), content);
    EXPECT_EQ(exportItemContent("not base64!"), "");
    EXPECT_EQ(exportItemContent(base64Encode("not gzip")), "");
    EXPECT_EQ(exportItemContent(""), "");
}

}  // namespace
}  // namespace goods
