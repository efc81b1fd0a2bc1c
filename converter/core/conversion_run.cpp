#include "converter/core/conversion_run.h"

#include "common/file_system.h"
#include "common/time_text.h"
#include "converter/core/converter_texts.h"
#include "converter/core/source_files.h"

#include <algorithm>

namespace goods::converter {

int ConversionSummary::failed() const {
    int total = 0;
    for (const auto& failure : failures) total += failure.second;
    return total;
}

std::string outputPathText(const std::string& folder, const std::string& name) {
    return pathToLocal(pathFromLocal(folder) / pathFromLocal(name));
}

std::string saveRecord(const std::string& folder, const std::string& name, const std::string& recordText) {
    const std::string path = outputPathText(folder, name);
    // A row's name is a file name from a folder listing; anything that would leave the folder is refused.
    if (!isPlainFileName(pathFromLocal(name)) || !writeFileReplacing(pathFromLocal(path), recordText)) {
        return converterTexts().saveFailed;
    }
    return savedStatus(path);
}

void countOutcome(ConversionSummary& summary, const std::string& status) {
    if (isSavedStatus(status)) {
        ++summary.converted;
        return;
    }
    const auto known = std::find_if(summary.failures.begin(), summary.failures.end(),
                                    [&](const auto& failure) { return failure.first == status; });
    if (known != summary.failures.end()) {
        ++known->second;
    } else {
        summary.failures.emplace_back(status, 1);
    }
}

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

    ReaderWorkspace workspace;
    summary.rows = view_.rowCount();
    for (int row = 0; row < summary.rows; ++row) {
        if (stop.stop_requested()) break;
        // Rows removed while the run goes on (the list cleared) end it: none is asked for past the end.
        if (row >= view_.rowCount()) break;
        view_.showRow(row);
        view_.writeCell(row, statusColumn, texts.converting);
        std::string data = view_.readCell(row, dataColumn);
        const std::string name = view_.readCell(row, nameColumn);
        // Read once, so exactly one reader runs for the row even if the choice changes meanwhile.
        const int layoutIndex = view_.layoutIndex();
        if (stop.stop_requested()) break;

        const RowConversion conversion = convertRow(std::move(data), layoutIndex, workspace, settings_.encoding);
        if (stop.stop_requested()) break;
        std::string status = texts.converting;
        if (conversion.outcome == RowConversion::Outcome::Record &&
            !ranInMemory([&] { status = saveRecord(summary.outputFolder, name, workspace.output); })) {
            status = texts.outOfMemory;
        } else if (conversion.outcome == RowConversion::Outcome::Failed) {
            status = conversion.status;
        }
        if (stop.stop_requested()) break;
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
