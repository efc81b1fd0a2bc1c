/*
 * Turns the files an export has just written into product records in a subfolder of the export
 * folder, and words the result for the export view. exportAndConvert drives the whole job: it
 * fetches and writes the export, hands the written files to convertExportedFiles, then formats the
 * returned summary as a notice and a one-line result. One ConversionSummary collects the folder
 * outcome, the counts and the stop flag, and both texts are built from it. One stop token runs
 * through every step.
 */
#include "linkclient/core/export_conversion.h"

#include "common/file_system.h"
#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"
#include "converter/core/parallel_conversion.h"
#include "converter/core/reader_workspace.h"
#include "converter/core/text_conversion.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/service/service_client.h"

namespace goods::linkclient {
namespace {

// The converter names folders and files in GBK; a name that does not come back the same from GBK
// would be written somewhere else.
bool survivesGbk(const std::filesystem::path& path) {
    const std::string local = pathToLocal(path);
    return !local.empty() && pathFromLocal(local) == path;
}

// One file the way the converter's headless command converts it: read as the import reads it,
// layout detected, record written under the source's name.
std::string convertOneFile(const std::filesystem::path& file, const std::filesystem::path& recordsFolder,
                           converter::ReaderWorkspace& workspace) {
    const std::filesystem::path name = file.filename();
    // The third field stays empty for a name that GBK can hold; otherwise it carries the
    // converter's save-failed text, so the problem is known before the conversion starts.
    const converter::RecordTarget target{recordsFolder, name,
                                         survivesGbk(name) ? std::string() : converter::converterTexts().saveFailed};
    return converter::convertAndSave(converter::readSourceText(file), converter::automaticLayoutIndex, workspace,
                                     converter::RecordEncoding::Gbk, target)
        .status;
}

}  // namespace

std::filesystem::path exportRecordsFolder(const std::filesystem::path& exportFolder) {
    return exportFolder / pathFromLocal(converter::converterTexts().resultFolderName);
}

ExportConversion convertExportedFiles(const std::filesystem::path& exportFolder,
                                      const std::vector<std::filesystem::path>& files, std::stop_token stop,
                                      const ConvertedFileReport& onFileConverted) {
    ExportConversion result;
    result.recordsFolder = exportRecordsFolder(exportFolder);
    converter::ConversionSummary& summary = result.summary;
    summary.outputFolder = pathToLocal(result.recordsFolder);
    // An empty export folder is no folder: the records would land wherever the program runs.
    summary.folderCreated =
        !exportFolder.empty() && survivesGbk(result.recordsFolder) && createDirectoryPath(summary.outputFolder);
    // rows is still unset here and no file has been reported; both text functions below test
    // folderCreated to tell this case from a run with zero files.
    if (!summary.folderCreated) return result;

    // Set to the full number before the loop, so after a stop it can exceed the files actually
    // counted.
    summary.rows = static_cast<int>(files.size());
    // One workspace serves all files in turn, which works because they are converted one after
    // another on this thread.
    converter::ReaderWorkspace workspace;
    for (const std::filesystem::path& file : files) {
        // Checked only before a file starts: a file already begun is finished, counted and
        // reported.
        if (stop.stop_requested()) break;
        const std::string status = convertOneFile(file, result.recordsFolder, workspace);
        converter::countOutcome(summary, status);
        if (onFileConverted) onFileConverted({file, status, converter::isSavedStatus(status)});
    }
    // The token is read again, so a stop that arrives during the last file marks the run stopped
    // even though every file was converted.
    summary.stopped = stop.stop_requested();
    return result;
}

std::string exportConversionNotice(const ExportConversion& conversion) {
    std::string notice = converter::runSummaryText(conversion.summary);
    if (conversion.summary.folderCreated) {
        notice += clientTexts().conversionSavedStart + pathToLocal(conversion.recordsFolder) + "]";
    }
    return notice;
}

std::string exportConversionLine(const ExportConversion& conversion) {
    const converter::ConversionSummary& summary = conversion.summary;
    // Without a folder nothing was counted, and a line of zero counts would hide the reason.
    if (!summary.folderCreated) return converter::runSummaryText(summary);
    // The converter's own words, without its list of failure kinds.
    const converter::ConverterTexts& texts = converter::converterTexts();
    // Puts a space on each side of the number: 3 gives " 3 " followed by the unit.
    const auto count = [&](int n) { return " " + std::to_string(n) + " " + texts.summaryRowsUnit; };
    return texts.summaryConverted + count(summary.converted) + texts.summarySeparator + texts.summaryFailed +
           count(summary.failed());
}

ExportThenConversion exportAndConvert(const ServiceClient& client, std::string_view batchNumber, ExportView& view,
                                      const ExportSettings& settings, std::stop_token stop) {
    ExportThenConversion result;
    beginExport(view);
    result.exported = fetchAndWriteExport(client, batchNumber, view, settings, stop);
    // Tests the token, not the outcome, so a stop that comes after the last file was written also
    // ends the job before any conversion.
    if (stop.stop_requested()) return result;
    const std::string exportLine = exportResultLine(result.exported);
    if (result.exported.result == ExportOutcome::Result::Written) {
        const std::string separator = clientTexts().resultSeparator;
        view.showResult(exportLine + separator + clientTexts().conversionRunning);
        result.conversionRan = true;
        // Takes the export's own list, not the folder's contents, so older files there stay
        // untouched. A damaged item's file is in the list too if it was written.
        result.conversion = convertExportedFiles(result.exported.folder, result.exported.writtenFiles, stop);
        if (result.conversion.summary.stopped) return result;
        view.showNotice(exportConversionNotice(result.conversion));
        view.showResult(exportLine + separator + exportConversionLine(result.conversion));
    } else {
        // Reached for a refusal, no folder or a passed budget; files written before the budget ran
        // out are not converted.
        view.showResult(exportLine);
    }
    view.enableExport(true);
    return result;
}

}  // namespace goods::linkclient
