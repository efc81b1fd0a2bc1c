#include "linkclient/core/client_texts.h"

#include "common/encoding.h"
#include "common/gbk.h"

#include <algorithm>
#include <cstdint>

namespace goods::linkclient {

const ClientTexts& clientTexts() {
    static const ClientTexts texts{
        .pasteCaption = utf8ToLocal("信息："),
        .formatError = utf8ToLocal("格式错误\r\n"),
        .formatLabel = utf8ToLocal("ks格式："),
        .formatCopied = utf8ToLocal("\r\n已自动复制格式"),
        .emptyListNotice = utf8ToLocal("请先导入链接"),
        .batchCaption = utf8ToLocal("温馨提醒"),
        .batchMessageStart = utf8ToLocal("本次 批次编号 为："),
        .batchMessageEnd =
            utf8ToLocal("\r\n已自动复制\r\n用于提取本次导入链接的数据 建议您保存 当然你也可以在记录查看"),
        .noRunToResumeNotice = utf8ToLocal("请先开始工作"),
        .notResentStatus = utf8ToLocal("未重发：停止时请求已发出，记录查询失败"),
        .wrongAccountNotice = utf8ToLocal("账号或密码错误，已停止工作，请切换账号"),
        .remainingPoints = utf8ToLocal("剩余积分："),
        .recordsLoadingNotice = utf8ToLocal("数据加载中_"),
        .exportFolderPrompt = utf8ToLocal("请选择储存数据的文件夹"),
        .exportNoFolderNotice = utf8ToLocal("请选择保存的文件夹"),
        .exportSavedStart = utf8ToLocal("导出成功，已保存至["),
        .exportPartlySavedStart = utf8ToLocal("导出完成，已保存至["),
        .exportFolderEnd = "]",
        .exportCountStart = utf8ToLocal("，有 "),
        .exportUnwrittenEnd = utf8ToLocal(" 个文件未能写入"),
        .exportDamagedEnd = utf8ToLocal(" 个文件数据损坏"),
        .exportBudgetStart = utf8ToLocal("导出数据解压后超过 "),
        .exportBudgetEnd = utf8ToLocal("，已停止写入，已保存至["),
        .replyTooLargeStart = utf8ToLocal("服务器回复超过 "),
        .replyTooLargeEnd = utf8ToLocal("，已停止接收"),
        .replyDeadlineStart = utf8ToLocal("服务器回复在 "),
        .replyDeadlineEnd = utf8ToLocal("内未完成，已停止接收"),
        .replyCutStart = utf8ToLocal("\r\n……（回复共 "),
        .replyCutEnd = utf8ToLocal(" 字节，只显示开头）"),
        .conversionSavedStart = utf8ToLocal("\r\n已保存至["),
        .exportResultSaved = utf8ToLocal("导出成功 "),
        .exportResultDone = utf8ToLocal("导出 "),
        .exportResultFiles = utf8ToLocal(" 个文件"),
        .exportResultUnwritten = utf8ToLocal(" 个未能写入"),
        .exportResultDamaged = utf8ToLocal(" 个数据损坏"),
        .resultSeparator = utf8ToLocal("，"),
        .conversionRunning = utf8ToLocal("转换中_"),
        .runSubmitted = utf8ToLocal("已提交 "),
        .runTimeLeft = utf8ToLocal("，剩余约 "),
        .secondsUnit = utf8ToLocal(" 秒"),
        .minutesUnit = utf8ToLocal(" 分钟"),
        .hoursUnit = utf8ToLocal(" 小时"),
        .millisecondsUnit = utf8ToLocal(" 毫秒"),
        .pasteAdded = utf8ToLocal("已加入 "),
        .pasteRows = utf8ToLocal(" 行"),
        .pasteSkipped = utf8ToLocal("，跳过 "),
        .pasteSkippedReason = utf8ToLocal(" 行（id 后不是纯数字）："),
    };
    return texts;
}

std::string formatMessage(std::string_view exampleLinkText) {
    const ClientTexts& texts = clientTexts();
    return texts.formatError + texts.formatLabel + std::string(exampleLinkText) + texts.formatCopied;
}

std::string batchMessage(std::string_view batchNumber) {
    const ClientTexts& texts = clientTexts();
    return texts.batchMessageStart + std::string(batchNumber) + texts.batchMessageEnd;
}

std::string pointsNotice(std::string_view pointsReply) { return clientTexts().remainingPoints + std::string(pointsReply); }

// A complete export and a partial one open with different words, and each count appears only when
// it is above zero. With 2 unwritten and 1 damaged, the folder is followed by "，有 2 个文件未能写入，有 1
// 个文件数据损坏".
std::string exportSavedNotice(std::string_view folder, std::size_t unwritten, std::size_t damaged) {
    const ClientTexts& texts = clientTexts();
    if (unwritten == 0 && damaged == 0) return texts.exportSavedStart + std::string(folder) + texts.exportFolderEnd;
    std::string notice = texts.exportPartlySavedStart + std::string(folder) + texts.exportFolderEnd;
    if (unwritten > 0) notice += texts.exportCountStart + std::to_string(unwritten) + texts.exportUnwrittenEnd;
    if (damaged > 0) notice += texts.exportCountStart + std::to_string(damaged) + texts.exportDamagedEnd;
    return notice;
}

// The shifts round down: 1536 bytes show as "1 KB". MB is the largest unit, so 2 GiB shows as
// "2048 MB".
std::string budgetText(std::size_t budgetBytes) {
    if (budgetBytes >= (std::size_t{1} << 20)) return std::to_string(budgetBytes >> 20) + " MB";
    if (budgetBytes >= (std::size_t{1} << 10)) return std::to_string(budgetBytes >> 10) + " KB";
    return std::to_string(budgetBytes) + " B";
}

std::string exportBudgetNotice(std::string_view folder, std::size_t budgetBytes) {
    const ClientTexts& texts = clientTexts();
    return texts.exportBudgetStart + budgetText(budgetBytes) + texts.exportBudgetEnd + std::string(folder) +
           texts.exportFolderEnd;
}

std::string replyTooLargeNotice(std::size_t budgetBytes) {
    const ClientTexts& texts = clientTexts();
    return texts.replyTooLargeStart + budgetText(budgetBytes) + texts.replyTooLargeEnd;
}

std::string durationText(std::chrono::milliseconds duration) {
    const ClientTexts& texts = clientTexts();
    const auto milliseconds = static_cast<std::uint64_t>(std::max<std::chrono::milliseconds::rep>(duration.count(), 0));
    constexpr std::uint64_t kSecond = 1000;
    constexpr std::uint64_t kMinute = 60 * kSecond;
    constexpr std::uint64_t kHour = 60 * kMinute;
    if (milliseconds >= kHour && milliseconds % kHour == 0)
        return std::to_string(milliseconds / kHour) + texts.hoursUnit;
    if (milliseconds >= kMinute && milliseconds % kMinute == 0) {
        return std::to_string(milliseconds / kMinute) + texts.minutesUnit;
    }
    if (milliseconds >= kSecond && milliseconds % kSecond == 0) {
        return std::to_string(milliseconds / kSecond) + texts.secondsUnit;
    }
    return std::to_string(milliseconds) + texts.millisecondsUnit;
}

std::string replyDeadlineNotice(std::chrono::milliseconds deadline) {
    const ClientTexts& texts = clientTexts();
    return texts.replyDeadlineStart + durationText(deadline) + texts.replyDeadlineEnd;
}

std::string cutReplyNote(std::size_t replyBytes) {
    const ClientTexts& texts = clientTexts();
    return texts.replyCutStart + std::to_string(replyBytes) + texts.replyCutEnd;
}

// The one-line form of the export result, without the folder: 5 items with 2 unwritten give "导出 5
// 个文件，2 个未能写入". The item count is printed as passed in; the failures are not subtracted from it.
std::string exportWrittenLine(std::size_t items, std::size_t unwritten, std::size_t damaged) {
    const ClientTexts& texts = clientTexts();
    if (unwritten == 0 && damaged == 0)
        return texts.exportResultSaved + std::to_string(items) + texts.exportResultFiles;
    std::string line = texts.exportResultDone + std::to_string(items) + texts.exportResultFiles;
    if (unwritten > 0) line += texts.resultSeparator + std::to_string(unwritten) + texts.exportResultUnwritten;
    if (damaged > 0) line += texts.resultSeparator + std::to_string(damaged) + texts.exportResultDamaged;
    return line;
}

// The time left is the number of open rows times the pause; the time the requests themselves take
// is not in it. With 40 of 100 rows submitted and a pause of 1500 ms, 60 rows make 90000 ms, then
// 90 seconds, and the text is "已提交 40/100，剩余约 2 分钟".
std::string runProgressText(std::size_t submitted, std::size_t total, std::chrono::milliseconds pause) {
    const ClientTexts& texts = clientTexts();
    std::string text = texts.runSubmitted + std::to_string(submitted) + "/" + std::to_string(total);
    // Both counts are unsigned, so a plain subtraction would wrap to a huge number if submitted
    // ever passed total.
    const std::size_t rowsLeft = total > submitted ? total - submitted : 0;
    // A negative pause counts as 0; cast to unsigned as it is, it would become an enormous wait.
    const auto pauseMs = static_cast<std::uint64_t>(std::max<std::chrono::milliseconds::rep>(pause.count(), 0));
    const std::uint64_t leftMs = rowsLeft * pauseMs;
    // With no rows left or no pause there is nothing to estimate, and the text ends after the
    // counts.
    if (leftMs == 0) return text;
    text += texts.runTimeLeft;
    // Rounded up, so a last 200 ms shows as 1 second instead of 0.
    const std::uint64_t seconds = (leftMs + 999) / 1000;
    if (seconds < 60) return text + std::to_string(seconds) + texts.secondsUnit;
    // Rounded to the nearest minute: 89 seconds give 1, 90 give 2.
    const std::uint64_t minutes = (seconds + 30) / 60;
    // "82 分钟" reads quicker than "1 小时 22 分钟"; hours only from two on.
    if (minutes < 120) return text + std::to_string(minutes) + texts.minutesUnit;
    text += std::to_string(minutes / 60) + texts.hoursUnit;
    // Full hours stand alone: 120 minutes give "2 小时", 125 give "2 小时 5 分钟".
    if (minutes % 60 != 0) text += " " + std::to_string(minutes % 60) + texts.minutesUnit;
    return text;
}

std::string pasteNote(std::size_t added, std::size_t skipped, std::string_view firstSkipped) {
    const ClientTexts& texts = clientTexts();
    std::string note = texts.pasteAdded + std::to_string(added) + texts.pasteRows;
    if (skipped == 0) return note;
    note += texts.pasteSkipped + std::to_string(skipped) + texts.pasteSkippedReason;
    // A pasted line may be as long as the clipboard: cut at a character's end.
    const std::size_t cut = gbk::wholeCharactersWithin(firstSkipped, kShownLineLimit);
    note += firstSkipped.substr(0, cut);
    if (cut < firstSkipped.size()) note += "...";
    return note;
}

}  // namespace goods::linkclient
