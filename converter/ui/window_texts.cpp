/*
 * Keeps the window's fixed texts in one table, converted from UTF-8 literals to GBK, and joins
 * some of them with a count or a folder into whole messages. Folder names are inserted byte for
 * byte, so callers pass them in GBK already.
 */
#include "converter/ui/window_texts.h"

#include "common/encoding.h"

namespace goods::converter {

const WindowTexts& windowTexts() {
    // Built at the first call and then shared by reference, with initialization guarded by the
    // language if threads race. The designated initializers must follow the order of the struct's
    // fields.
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
        .examplesSavedPrefix = utf8ToLocal("十个示例文件已保存在["),
        .examplesFailedPrefix = utf8ToLocal("示例文件写入失败，请检查文件夹["),
        .examplesSuffix = "]",
        .resultFolderPrefix = utf8ToLocal("转换结果保存在："),
    };
    return texts;
}

std::string importQuestion(std::size_t count) {
    const WindowTexts& texts = windowTexts();
    // A count of 12 gives "总共有12条txt 是否导入".
    return texts.countPrefix + std::to_string(count) + texts.countSuffix;
}

std::string examplesSavedNotice(const std::string& folder) {
    const WindowTexts& texts = windowTexts();
    // The prefix ends with the opening bracket and the shared suffix closes it.
    return texts.examplesSavedPrefix + folder + texts.examplesSuffix;
}

std::string examplesFailedNotice(const std::string& folder) {
    const WindowTexts& texts = windowTexts();
    return texts.examplesFailedPrefix + folder + texts.examplesSuffix;
}

std::string resultFolderLine(const std::string& folder) { return windowTexts().resultFolderPrefix + folder; }

}  // namespace goods::converter
