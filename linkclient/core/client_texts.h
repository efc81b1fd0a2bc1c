#pragma once
// The link client's own texts (captions, notices, messages), as the GBK bytes it shows.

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
    // After the converter's summary of converting an export: where the records went.
    std::string conversionSavedStart;  // \r\n已保存至[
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

}  // namespace goods::linkclient
