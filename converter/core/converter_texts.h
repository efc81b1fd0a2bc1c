#pragma once
// The converter's own texts (statuses, notices, folder names), as the GBK bytes it shows and writes.

#include "converter/core/conversion_summary.h"

#include <string>

namespace goods::converter {

struct ConverterTexts {
    std::string converting;          // 转换中_
    std::string savedPrefix;         // 成功/保存成功→→[
    std::string savedSuffix;         // ]
    std::string saveFailed;          // 成功/保存失败
    std::string jsonFailed;          // json分析失败
    std::string noMainImages;        // 无主图|可能转换格式选择错误
    std::string noDetailImages;      // 无详情图|可能转换格式选择错误
    std::string noSkus;              // 无sku|可能转换格式选择错误
    std::string skuNamesMismatch;    // sku名称不匹配|可能转换格式选择错误
    std::string noGoodsName;         // 失败 可能选择格式错误
    std::string unknownLayout;       // 未识别格式|请手动选择转换格式
    std::string readFailed;          // 读取失败 (headless: no readable regular file)
    std::string sameNameSaved;       // 成功/保存失败|与前面的文件同名 (headless)
    std::string outOfMemory;         // 内存不足|文件过大 (the row ran out of memory; the others go on)
    // 成功/保存失败|嵌套过深: the source was read, but its record would be nested deeper than the
    // JSON layer reads, so it is not written (a record is always one the converter reads back).
    std::string nestedTooDeep;
    std::string resultFolderName;    // 转换成功目录
    std::string folderFailedNotice;  // 创建保存目录失败 可尝试右键管理员重新打开
    std::string savedWhereNotice;    // 转换完成将自动保存在软件同个文件夹[转换成功目录]里面
    std::string opensFolderNotice;   // 转换完成会自动弹出保存的文件夹
    std::string summaryConverted;    // 转换成功
    std::string summaryFailed;       // 失败
    std::string summaryRowsUnit;     // 条
    std::string summaryStopped;      // 已暂停
    std::string summarySeparator;    // ，
    std::string summaryListStart;    // ：
    std::string summaryListSeparator;  // ；
};

const ConverterTexts& converterTexts();

// "成功/保存成功→→[" + path + "]"
std::string savedStatus(const std::string& path);
bool isSavedStatus(const std::string& status);

// The line after a run: "转换成功 N 条，失败 M 条：<status> K 条；…", with "已暂停，" in front when
// the run was stopped, and the folder notice when the run could not make its folder.
std::string runSummaryText(const ConversionSummary& summary);

}  // namespace goods::converter
