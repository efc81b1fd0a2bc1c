#include "converter/core/converter_texts.h"

#include "common/encoding.h"

namespace goods::converter {

const ConverterTexts& converterTexts() {
    static const ConverterTexts texts{
        .converting = utf8ToLocal("转换中_"),
        .savedPrefix = utf8ToLocal("成功/保存成功→→["),
        .savedSuffix = "]",
        .saveFailed = utf8ToLocal("成功/保存失败"),
        .jsonFailed = utf8ToLocal("json分析失败"),
        .noMainImages = utf8ToLocal("无主图|可能转换格式选择错误"),
        .noDetailImages = utf8ToLocal("无详情图|可能转换格式选择错误"),
        .noSkus = utf8ToLocal("无sku|可能转换格式选择错误"),
        .skuNamesMismatch = utf8ToLocal("sku名称不匹配|可能转换格式选择错误"),
        .noGoodsName = utf8ToLocal("失败 可能选择格式错误"),
        .unknownLayout = utf8ToLocal("未识别格式|请手动选择转换格式"),
        .readFailed = utf8ToLocal("读取失败"),
        .sameNameSaved = utf8ToLocal("成功/保存失败|与前面的文件同名"),
        .outOfMemory = utf8ToLocal("内存不足|文件过大"),
        .nestedTooDeep = utf8ToLocal("成功/保存失败|嵌套过深"),
        .resultFolderName = utf8ToLocal("转换成功目录"),
        .folderFailedNotice = utf8ToLocal("创建保存目录失败 可尝试右键管理员重新打开"),
        .savedWhereNotice = utf8ToLocal("转换完成将自动保存在软件同个文件夹[转换成功目录]里面"),
        .opensFolderNotice = utf8ToLocal("转换完成会自动弹出保存的文件夹"),
        .summaryConverted = utf8ToLocal("转换成功"),
        .summaryFailed = utf8ToLocal("失败"),
        .summaryRowsUnit = utf8ToLocal("条"),
        .summaryStopped = utf8ToLocal("已暂停"),
        .summarySeparator = utf8ToLocal("，"),
        .summaryListStart = utf8ToLocal("："),
        .summaryListSeparator = utf8ToLocal("；"),
    };
    return texts;
}

std::string savedStatus(const std::string& path) {
    const ConverterTexts& texts = converterTexts();
    return texts.savedPrefix + path + texts.savedSuffix;
}

// The match must be at position 0 and include "保存成功": saveFailed and sameNameSaved also begin with
// "成功/保存" but are failures.
bool isSavedStatus(const std::string& status) { return status.rfind(converterTexts().savedPrefix, 0) == 0; }

std::string runSummaryText(const ConversionSummary& summary) {
    const ConverterTexts& texts = converterTexts();
    if (!summary.folderCreated) return texts.folderFailedNotice;
    // Puts a space on both sides of the number, so 3 becomes " 3 条".
    const auto count = [&](int n) { return " " + std::to_string(n) + " " + texts.summaryRowsUnit; };
    std::string line;
    if (summary.stopped) line += texts.summaryStopped + texts.summarySeparator;
    line += texts.summaryConverted + count(summary.converted) + texts.summarySeparator + texts.summaryFailed +
            count(summary.failed());
    // The first failure follows "：" and later ones "；". With 2 converted, 3 unreadable and 1
    // failed JSON the line is "转换成功 2 条，失败 4 条：读取失败 3 条；json分析失败 1 条".
    for (std::size_t i = 0; i < summary.failures.size(); ++i) {
        line += (i == 0 ? texts.summaryListStart : texts.summaryListSeparator) + summary.failures[i].first +
                count(summary.failures[i].second);
    }
    return line;
}

}  // namespace goods::converter
