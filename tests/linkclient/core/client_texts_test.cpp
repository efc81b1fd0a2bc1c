#include "linkclient/core/client_texts.h"

#include <gtest/gtest.h>

#include "common/encoding.h"

namespace goods::linkclient {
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
        {exportSavedNotice("/tmp/out", 0, 2), "导出完成，已保存至[/tmp/out]，有 2 个文件数据损坏"},
        {exportSavedNotice("/tmp/out", 1, 2), "导出完成，已保存至[/tmp/out]，有 1 个文件未能写入，有 2 个文件数据损坏"},
        {exportBudgetNotice("/tmp/out", 3u << 20), "导出数据解压后超过 3 MB，已停止写入，已保存至[/tmp/out]"},
        {exportBudgetNotice("/tmp/out", 64u << 10), "导出数据解压后超过 64 KB，已停止写入，已保存至[/tmp/out]"},
        {exportBudgetNotice("/tmp/out", 900), "导出数据解压后超过 900 B，已停止写入，已保存至[/tmp/out]"},
        {clientTexts().noRunToResumeNotice, "请先开始工作"},
        {clientTexts().recordsLoadingNotice, "数据加载中_"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.made, utf8ToLocal(c.expectedUtf8)) << c.expectedUtf8;
}

}  // namespace
}  // namespace goods::linkclient
