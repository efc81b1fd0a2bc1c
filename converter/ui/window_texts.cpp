#include "converter/ui/window_texts.h"

#include "common/encoding.h"
#include "converter/core/converter_texts.h"

namespace goods::converter {

const WindowTexts& windowTexts() {
    static const WindowTexts texts{
        .title = utf8ToLocal("格式转换助手"),
        .groupCaption = utf8ToLocal("待转换区"),
        .folderLabel = utf8ToLocal("需要转换的数据的文件夹路径："),
        .importButton = utf8ToLocal("导入"),
        .exampleButton = utf8ToLocal("示例"),
        .startButton = utf8ToLocal("开始转换"),
        .stopButton = utf8ToLocal("暂停转换"),
        .clearHint = utf8ToLocal("双击清空"),
        .unusedBoxText = "10",
        .numberTitle = utf8ToLocal("序号"),
        .nameTitle = utf8ToLocal("名称"),
        .dataTitle = utf8ToLocal("数据"),
        .statusTitle = utf8ToLocal("状态"),
        .automaticLayout = utf8ToLocal("自动识别"),
        .browseTitle = utf8ToLocal("选中你需要转换的数据的文件夹"),
        .noFolderNotice = utf8ToLocal("您没有选择路径"),
        .countPrefix = utf8ToLocal("总共有"),
        .countSuffix = utf8ToLocal("条txt 是否导入"),
        .countCaption = utf8ToLocal("信息："),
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
