#pragma once
// Converting many files on several worker threads, for the headless command. Each worker keeps
// its own workspace; results are reported in input order, and the records written are the same
// as a one-by-one run would write, with two exceptions that keep a success line true: inputs of
// the same name are converted in input order and the first one saved keeps the name (a later one
// ends "成功/保存失败|与前面的文件同名" instead of replacing it), and a file that cannot be read
// ends "读取失败".

#include "converter/core/conversion_run.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace goods::converter {

struct SourceFile {
    std::filesystem::path path;
    std::filesystem::path name;  // the record is written under this file name, as it is
};

struct ParallelSettings {
    int layoutIndex = -1;
    std::filesystem::path outputFolder;  // must exist
    RecordEncoding encoding = RecordEncoding::Gbk;
    int threads = 1;
};

// The data text of a source file as the import reads it; nothing when it cannot be read.
std::optional<std::string> readImportedText(const std::filesystem::path& path);
// The same, "" when it cannot be read.
std::string readSourceText(const std::filesystem::path& path);

struct FileOutcome {
    std::string status;            // GBK
    int layoutIndex = -1;          // the layout that was read (the detected one with automaticLayoutIndex)
    std::filesystem::path record;  // the record's path when it was saved, else empty
};

// onFinished(index, outcome) runs on the calling thread, once per file, in input order.
ConversionSummary convertFiles(const std::vector<SourceFile>& files, const ParallelSettings& settings,
                               const std::function<void(std::size_t, const FileOutcome&)>& onFinished,
                               std::stop_token stop = {});

}  // namespace goods::converter
