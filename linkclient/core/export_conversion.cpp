#include "linkclient/core/export_conversion.h"

#include "common/file_system.h"
#include "converter/core/conversion_run.h"
#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"
#include "converter/core/parallel_conversion.h"
#include "converter/core/reader_workspace.h"
#include "converter/core/row_conversion.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/service/service_client.h"

namespace goods {
namespace {

// The converter names folders and files in GBK; a name that does not come back the same from GBK
// would be written somewhere else.
bool survivesGbk(const std::filesystem::path& path) {
    const std::string local = pathToLocal(path);
    return !local.empty() && pathFromLocal(local) == path;
}

// One file the way the converter's headless command converts it: read as the import reads it,
// layout detected, record written under the source's name.
std::string convertOneFile(const std::filesystem::path& file, const std::string& recordsFolderGbk,
                           converter::ReaderWorkspace& workspace) {
    const converter::ConverterTexts& texts = converter::converterTexts();
    const converter::RowConversion conversion =
        converter::convertRow(converter::readSourceText(file), converter::automaticLayoutIndex, workspace);
    switch (conversion.outcome) {
        case converter::RowConversion::Outcome::Record:
            if (!survivesGbk(file.filename())) return texts.saveFailed;
            return converter::saveRecord(recordsFolderGbk, pathToLocal(file.filename()), workspace.output);
        case converter::RowConversion::Outcome::Failed:
            return conversion.status;
        case converter::RowConversion::Outcome::NoReader:
            break;
    }
    return texts.converting;
}

}  // namespace

std::size_t ExportConversion::failed() const {
    std::size_t total = 0;
    for (const auto& failure : failures) total += failure.second;
    return total;
}

std::filesystem::path exportRecordsFolder(const std::filesystem::path& exportFolder) {
    return exportFolder / pathFromLocal(converter::converterTexts().resultFolderName);
}

ExportConversion convertExportedFiles(const std::filesystem::path& exportFolder,
                                      const std::vector<std::filesystem::path>& files, std::stop_token stop,
                                      const ConvertedFileReport& onFileConverted) {
    ExportConversion result;
    result.recordsFolder = exportRecordsFolder(exportFolder);
    const std::string folderGbk = pathToLocal(result.recordsFolder);
    // An empty export folder is no folder: the records would land wherever the program runs.
    result.folderCreated =
        !exportFolder.empty() && survivesGbk(result.recordsFolder) && createDirectoryPath(folderGbk);
    if (!result.folderCreated) return result;

    // The converter's own counting, so "converted" means exactly what its summary means.
    converter::ConversionSummary summary;
    converter::ReaderWorkspace workspace;
    for (const std::filesystem::path& file : files) {
        if (stop.stop_requested()) break;
        const std::string status = convertOneFile(file, folderGbk, workspace);
        converter::countOutcome(summary, status);
        if (onFileConverted) onFileConverted({file, status, converter::isSavedStatus(status)});
    }
    result.stopped = stop.stop_requested();
    result.converted = static_cast<std::size_t>(summary.converted);
    for (const auto& [status, count] : summary.failures) {
        result.failures.emplace_back(status, static_cast<std::size_t>(count));
    }
    return result;
}

std::string exportConversionSummary(const ExportConversion& conversion) {
    if (!conversion.folderCreated) return converter::converterTexts().folderFailedNotice;
    // The converter window's summary line (its texts live with the window, out of reach here).
    const ClientTexts& texts = clientTexts();
    const auto count = [&](std::size_t n) { return " " + std::to_string(n) + " " + texts.conversionUnit; };
    std::string line;
    if (conversion.stopped) line += texts.conversionStopped + texts.conversionSeparator;
    line += texts.conversionConverted + count(conversion.converted) + texts.conversionSeparator +
            texts.conversionFailed + count(conversion.failed());
    for (std::size_t i = 0; i < conversion.failures.size(); ++i) {
        line += (i == 0 ? texts.conversionListStart : texts.conversionListSeparator) + conversion.failures[i].first +
                count(conversion.failures[i].second);
    }
    return line;
}

std::string exportConversionNotice(const ExportConversion& conversion) {
    std::string notice = exportConversionSummary(conversion);
    if (conversion.folderCreated) notice += clientTexts().conversionSavedStart + pathToLocal(conversion.recordsFolder) + "]";
    return notice;
}

ExportThenConversion exportAndConvert(const ServiceClient& client, std::string_view batchNumber, ExportView& view,
                                      const ExportSettings& settings, std::stop_token stop) {
    ExportThenConversion result;
    view.enableExport(false);
    result.exported = fetchAndWriteExport(client, batchNumber, view, settings, stop);
    if (result.exported.result == ExportOutcome::Result::Written && !stop.stop_requested()) {
        result.conversionRan = true;
        result.conversion = convertExportedFiles(result.exported.folder, result.exported.writtenFiles, stop);
        if (!result.conversion.stopped) view.showNotice(exportConversionNotice(result.conversion));
    }
    if (!stop.stop_requested()) view.enableExport(true);
    return result;
}

}  // namespace goods
