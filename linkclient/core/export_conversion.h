// Converting what an export wrote into product records with the converter's own core, so links
// become records in one step: each exported file's layout is detected from its data, and the
// records go into "转换成功目录" inside the export folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/conversion_summary.h"
#include "linkclient/core/export_writer.h"

namespace goods::linkclient {

class ServiceClient;

struct ExportConversion {
    std::filesystem::path recordsFolder{};
    // The converter's own counting, so that "converted" means exactly what its summary means.
    converter::ConversionSummary summary{};
};

// "转换成功目录" inside the export folder.
std::filesystem::path exportRecordsFolder(const std::filesystem::path& exportFolder);

// One file as it ended.
struct ConvertedFile {
    std::filesystem::path file;
    std::string status;  // GBK: the converter's status text
    bool converted = false;
};
using ConvertedFileReport = std::function<void(const ConvertedFile&)>;

// Converts exactly these files, one after the other on the calling thread, each record written
// under its source file's name into exportRecordsFolder(exportFolder), which is made when missing.
// A stop ends it between files (stopped). A records folder that cannot be made, or whose name GBK
// cannot hold (the converter names its folders in GBK), converts nothing.
ExportConversion convertExportedFiles(const std::filesystem::path& exportFolder,
                                      const std::vector<std::filesystem::path>& files, std::stop_token stop = {},
                                      const ConvertedFileReport& onFileConverted = {});

// The converter's summary line (converter::runSummaryText) and, once the folder exists,
// "\r\n已保存至[" + the records folder + "]".
std::string exportConversionNotice(const ExportConversion& conversion);

struct ExportThenConversion {
    ExportOutcome exported;
    bool conversionRan = false;  // the conversion ran: the export wrote its files and was not stopped
    ExportConversion conversion;
};

// The converter's counts as the result line shows them: "转换成功 N 条，失败 M 条" (the kinds of
// failure are in the notice), or the converter's text for a records folder it could not make.
std::string exportConversionLine(const ExportConversion& conversion);

// The export window's job with "导出后转换": the export as exportWorker does it, then the
// conversion of the files it wrote, whose notice follows the export's. The result line shows the
// export's result with "，转换中_" while the conversion runs, then with the conversion's counts.
// The button stays disabled until both are done; a stop ends either at once, without a further
// notice or line.
ExportThenConversion exportAndConvert(const ServiceClient& client, std::string_view batchNumber, ExportView& view,
                                      const ExportSettings& settings = {}, std::stop_token stop = {});

}  // namespace goods::linkclient
