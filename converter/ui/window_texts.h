#pragma once
// The converter window's own texts (captions, column titles, questions), as GBK.

#include <cstddef>
#include <string>

namespace goods::converter {

struct WindowTexts {
    std::string title;                 // 格式转换助手
    std::string groupCaption;          // 待转换区
    std::string folderLabel;           // 需要转换的数据的文件夹路径：
    std::string importButton;          // 导入
    std::string exampleButton;         // 示例
    std::string startButton;           // 开始转换
    std::string stopButton;            // 暂停转换
    std::string clearHint;             // 双击清空
    std::string unusedBoxText;         // 10
    std::string numberTitle;           // 序号
    std::string nameTitle;             // 名称
    std::string dataTitle;             // 数据
    std::string statusTitle;           // 状态
    std::string automaticLayout;       // 自动识别
    std::string browseTitle;           // 选中你需要转换的数据的文件夹
    std::string noFolderNotice;        // 您没有选择路径
    std::string countPrefix;           // 总共有
    std::string countSuffix;           // 条txt 是否导入
    std::string countCaption;          // 信息：
    std::string examplesSavedPrefix;   // 十个示例文件已保存在[
    std::string examplesFailedPrefix;  // 示例文件写入失败，请检查文件夹[
    std::string examplesSuffix;        // ]
    std::string resultFolderPrefix;    // 转换结果保存在：
};

const WindowTexts& windowTexts();

// "总共有" + count + "条txt 是否导入"
std::string importQuestion(std::size_t count);

// Where "示例" under "自动识别" put the ten examples (GBK folder), or that it could not.
std::string examplesSavedNotice(const std::string& folder);
std::string examplesFailedNotice(const std::string& folder);

// The line under the window's frame: "转换结果保存在：" and the result folder (GBK).
std::string resultFolderLine(const std::string& folder);

}  // namespace goods::converter
