#include "converter/ui/window_texts.h"

#include "common/encoding.h"
#include "converter/core/converter_texts.h"

namespace goods::converter {

const WindowTexts& windowTexts() {
    static const WindowTexts texts{
        utf8ToLocal("格式转换助手"),
        utf8ToLocal("待转换区"),
        utf8ToLocal("需要转换的数据的文件夹路径："),
        utf8ToLocal("导入"),
        utf8ToLocal("示例"),
        utf8ToLocal("开始转换"),
        utf8ToLocal("暂停转换"),
        utf8ToLocal("双击清空"),
        "10",
        utf8ToLocal("序号"),
        utf8ToLocal("名称"),
        utf8ToLocal("数据"),
        utf8ToLocal("状态"),
        utf8ToLocal("自动识别"),
        utf8ToLocal("选中你需要转换的数据的文件夹"),
        utf8ToLocal("您没有选择路径"),
        utf8ToLocal("总共有"),
        utf8ToLocal("条txt 是否导入"),
        utf8ToLocal("信息："),
        utf8ToLocal("转换成功"),
        utf8ToLocal("失败"),
        utf8ToLocal("条"),
        utf8ToLocal("已暂停"),
        utf8ToLocal("，"),
        utf8ToLocal("："),
        utf8ToLocal("；"),
    };
    return texts;
}

std::string importQuestion(std::size_t count) {
    const WindowTexts& texts = windowTexts();
    return texts.countPrefix + std::to_string(count) + texts.countSuffix;
}

}  // namespace goods::converter

namespace goods::converter {

std::string runSummaryText(const ConversionSummary& summary) {
    if (!summary.folderCreated) return converterTexts().folderFailedNotice;
    const WindowTexts& texts = windowTexts();
    const auto count = [&](int n) { return " " + std::to_string(n) + " " + texts.summaryRowsUnit; };
    std::string line;
    if (summary.stopped) line += texts.summaryStopped + texts.summarySeparator;
    line += texts.summaryConverted + count(summary.converted) + texts.summarySeparator + texts.summaryFailed +
            count(summary.failed());
    for (std::size_t i = 0; i < summary.failures.size(); ++i) {
        line += (i == 0 ? texts.summaryListStart : texts.summaryListSeparator) + summary.failures[i].first +
                count(summary.failures[i].second);
    }
    return line;
}

}  // namespace goods::converter
