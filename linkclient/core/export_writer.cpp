#include "linkclient/core/export_writer.h"

#include <array>
#include <filesystem>
#include <set>

#include "common/encoding.h"
#include "common/file_system.h"
#include "common/gbk.h"
#include "common/text.h"
#include "json/json_doc.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/core/stoppable_pause.h"
#include "linkclient/service/service_client.h"
#include "linkclient/service/service_replies.h"

namespace goods::linkclient {
namespace {

bool isRefusedInFileName(unsigned char c) {
    constexpr std::string_view kRefused = "/\\:*?\"<>|";
    return c < 0x20 || c == 0x7F || c >= 0x80 || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

// Windows opens a device for these names whatever extension follows.
bool isDeviceName(std::string_view name) {
    const std::string_view stem = name.substr(0, name.find('.'));
    if (stem.size() != 3 && stem.size() != 4) return false;
    const std::string lowered = lowerAscii(stem);
    static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    for (const std::string_view device : kPlain) {
        if (lowered == device) return true;
    }
    return lowered.size() == 4 && (lowered.starts_with("com") || lowered.starts_with("lpt")) && lowered[3] >= '1' &&
           lowered[3] <= '9';
}

// Windows and macOS take "A.txt" and "a.txt" for one file: names are compared with ASCII letters
// folded, so that two ids never share a file on any of them. Double-byte characters stay whole.
std::string foldedName(std::string_view nameGbk) { return lowerAscii(nameGbk); }

// A refusal says why in its "msg" ({"code":404,"msg":"批次不存在"}); a reply without one is shown
// whole, as it came.
std::string refusalNotice(const JsonDoc& doc, const std::string& replyText) {
    if (doc.typeAt("msg") == JsonValueType::String) {
        std::string message = doc.textAt("msg");
        if (!message.empty()) return message;
    }
    return replyText;
}

}  // namespace

std::string exportFileName(std::string_view idGbk) {
    std::string name;
    name.reserve(idGbk.size() + 5);
    for (std::size_t i = 0; i < idGbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(idGbk[i]);
        // A whole double-byte character is kept (its second byte may be '\\' or '|'); a lead byte
        // without a proper second byte is no character and is replaced like any refused byte.
        if (gbk::characterLength(idGbk, i) == 2) {
            name += idGbk.substr(i, 2);
            ++i;
        } else {
            name += isRefusedInFileName(c) ? '_' : static_cast<char>(c);
        }
    }
    if (isDeviceName(name)) name.insert(0, "_");
    return name + ".txt";
}

std::string ExportFileNamer::nameFor(const std::optional<std::string>& idGbk) {
    if (idGbk) {
        const auto known = nameOfId_.find(*idGbk);
        if (known != nameOfId_.end()) return known->second;
    }
    std::string name = exportFileName(idGbk.value_or(std::string()));
    // One lookup for a name nobody has: the common case, thousands of times in a large export.
    if (taken_.insert(foldedName(name)).second) {
        if (idGbk) nameOfId_.emplace(*idGbk, name);
        return name;
    }
    const std::string foldedPlain = foldedName(name);
    const std::string stem = name.substr(0, name.size() - std::string_view(".txt").size());
    // Names are never given back, so every number below the one after the last given for this
    // name is still taken: the search goes on from there instead of from 2, which made thousands
    // of items without an id take time by the square of their count.
    std::size_t& number = nextNumber_[foldedPlain];
    if (number < 2) number = 2;
    do {
        name = stem + " (" + std::to_string(number) + ").txt";
        ++number;
    } while (!taken_.insert(foldedName(name)).second);
    if (idGbk) nameOfId_.emplace(*idGbk, name);
    return name;
}

ExportOutcome writeExportReply(std::string replyText, ExportView& view, const ExportSettings& settings,
                               std::stop_token stop) {
    ExportOutcome outcome;
    if (stop.stop_requested()) {
        outcome.result = ExportOutcome::Result::Stopped;
        return outcome;
    }
    // The decompressed reply and every decompressed item share one budget.
    std::size_t budgetUsed = replyText.size();
    // The document is read where the text stands (a reply may be nearly the whole budget: a copy
    // beside it would double it), which changes the text; a refusal is shown as it came, so what of
    // it can be shown is kept apart first.
    std::string shown = replyText.substr(0, gbk::wholeCharactersWithin(replyText, kShownRefusalBytes));
    JsonDoc doc;
    doc.parseInPlace(std::move(replyText), JSON_ANSI_TEXT);
    if (doc.textAt("code") != "200") {
        outcome.refusedReplyBytes = budgetUsed;
        const std::string cut = budgetUsed > shown.size() ? cutReplyNote(budgetUsed) : std::string();
        outcome.notice = refusalNotice(doc, shown + cut);
        outcome.refusedReply = std::move(shown);
        view.showNotice(outcome.notice);
        return outcome;
    }
    std::string().swap(shown);

    const std::optional<std::filesystem::path> folder = view.chooseFolder(clientTexts().exportFolderPrompt);
    if (stop.stop_requested()) {
        outcome.result = ExportOutcome::Result::Stopped;
        return outcome;
    }
    if (!folder) {
        outcome.result = ExportOutcome::Result::NoFolder;
        outcome.notice = clientTexts().exportNoFolderNotice;
        view.showNotice(outcome.notice);
        return outcome;
    }
    outcome.result = ExportOutcome::Result::Written;
    outcome.folder = *folder;
    outcome.itemCount = doc.sizeAt("data");
    view.setProgressMaximum(outcome.itemCount);
    std::set<std::filesystem::path> listed;
    ExportFileNamer namer;
    ExportFileSink& sink = settings.fileSink != nullptr ? *settings.fileSink : folderFileSink();
    for (std::size_t i = 0; i < outcome.itemCount; ++i) {
        const std::string item = "data/" + std::to_string(i);
        const JsonValueType idType = doc.typeAt(item + "/id");
        const bool hasId = idType != JsonValueType::None && idType != JsonValueType::Null;
        const std::filesystem::path name =
            pathFromLocal(namer.nameFor(hasId ? std::optional<std::string>(doc.textAt(item + "/id")) : std::nullopt));
        const std::size_t budgetLeft = settings.budgetBytes > budgetUsed ? settings.budgetBytes - budgetUsed : 0;
        // A view into the document: an item's text may be nearly the whole reply.
        std::string scratch;
        GzipOutcome content = exportItemContent(doc.textViewAt(item + "/data", scratch), budgetLeft);
        if (stop.stop_requested()) {
            outcome.result = ExportOutcome::Result::Stopped;
            return outcome;
        }
        if (content.result == GzipOutcome::Result::TooLarge) {
            outcome.result = ExportOutcome::Result::TooLarge;
            outcome.notice = exportBudgetNotice(pathToLocal(*folder), settings.budgetBytes);
            view.showNotice(outcome.notice);
            return outcome;
        }
        budgetUsed += content.bytes.size();
        const std::filesystem::path file = *folder / name;
        const bool damaged = content.result == GzipOutcome::Result::Damaged;
        if (damaged) ++outcome.damagedItems;
        // Without a folder or a name the item counts as unwritten.
        const bool named = !folder->empty() && !name.empty();
        if (named && damaged && sink.holdsFile(file)) {
            // An empty file would take the place of a good one (the last export's, or an earlier
            // item's of this id): the file stays as it is, and the notice counts the item damaged.
            ++outcome.keptFiles;
        } else if (named && sink.writeFile(file, content.bytes)) {
            // A damaged item's empty file still marks which item's data was broken.
            ++outcome.filesWritten;
            if (listed.insert(file).second) outcome.writtenFiles.push_back(file);
        }
        view.setProgressPosition(i + 1);
        if (!pauseUnlessStopped(settings.pauseBetweenFiles, stop)) {
            outcome.result = ExportOutcome::Result::Stopped;
            return outcome;
        }
    }
    // The notice shows the folder as GBK text; a name GBK cannot hold shows "?" there only.
    outcome.notice = exportSavedNotice(pathToLocal(*folder), unwrittenItems(outcome), outcome.damagedItems);
    view.showNotice(outcome.notice);
    return outcome;
}

ExportOutcome fetchAndWriteExport(const ServiceClient& client, std::string_view batchNumber, ExportView& view,
                                  const ExportSettings& settings, std::stop_token stop) {
    ServiceReply reply = client.exportBatchReply(batchNumber, stop);
    const bool tooLarge = reply.failure == WebFailure::TooLarge;
    if ((tooLarge || reply.failure == WebFailure::DeadlinePassed) && !stop.stop_requested()) {
        ExportOutcome outcome;
        outcome.result = tooLarge ? ExportOutcome::Result::TooLarge : ExportOutcome::Result::DeadlinePassed;
        outcome.httpStatus = reply.httpStatus;
        outcome.notice = tooLarge ? replyTooLargeNotice(client.replyBudgetBytes())
                                  : replyDeadlineNotice(client.deadlines().exportBatch);
        view.showNotice(outcome.notice);
        return outcome;
    }
    ExportSettings withinBudget = settings;
    withinBudget.budgetBytes = client.replyBudgetBytes();
    ExportOutcome outcome = writeExportReply(std::move(reply.text), view, withinBudget, stop);
    outcome.httpStatus = reply.httpStatus;
    return outcome;
}

std::size_t unwrittenItems(const ExportOutcome& outcome) {
    const std::size_t placed = outcome.filesWritten + outcome.keptFiles;
    return outcome.itemCount > placed ? outcome.itemCount - placed : 0;
}

std::string exportResultLine(const ExportOutcome& outcome) {
    if (outcome.result == ExportOutcome::Result::Written) {
        return exportWrittenLine(outcome.itemCount, unwrittenItems(outcome), outcome.damagedItems);
    }
    // A line of its own: the notice's line breaks become spaces.
    return replaceAll(replaceAll(outcome.notice, "\r\n", " ", true), "\n", " ", true);
}

void beginExport(ExportView& view) {
    view.enableExport(false);
    // Nothing of the export before stays: its line and its bar would read as this export's.
    view.showResult("");
    view.setProgressMaximum(0);
}

ExportOutcome exportWorker(const ServiceClient& client, std::string_view batchNumber, ExportView& view,
                           const ExportSettings& settings, std::stop_token stop) {
    beginExport(view);
    ExportOutcome outcome = fetchAndWriteExport(client, batchNumber, view, settings, stop);
    if (!stop.stop_requested()) {
        view.showResult(exportResultLine(outcome));
        view.enableExport(true);
    }
    return outcome;
}

}  // namespace goods::linkclient
