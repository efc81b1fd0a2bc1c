#include "linkclient/core/client_texts.h"

#include <gtest/gtest.h>

#include "common/encoding.h"

namespace goods {
namespace {

TEST(ClientTexts, MessagesPutTheirPartsInPlace) {
    const struct {
        std::string made;
        std::string expectedUtf8;
    } cases[] = {
        {pointsNotice("88"), "剩余积分：88"},
        {pointsNotice(""), "剩余积分："},
        {formatMessage("https://x/detail?id=XX"), "格式错误\r\nks格式：https://x/detail?id=XX\r\n已自动复制格式"},
        {batchMessage("ABC0123456789"),
         "本次 批次编号 为：ABC0123456789\r\n已自动复制\r\n用于提取本次导入链接的数据 建议您保存 当然你也可以在记录查看"},
        {exportSavedNotice("/tmp/out", 0), "导出成功，已保存至[/tmp/out]"},
        {exportSavedNotice("/tmp/out", 3), "导出完成，已保存至[/tmp/out]，有 3 个文件未能写入"},
        {clientTexts().noRunToResumeNotice, "请先开始工作"},
        {clientTexts().recordsLoadingNotice, "数据加载中_"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.made, utf8ToLocal(c.expectedUtf8)) << c.expectedUtf8;
}

}  // namespace
}  // namespace goods
