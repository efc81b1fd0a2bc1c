// The export of one batch: fetch it, check its "code", and write one file per item into the folder
// the user picks.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "linkclient/core/export_file_sink.h"
#include "linkclient/service/service_replies.h"

namespace goods::linkclient {

class ServiceClient;

// What the export needs from the window that started it. Texts are GBK; the folder is a path, so
// a folder whose name GBK cannot hold is written into as it is.
class ExportView {
public:
    virtual ~ExportView() = default;
    // The folder browser with the prompt; none when cancelled.
    virtual std::optional<std::filesystem::path> chooseFolder(std::string_view prompt) = 0;
    virtual void setProgressMaximum(std::size_t maximum) = 0;
    virtual void setProgressPosition(std::size_t position) = 0;
    // The notice needs no answer: a window shows it without holding the export until it closes.
    virtual void showNotice(std::string_view text) = 0;
    virtual void enableExport(bool enabled) = 0;
    // The export's result as one line that stays until the next export ("" clears it); a view
    // without such a line leaves it out.
    virtual void showResult(std::string_view /*line*/) {}
};

struct ExportSettings {
    // Lets the progress bar move visibly in the window; the headless export needs none.
    std::chrono::milliseconds pauseBetweenFiles{100};
    // What the decompressed reply and all its decompressed items may take together; exportWorker
    // uses the client's reply budget instead.
    std::size_t budgetBytes = kServiceReplyBudgetBytes;
    // Where the files go; none: the folders on disk (folderFileSink).
    ExportFileSink* fileSink = nullptr;
};

struct ExportOutcome {
    // TooLarge: the reply passed the budget (nothing written, no folder asked for), or its items
    // did while being written (folder set, the files before it written). DeadlinePassed: the reply
    // did not come whole within the export's deadline (nothing written, no folder asked for).
    enum class Result { Refused, NoFolder, Written, Stopped, TooLarge, DeadlinePassed };
    Result result = Result::Refused;
    std::size_t itemCount = 0;
    std::size_t filesWritten = 0;
    // Items whose "data" did not decode or decompress: each is written as an empty file, as the
    // content rule says, but counts as a failure. Where its name holds a file already (an earlier
    // export's, or this export's for an id it repeats) that file is left as it was instead: a
    // failed item never replaces a file with a worse one.
    std::size_t damagedItems = 0;
    // Of the damaged items, those that left a file that was there as it was.
    std::size_t keptFiles = 0;
    int httpStatus = 0;  // of the export reply, when exportWorker fetched one
    // Refused: the reply as it came (the notice shows its "msg" when it has one), up to
    // kShownRefusalBytes of it (whole characters); refusedReplyBytes is its whole length.
    std::string refusedReply;
    std::size_t refusedReplyBytes = 0;
    // The text of the notice the export showed; empty when it showed none (stopped).
    std::string notice;
    std::filesystem::path folder;  // the chosen folder, once one was chosen
    // The files this export wrote, each once (an id that occurs twice is one file), in the order
    // of the reply: what a later step may take as this export's files, whatever else the folder
    // holds.
    std::vector<std::filesystem::path> writtenFiles;
};

// How much of a refusal is kept to be shown: a message is far shorter, and a reply of a gigabyte
// that is no export is not one to show whole (its start is shown, then its length).
inline constexpr std::size_t kShownRefusalBytes = 64 * 1024;

// The file name for an item's id: id + ".txt", with every character a file name cannot hold on
// the platforms the tool runs on ("/", "\\", ":", "*", "?", '"', "<", ">", "|", control
// characters) replaced by "_", and "_" put before a device name such as "CON", so the file always
// lands inside the chosen folder. An empty id gives ".txt".
std::string exportFileName(std::string_view idGbk);

// Hands out the file names of one export's items in order: an id repeated exactly keeps its file
// (the later item's content wins), while different ids whose names come out the same ("a\nb" and
// "a\tb" both give "a_b.txt", "" and a missing id both give ".txt") get distinct names, the later
// ones numbered: "a_b (2).txt", "a_b (3).txt". Names that differ only in the case of ASCII letters
// count as the same name, as Windows takes them. Every item without an id gets a file of its own.
class ExportFileNamer {
public:
    // idGbk: none for an item without an id (missing or null).
    std::string nameFor(const std::optional<std::string>& idGbk);

private:
    std::map<std::string, std::string> nameOfId_;
    std::set<std::string> taken_;  // the names given, ASCII letters folded to lower case
    // For each plain name (folded): the number its next numbered name is tried with.
    std::map<std::string, std::size_t> nextNumber_;
};

// The items that got no file of their own: neither written nor left to a file that was there.
std::size_t unwrittenItems(const ExportOutcome& outcome);

// The line the export window keeps for an export that ended with this outcome: for written files
// their count and failures (exportWrittenLine), otherwise the notice it showed.
std::string exportResultLine(const ExportOutcome& outcome);

// Writes the items of a decompressed export reply (GBK text, taken over so its memory goes as soon
// as it is parsed) the way the export window does, through the settings' file sink (each file
// whole or not at all):
// a reply whose "code" is not "200" is shown by its "msg", or whole when it has none; otherwise
// the folder is asked for and one file per item written, and the final notice tells where they
// went and how many could not be written or held damaged data. When the reply and the items
// decompressed so far would pass the budget, writing stops there and the notice says so
// (TooLarge).
// A stop ends it at once, between files or in a pause: no further file, no notice (Stopped).
ExportOutcome writeExportReply(std::string replyText, ExportView& view, const ExportSettings& settings = {},
                               std::stop_token stop = {});

// Fetches the batch and writes it, within the client's reply budget: the export without the
// button, for callers that do more after it.
ExportOutcome fetchAndWriteExport(const ServiceClient& client, std::string_view batchNumber, ExportView& view,
                                  const ExportSettings& settings = {}, std::stop_token stop = {});

// What every start of an export does first: "导出" disabled, the result line cleared, the progress
// bar back to 0/0.
void beginExport(ExportView& view);

// The whole export: disables the button, clears the result line and resets the progress bar to
// 0/0, fetches the batch (a stop cancels the request in flight), writes it, shows its result line
// (exportResultLine), enables the button. A reply past the client's size budget, or one that has
// not come whole by the export's deadline, is abandoned and said so in the notice (TooLarge,
// DeadlinePassed) instead of showing as an empty reply.
ExportOutcome exportWorker(const ServiceClient& client, std::string_view batchNumber, ExportView& view,
                           const ExportSettings& settings = {}, std::stop_token stop = {});

}  // namespace goods::linkclient
