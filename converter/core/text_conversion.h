#pragma once
// Converting one text and saving its record: the one step behind the window's run, the headless
// command and the link client's export conversion, so that each ends a text with the same status.

#include "converter/core/reader_workspace.h"
#include "converter/core/row_conversion.h"

#include "common/file_system.h"

#include <filesystem>
#include <stop_token>
#include <string>

namespace goods::converter {

// Where a text's record goes.
struct RecordTarget {
    std::filesystem::path folder{};
    std::filesystem::path name{};  // written only under a plain file name; any other ends "成功/保存失败"
    // When not empty, a record is not saved and the text ends with this status instead (its name
    // is taken by an earlier record, or cannot be written as it is).
    std::string refusal{};
    // The same folder held open, by a caller that writes many records into it; none: by path.
    const OpenFolder* openFolder = nullptr;
};

struct TextConversion {
    RowConversion::Outcome outcome = RowConversion::Outcome::NoReader;
    // A stop came while the text was converted: nothing was saved and the status means nothing.
    bool stopped = false;
    std::string status{};            // GBK: the status the text ends with ("转换中_" when there was no reader)
    int layoutIndex = -1;            // the layout that was read (the detected one with automaticLayoutIndex)
    std::filesystem::path record{};  // where the record was saved; empty when it was not
};

// Converts the text (consumed) with convertRow and writes its record into the target with
// writeFileReplacing. Running out of memory while saving fails this text alone with "内存不足|文件过大".
TextConversion convertAndSave(std::string data, int layoutIndex, ReaderWorkspace& workspace, RecordEncoding encoding,
                              const RecordTarget& target, std::stop_token stop = {});

}  // namespace goods::converter
