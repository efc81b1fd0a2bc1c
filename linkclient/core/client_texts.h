#pragma once
// The link client's own texts (captions, notices, messages), as the GBK bytes it shows.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace goods::linkclient {

struct ClientTexts {
    std::string pasteCaption;           // 信息：
    std::string formatError;            // 格式错误\r\n
    std::string formatLabel;            // ks格式：
    std::string formatCopied;           // \r\n已自动复制格式
    std::string emptyListNotice;        // 请先导入链接
    std::string batchCaption;           // 温馨提醒
    std::string batchMessageStart;      // 本次 批次编号 为：
    std::string batchMessageEnd;        // \r\n已自动复制\r\n用于提取本次导入链接的数据 建议您保存 当然你也可以在记录查看
    std::string noRunToResumeNotice;    // 请先开始工作
    // "继续未完成" when the records could not be had: a row whose request was under way at the stop
    // may have been charged already, so it is not sent again.
    std::string notResentStatus;        // 未重发：停止时请求已发出，记录查询失败
    std::string wrongAccountNotice;     // 账号或密码错误，已停止工作，请切换账号
    std::string remainingPoints;        // 剩余积分：
    std::string recordsLoadingNotice;   // 数据加载中_
    std::string exportFolderPrompt;     // 请选择储存数据的文件夹
    std::string exportNoFolderNotice;   // 请选择保存的文件夹
    std::string exportSavedStart;       // 导出成功，已保存至[
    std::string exportPartlySavedStart; // 导出完成，已保存至[
    std::string exportFolderEnd;        // ]
    std::string exportCountStart;       // ，有
    std::string exportUnwrittenEnd;     //  个文件未能写入
    std::string exportDamagedEnd;       //  个文件数据损坏
    std::string exportBudgetStart;      // 导出数据解压后超过
    std::string exportBudgetEnd;        // ，已停止写入，已保存至[
    std::string replyTooLargeStart;     // 服务器回复超过
    std::string replyTooLargeEnd;       // ，已停止接收
    std::string replyDeadlineStart;     // 服务器回复在
    std::string replyDeadlineEnd;       // 内未完成，已停止接收
    std::string replyCutStart;          // \r\n……（回复共
    std::string replyCutEnd;            //  字节，只显示开头）
    // After the converter's summary of converting an export: where the records went.
    std::string conversionSavedStart;  // \r\n已保存至[
    // The export window's result line.
    std::string exportResultSaved;      // "导出成功 "
    std::string exportResultDone;       // "导出 "
    std::string exportResultFiles;      // " 个文件"
    std::string exportResultUnwritten;  // " 个未能写入"
    std::string exportResultDamaged;    // " 个数据损坏"
    std::string resultSeparator;        // "，"
    std::string conversionRunning;      // "转换中_"
    // The main window's status line.
    std::string runSubmitted;        // "已提交 "
    std::string runTimeLeft;         // "，剩余约 "
    std::string secondsUnit;         // " 秒"
    std::string minutesUnit;         // " 分钟"
    std::string hoursUnit;           // " 小时"
    std::string millisecondsUnit;    // " 毫秒"
    std::string pasteAdded;          // "已加入 "
    std::string pasteRows;           // " 行"
    std::string pasteSkipped;        // "，跳过 "
    std::string pasteSkippedReason;  // " 行（id 后不是纯数字）："
};

const ClientTexts& clientTexts();

// "格式错误\r\nks格式：" + the example link + "\r\n已自动复制格式": the message after a paste without links.
std::string formatMessage(std::string_view exampleLinkText);
// "本次 批次编号 为：" + batch number + "\r\n已自动复制…": the message at the start of a run.
std::string batchMessage(std::string_view batchNumber);
// "剩余积分：" + the points reply.
std::string pointsNotice(std::string_view pointsReply);
// "导出成功，已保存至[" + folder + "]"; with failures "导出完成，已保存至[" + folder + "]" followed by
// "，有 N 个文件未能写入" for unwritten files and "，有 M 个文件数据损坏" for items whose data was broken.
std::string exportSavedNotice(std::string_view folder, std::size_t unwritten, std::size_t damaged = 0);
// "导出数据解压后超过 " + the budget + "，已停止写入，已保存至[" + folder + "]": an export whose items passed
// the budget while being written. The budget shows in MB, or KB or bytes when smaller.
std::string exportBudgetNotice(std::string_view folder, std::size_t budgetBytes);
// A size budget as the notices show it: "3 MB", or "64 KB" or "900 B" when smaller.
std::string budgetText(std::size_t budgetBytes);
// "服务器回复超过 N MB，已停止接收": a reply abandoned at the size budget.
std::string replyTooLargeNotice(std::size_t budgetBytes);
// A length of time as the notices show it, in the largest unit that holds it whole: "1 小时",
// "2 分钟", "30 秒", "300 毫秒".
std::string durationText(std::chrono::milliseconds duration);
// "服务器回复在 2 分钟内未完成，已停止接收": a reply abandoned at its request's deadline.
std::string replyDeadlineNotice(std::chrono::milliseconds deadline);
// "\r\n……（回复共 N 字节，只显示开头）": after the start of a reply too long to show whole.
std::string cutReplyNote(std::size_t replyBytes);
// The export window's line for a written export: "导出成功 N 个文件", or with failures
// "导出 N 个文件，X 个未能写入，Y 个数据损坏" (N the items of the reply).
std::string exportWrittenLine(std::size_t items, std::size_t unwritten, std::size_t damaged);
// A run's progress for the status line: "已提交 n/m，剩余约 …" with the time the rows not yet
// submitted take at one pause each (requests themselves are not counted): whole seconds (rounded
// up) below a minute, minutes (rounded) below two hours, else hours and minutes. "已提交 n/m" alone
// when nothing is left.
std::string runProgressText(std::size_t submitted, std::size_t total, std::chrono::milliseconds pause);
// A paste that skipped link lines: "已加入 N 行，跳过 M 行（id 后不是纯数字）：" + the first skipped
// line, cut to kShownLineLimit bytes (whole characters) with "..." after it; "已加入 N 行" when none.
inline constexpr std::size_t kShownLineLimit = 160;
std::string pasteNote(std::size_t added, std::size_t skipped, std::string_view firstSkipped);

}  // namespace goods::linkclient
