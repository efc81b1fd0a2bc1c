/*
 * Pins the exact wording of what the client shows: notices with a path, a count or a time filled
 * in, the result line of an export, the progress of a run and the note about pasted lines. Each
 * test is a table of inputs and expected texts. The expected texts are written in UTF-8 and
 * converted to the local encoding for the comparison, because that is what the functions return,
 * while failures are printed as UTF-8.
 */
#include "linkclient/core/client_texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/encoding.h"

namespace goods::linkclient {
namespace {

TEST(ClientTexts, MessagesPutTheirPartsInPlace) {
    // Sizes and times appear in the largest unit that suits them: 3u << 20 is 3145728 bytes and
    // reads as 3 MB, 900 stays in bytes, and 90 seconds stay seconds because they are no whole
    // number of minutes.
    const struct {
        std::string made;
        std::string expectedUtf8;
    } cases[] = {
        {pointsNotice("88"), "剩余积分：88"},
        {pointsNotice(""), "剩余积分："},
        {formatMessage("https://x/detail?id=XX"), "格式错误\r\nks格式：https://x/detail?id=XX\r\n已自动复制格式"},
        {batchMessage("ABC0123456789"),
         "本次 批次编号 为：ABC0123456789\r\n已自动复制\r\n用于提取本次导入链接的数据 建议您保存 "
         "当然你也可以在记录查看"},
        {exportSavedNotice("/tmp/out", 0), "导出成功，已保存至[/tmp/out]"},
        {exportSavedNotice("/tmp/out", 3), "导出完成，已保存至[/tmp/out]，有 3 个文件未能写入"},
        {exportSavedNotice("/tmp/out", 0, 2), "导出完成，已保存至[/tmp/out]，有 2 个文件数据损坏"},
        {exportSavedNotice("/tmp/out", 1, 2), "导出完成，已保存至[/tmp/out]，有 1 个文件未能写入，有 2 个文件数据损坏"},
        {exportBudgetNotice("/tmp/out", 3u << 20), "导出数据解压后超过 3 MB，已停止写入，已保存至[/tmp/out]"},
        {exportBudgetNotice("/tmp/out", 64u << 10), "导出数据解压后超过 64 KB，已停止写入，已保存至[/tmp/out]"},
        {exportBudgetNotice("/tmp/out", 900), "导出数据解压后超过 900 B，已停止写入，已保存至[/tmp/out]"},
        {replyDeadlineNotice(std::chrono::hours(1)), "服务器回复在 1 小时内未完成，已停止接收"},
        {replyDeadlineNotice(std::chrono::minutes(2)), "服务器回复在 2 分钟内未完成，已停止接收"},
        {replyDeadlineNotice(std::chrono::seconds(90)), "服务器回复在 90 秒内未完成，已停止接收"},
        {replyDeadlineNotice(std::chrono::milliseconds(300)), "服务器回复在 300 毫秒内未完成，已停止接收"},
        {clientTexts().noRunToResumeNotice, "请先开始工作"},
        {clientTexts().recordsLoadingNotice, "数据加载中_"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.made, utf8ToLocal(c.expectedUtf8)) << c.expectedUtf8;
}

TEST(ClientTexts, ExportResultLineCountsTheFilesAndTheirFailures) {
    const struct {
        // Failures of both kinds are counted within the items, not on top of them. An export of 0
        // items without failures still reads as a success.
        std::size_t items, unwritten, damaged;
        const char* expectedUtf8;
    } cases[] = {
        {3, 0, 0, "导出成功 3 个文件"},
        {0, 0, 0, "导出成功 0 个文件"},
        {5, 2, 0, "导出 5 个文件，2 个未能写入"},
        {5, 0, 1, "导出 5 个文件，1 个数据损坏"},
        {5, 2, 1, "导出 5 个文件，2 个未能写入，1 个数据损坏"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exportWrittenLine(c.items, c.unwritten, c.damaged), utf8ToLocal(c.expectedUtf8)) << c.expectedUtf8;
    }
}

TEST(RunProgressText, TimeLeftAtOnePausePerRowInSecondsMinutesOrHours) {
    using std::chrono::milliseconds;
    // The time left is the rows left times the pause: 10000 - 120 = 9880 rows at 500 ms are 4940
    // s, or 82 minutes. The counts are unsigned, so with 5 of 3 submitted a plain subtraction
    // would wrap to a huge number. No time is shown when no row is left or the pause is not
    // positive.
    const struct {
        std::size_t submitted, total;
        milliseconds pause;
        const char* expectedUtf8;
    } cases[] = {
        {120, 10000, milliseconds(500), "已提交 120/10000，剩余约 82 分钟"},  // 4940 s
        {0, 10000, milliseconds(500), "已提交 0/10000，剩余约 83 分钟"},      // 5000 s
        {0, 0, milliseconds(500), "已提交 0/0"},
        {3, 3, milliseconds(500), "已提交 3/3"},
        {5, 3, milliseconds(500), "已提交 5/3"},  // rows deleted meanwhile: nothing left, never negative
        {2, 3, milliseconds(0), "已提交 2/3"},
        {2, 3, milliseconds(-5), "已提交 2/3"},
        // Seconds, rounded up, so a row left never reads as 0 seconds.
        {2, 3, milliseconds(1), "已提交 2/3，剩余约 1 秒"},
        {2, 3, milliseconds(500), "已提交 2/3，剩余约 1 秒"},
        {0, 3, milliseconds(500), "已提交 0/3，剩余约 2 秒"},
        {0, 118, milliseconds(500), "已提交 0/118，剩余约 59 秒"},
        // Minutes from a whole minute on, rounded to the nearest.
        {0, 120, milliseconds(500), "已提交 0/120，剩余约 1 分钟"},  // 60 s
        {0, 178, milliseconds(500), "已提交 0/178，剩余约 1 分钟"},  // 89 s
        {0, 180, milliseconds(500), "已提交 0/180，剩余约 2 分钟"},  // 90 s
        {0, 7200, milliseconds(500), "已提交 0/7200，剩余约 60 分钟"},
        {0, 14278, milliseconds(500), "已提交 0/14278，剩余约 119 分钟"},  // 7139 s
        // Hours from 119.5 minutes on, with the minutes beside them unless there are none.
        {0, 14340, milliseconds(500), "已提交 0/14340，剩余约 2 小时"},  // 7170 s
        {0, 14400, milliseconds(500), "已提交 0/14400，剩余约 2 小时"},  // 7200 s
        {0, 14520, milliseconds(500), "已提交 0/14520，剩余约 2 小时 1 分钟"},
        {0, 100000, milliseconds(2000), "已提交 0/100000，剩余约 55 小时 33 分钟"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runProgressText(c.submitted, c.total, c.pause), utf8ToLocal(c.expectedUtf8)) << c.expectedUtf8;
    }
}

TEST(PasteNote, CountsAddedAndSkippedAndShowsTheFirstSkippedLineWhole) {
    // The digits after "id=" are followed by more text, which is why such a line counts as
    // skipped.
    const std::string share = "https://x/detail?id=123456&from=share";
    const struct {
        std::size_t added, skipped;
        std::string first;
        // Already in the local encoding, since the limit counts bytes of that encoding.
        std::string expected;
    } cases[] = {
        {3, 0, "", utf8ToLocal("已加入 3 行")},
        {0, 1, share, utf8ToLocal("已加入 0 行，跳过 1 行（id 后不是纯数字）：") + share},
        {2, 4, share, utf8ToLocal("已加入 2 行，跳过 4 行（id 后不是纯数字）：") + share},
        // Exactly at the limit: whole; one byte more: cut, with "..." after it.
        {0, 1, std::string(kShownLineLimit, 'a'),
         utf8ToLocal("已加入 0 行，跳过 1 行（id 后不是纯数字）：") + std::string(kShownLineLimit, 'a')},
        {0, 1, std::string(kShownLineLimit + 1, 'a'),
         utf8ToLocal("已加入 0 行，跳过 1 行（id 后不是纯数字）：") + std::string(kShownLineLimit, 'a') + "..."},
        // A double-byte character across the limit goes whole, never its first byte alone.
        {0, 1, std::string(kShownLineLimit - 1, 'a') + utf8ToLocal("中"),
         utf8ToLocal("已加入 0 行，跳过 1 行（id 后不是纯数字）：") + std::string(kShownLineLimit - 1, 'a') + "..."},
    };
    // The printed text is converted back to UTF-8 here, as the table holds it in the local
    // encoding. In the last case the limit less one plus a two-byte character is one byte too
    // long, and the cut would split that character, so it is dropped whole.
    for (const auto& c : cases)
        EXPECT_EQ(pasteNote(c.added, c.skipped, c.first), c.expected) << localToUtf8(c.expected);
}

}  // namespace
}  // namespace goods::linkclient
