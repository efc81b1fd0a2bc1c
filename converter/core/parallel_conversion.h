#pragma once
// Converting many files on several worker threads, for the headless command. Each worker keeps
// its own workspace; results are reported in input order, and the records written are the same
// as a one-by-one run would write (inputs of the same name are converted in input order, so the
// last one's record stays, as it would).

#include "converter/core/conversion_run.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace goods::converter {

struct SourceFile {
    std::filesystem::path path;
    std::string name;  // GBK; the record is written under this name
};

struct ParallelSettings {
    int layoutIndex = -1;
    std::string outputFolder;  // GBK; must exist
    RecordEncoding encoding = RecordEncoding::Gbk;
    int threads = 1;
};

// The data text of a source file as the import reads it ("" when it cannot be read).
std::string readSourceText(const std::filesystem::path& path);

struct FileOutcome {
    std::string status;    // GBK
    int layoutIndex = -1;  // the layout that was read (the detected one with automaticLayoutIndex)
};

// onFinished(index, outcome) runs on the calling thread, once per file, in input order.
ConversionSummary convertFiles(const std::vector<SourceFile>& files, const ParallelSettings& settings,
                               const std::function<void(std::size_t, const FileOutcome&)>& onFinished,
                               std::stop_token stop = {});

}  // namespace goods::converter
