/*
 * Converts one text and, when that gives a record, writes it to disk and reports how the text
 * ended. convertAndSave first runs convertRow, then passes workspace.output to saveRecord only for
 * a Record outcome, so the workspace must not be reused between the two. A failed conversion keeps
 * its own status, and a text without a reader gets the converting status.
 */
#include "converter/core/text_conversion.h"

#include "common/file_system.h"
#include "common/out_of_memory.h"
#include "converter/core/converter_texts.h"
#include "converter/core/source_files.h"

#include <utility>

namespace goods::converter {
namespace {

// The status of a converted text: its record saved (or why not).
std::string saveRecord(const RecordTarget& target, const std::string& recordText, std::filesystem::path& record) {
    const ConverterTexts& texts = converterTexts();
    if (!target.refusal.empty()) return target.refusal;
    // A name from a folder listing or a row: anything that would leave the folder is refused.
    if (!isPlainFileName(target.name)) return texts.saveFailed;
    const std::filesystem::path path = target.folder / target.name;
    if (!writeFileReplacing(path, recordText)) return texts.saveFailed;
    // Set only after the write succeeded, so each earlier return leaves the caller's path empty.
    record = path;
    return savedStatus(pathToLocal(path));
}

}  // namespace

TextConversion convertAndSave(std::string data, int layoutIndex, ReaderWorkspace& workspace, RecordEncoding encoding,
                              const RecordTarget& target, std::stop_token stop) {
    const RowConversion conversion = convertRow(std::move(data), layoutIndex, workspace, encoding);
    TextConversion result;
    result.outcome = conversion.outcome;
    result.layoutIndex = conversion.layoutIndex;
    // Tested after the conversion and before the write: a stop seen here leaves no file, while one
    // that comes later no longer holds back the save.
    if (stop.stop_requested()) {
        result.stopped = true;
        return result;
    }
    switch (conversion.outcome) {
        case RowConversion::Outcome::Record:
            if (!ranInMemory([&] { result.status = saveRecord(target, workspace.output, result.record); })) {
                result.status = converterTexts().outOfMemory;
                // Memory can run out after the path was set, while the status text is built; a
                // text that ends with this status carries no record path.
                result.record.clear();
            }
            break;
        case RowConversion::Outcome::Failed:
            result.status = conversion.status;
            break;
        case RowConversion::Outcome::NoReader:
            result.status = converterTexts().converting;
            break;
    }
    return result;
}

}  // namespace goods::converter
