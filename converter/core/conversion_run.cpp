#include "converter/core/conversion_run.h"

#include "common/file_system.h"
#include "common/time_text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/text_conversion.h"

#include <utility>

namespace goods::converter {

ConversionRun::ConversionRun(ConversionView& view, ConversionRunSettings settings)
    : view_(view), settings_(std::move(settings)) {}

std::string ConversionRun::makeOutputFolder() const {
    if (!settings_.outputFolder.empty()) return settings_.outputFolder;
    // The clock is read once: the same text names the folder, every path and the folder opened.
    const std::filesystem::path folder = pathFromLocal(settings_.programFolder) /
                                         pathFromLocal(converterTexts().resultFolderName) /
                                         pathFromLocal(timeText(currentOleDate()));
    return pathToLocal(folder);
}

ConversionSummary ConversionRun::run(std::stop_token stop) {
    const ConverterTexts& texts = converterTexts();
    ConversionSummary summary;
    view_.enableStart(false);
    summary.outputFolder = makeOutputFolder();
    if (!createDirectoryPath(summary.outputFolder)) {
        view_.showNotice(texts.folderFailedNotice);
        view_.enableStart(true);
        return summary;
    }
    summary.folderCreated = true;

    const std::filesystem::path folder = pathFromLocal(summary.outputFolder);
    const OpenFolder openFolder(folder);
    ReaderWorkspace workspace;
    summary.rows = view_.rowCount();
    for (int row = 0; row < summary.rows; ++row) {
        if (stop.stop_requested()) break;
        // Rows removed while the run goes on (the list cleared) end it: none is asked for past the end.
        if (row >= view_.rowCount()) break;
        view_.showRow(row);
        view_.writeCell(row, statusColumn, texts.converting);
        std::string data = view_.readCell(row, dataColumn);
        // A file that was not read has no data; only then is the window asked why.
        if (const std::string failure = data.empty() ? view_.rowReadFailure(row) : std::string(); !failure.empty()) {
            if (stop.stop_requested()) break;
            view_.writeCell(row, statusColumn, failure);
            countOutcome(summary, failure);
            view_.rowLayout(row, -1);
            view_.rowFinished(row, failure);
            continue;
        }
        const std::string name = view_.readCell(row, nameColumn);
        // Read once, so exactly one reader runs for the row even if the choice changes meanwhile.
        const int layoutIndex = view_.layoutIndex();
        if (stop.stop_requested()) break;

        const TextConversion conversion = convertAndSave(std::move(data), layoutIndex, workspace, settings_.encoding,
                                                         {folder, pathFromLocal(name), {}, &openFolder}, stop);
        if (conversion.stopped || stop.stop_requested()) break;
        const std::string& status = conversion.status;
        if (conversion.outcome != RowConversion::Outcome::NoReader) view_.writeCell(row, statusColumn, status);
        countOutcome(summary, status);
        view_.rowLayout(row, conversion.layoutIndex);
        view_.rowFinished(row, status);
    }
    summary.stopped = stop.stop_requested();
    if (summary.stopped) return summary;
    view_.enableStart(true);
    if (settings_.openFolderAtEnd) view_.openFolder(summary.outputFolder);
    return summary;
}

}  // namespace goods::converter
