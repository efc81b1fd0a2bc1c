#include "linkclient/cli/commands.h"

#include "common/command_line.h"
#include "common/exit_status.h"
#include "common/progress_bar.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>

#include "common/encoding.h"
#include "common/file_system.h"
#include "common/gbk.h"
#include "common/text.h"
#include "json/json_doc.h"
#include "linkclient/core/batch_number.h"
#include "linkclient/core/client_texts.h"
#include "linkclient/core/client_window_view.h"
#include "linkclient/core/link_list.h"
#include "linkclient/core/link_paste.h"
#include "linkclient/core/export_conversion.h"
#include "linkclient/core/export_writer.h"
#include "linkclient/service/service_client.h"
#include "linkclient/service/service_replies.h"

namespace goods::linkclient {
namespace {

// kBadUsage ends runs that stop over their own input, such as a bad port, no account, an
// unreadable link file or a folder that cannot be made. kFailed means the service, a row or a file
// let the run down.
constexpr int kDone = exitCode(ExitStatus::done);
constexpr int kFailed = exitCode(ExitStatus::someFailed);
constexpr int kBadUsage = exitCode(ExitStatus::badUsage);

// Filled by the parser with the words as typed, in UTF-8; batch numbers go through utf8ToLocal
// before use. An empty optional means the option was not given, which lets resolveSettings fall
// back to the loaded settings and submitCommand draw a new batch number.
struct Arguments {
    std::string command;
    std::string source;       // submit: FILE or -
    std::string batchNumber;  // export: BATCH
    std::optional<std::string> continuedBatch;  // submit --batch
    std::optional<std::string> host;
    std::optional<std::string> port;
    std::optional<std::string> folder;  // --to
    bool json = false;
    bool convert = false;  // export --convert
};

// Texts from the service may hold bytes a terminal acts on (ESC sequences that move the cursor,
// retitle the window or hide what follows, bells, DEL, the C1 controls): each is shown as "\xHH"
// (a C1 control as "\u00HH") instead. Line feeds and TABs stay.
std::string escapeControls(std::string_view utf8) {
    // Works on UTF-8 bytes, so it must run after the conversion from GBK. For example ESC (0x1B)
    // has the halves 1 and 11 and comes out as the four characters \x1b.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // pass the test for less than 0x20, and index kHex out of range.
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            const auto control = static_cast<unsigned char>(utf8[++i]);
            shown += "\\u00";
            shown += kHex[control >> 4];
            shown += kHex[control & 0xF];
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

// Program text (GBK) for the terminal: UTF-8 with plain line feeds, control characters escaped.
std::string forTerminal(std::string_view gbk) {
    // The order matters. CRLF pairs go first, or each would end as two line feeds; lone CRs go
    // next; escaping comes last, or the CRs would already have turned into \x0d.
    return escapeControls(replaceAll(replaceAll(localToUtf8(gbk), "\r\n", "\n", true), "\r", "\n", true));
}

// A text on one line of a table: tabs and line breaks inside it would break the columns.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n') c = ' ';
    }
    return text;
}

// Whether a submit or points reply is a short text, as the service's statuses and points are.
bool isStatusReply(const ServiceReply& reply) { return reply.plainText && reply.bodyBytes <= kLongestStatusReplyBytes; }

// The start of a program text of at most maxBytes, never cut inside a double-byte character.
std::string_view textStart(std::string_view text, std::size_t maxBytes) {
    return text.substr(0, gbk::wholeCharactersWithin(text, maxBytes));
}

// A reply as the commands print it: whole when it is a short text, else at most kShownReplyBytes
// of it, and how long it was (100 MB of junk is no answer to read on a terminal).
std::string shownReply(const ServiceReply& reply) {
    const bool cut = reply.text.size() > kShownReplyBytes;
    std::string shown = forTerminal(cut ? textStart(reply.text, kShownReplyBytes) : std::string_view(reply.text));
    if (cut) {
        shown += " ... (" + std::to_string(reply.bodyBytes) + " bytes; only the start is shown)";
    } else if (!reply.plainText) {
        shown += " (" + std::to_string(reply.bodyBytes) + " bytes that are no UTF-8 text)";
    }
    return shown;
}

// An HTTP status from 400 up: the service or something before it failed, whatever the body says.
constexpr int kFirstHttpErrorStatus = 400;

// The window's operations for a run without a window: the batch number is printed instead of
// being copied and shown.
class HeadlessWindow : public ClientWindowView {
public:
    // Empty because submitCommand fills the link list from a file or standard input before the run
    // starts.
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    void showMessage(std::string_view, std::string_view) override {}
    void showNotice(std::string_view) override {}
    void enableStart(bool) override {}
    void enableStop(bool) override {}
};

// Stands in for the export window: it answers the folder question with the folder of the command
// line, draws progress on the error stream and keeps the notice for exportCommand to print. A
// notice still empty after the export tells exportCommand that no readable reply came.
class HeadlessExportView : public ExportView {
public:
    HeadlessExportView(CommandContext& context, std::filesystem::path folder)
        : folder_(std::move(folder)), progress_(context.errors, context.progressBar, "export") {}

    std::optional<std::filesystem::path> chooseFolder(std::string_view) override { return folder_; }
    void setProgressMaximum(std::size_t maximum) override {
        // Kept because later position updates carry the position alone, while the bar needs both
        // numbers to draw.
        maximum_ = maximum;
        progress_.show(0, maximum_);
    }
    void setProgressPosition(std::size_t position) override { progress_.show(position, maximum_); }
    void showNotice(std::string_view text) override {
        // The bar is wiped before the export's final text, so that the messages exportCommand
        // writes to the same stream do not land behind it. A later notice replaces an earlier one.
        progress_.clear();
        notice_ = std::string(text);
    }
    void enableExport(bool) override {}

    const std::string& notice() const { return notice_; }

private:
    std::filesystem::path folder_;
    ProgressBar progress_;
    std::size_t maximum_ = 0;
    std::string notice_;
};

// Also used where a reply arrived with an empty body, which the points and records commands treat
// as no reply.
std::string noReplyMessage(const ServiceClient& client) {
    // The URL is never printed: it carries the password.
    return "linkclient: no reply from the service at " + endpointText(client.endpoint()) + "\n";
}

// A deadline as the messages give it: "1 h", "2 min", "90 s", "300 ms".
std::string durationWords(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    if (count >= 3600000 && count % 3600000 == 0) return std::to_string(count / 3600000) + " h";
    if (count >= 60000 && count % 60000 == 0) return std::to_string(count / 60000) + " min";
    if (count >= 1000 && count % 1000 == 0) return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

std::string deadlineMessage(std::chrono::milliseconds deadline) {
    return "linkclient: the service's reply did not come whole within " + durationWords(deadline) +
           "; it was abandoned\n";
}

// For replies given up before anything reached the disk. An export that passes the budget halfway,
// with its folder already made, gets its own message in exportCommand.
std::string tooLargeMessage(const ServiceClient& client) {
    return "linkclient: the service's reply is larger than " + budgetText(client.replyBudgetBytes()) +
           "; it was abandoned and nothing was written\n";
}

// Why a reply is no answer to go on with (the request failed, or came back with an HTTP error
// status); none when it is one.
std::optional<std::string> replyProblem(const ServiceReply& reply, const ServiceClient& client) {
    if (reply.failure == WebFailure::TooLarge) return tooLargeMessage(client);
    if (reply.failure == WebFailure::DeadlinePassed) return deadlineMessage(client.deadlines().query);
    if (reply.failure != WebFailure::None) return noReplyMessage(client);
    if (reply.httpStatus >= kFirstHttpErrorStatus) {
        std::string message = "linkclient: the service answered with HTTP status " + std::to_string(reply.httpStatus);
        if (reply.bodyBytes > 0) message += ": " + shownReply(reply);
        return message + "\n";
    }
    return std::nullopt;
}

std::optional<ClientSettings> resolveSettings(const Arguments& arguments, CommandContext& context, int& status) {
    SettingsProblems problems;
    ClientSettings settings = loadClientSettings(context.environment, problems);
    for (const std::string& problem : problems.lines) context.errors << "linkclient: " << forTerminal(problem) << "\n";
    // A settings path that names something else than a file of settings is a mistake to mend,
    // not a reason to go on with other settings than the user meant.
    if (problems.fileRefused) {
        status = kBadUsage;
        return std::nullopt;
    }
    if (arguments.host) {
        if (!isValidHost(*arguments.host)) {
            context.errors << "linkclient: \"" << *arguments.host << "\" is not a host name or address\n";
            status = kBadUsage;
            return std::nullopt;
        }
        settings.host = *arguments.host;
    }
    if (arguments.port) {
        const std::optional<int> port = parsePort(*arguments.port);
        if (!port) {
            context.errors << "linkclient: \"" << *arguments.port << "\" is not a port (1 to 65535)\n";
            status = kBadUsage;
            return std::nullopt;
        }
        settings.port = *port;
    } else if (problems.portRefused) {
        // Already named among the problems above; going on with another port would hide it.
        status = kBadUsage;
        return std::nullopt;
    }
    if (settings.host.empty()) {
        context.errors << "linkclient: no service host: give --host, set LINKCLIENT_HOST, or put \"host = ...\" in "
                       << "the settings file";
        if (const std::optional<std::filesystem::path> path = settingsFilePath(context.environment)) {
            const std::u8string name = path->u8string();
            context.errors << " (" << std::string(name.begin(), name.end()) << ")";
        }
        context.errors << "\n";
        status = kBadUsage;
        return std::nullopt;
    }
    return settings;
}

std::optional<ServiceClient> signIn(const ServiceEndpoint& endpoint, CommandContext& context) {
    std::optional<std::string> name = context.environment("LINKCLIENT_USER");
    std::optional<std::string> password = context.environment("LINKCLIENT_PASSWORD");
    if (!name && context.askTerminal) name = context.askTerminal("Account name: ", false);
    if (!password && context.askTerminal) password = context.askTerminal("Password: ", true);
    if (!name || !password) {
        context.errors << "linkclient: no account: set LINKCLIENT_USER and LINKCLIENT_PASSWORD, or run on a "
                          "terminal to be asked\n";
        return std::nullopt;
    }
    return ServiceClient(endpoint, utf8ToLocal(*name), utf8ToLocal(*password), context.replyBudgetBytes,
                         context.deadlines);
}

// Reads the whole source at once; nullopt lets submitCommand report it as unreadable. A source of
// "-" means standard input, so a file of that name has to be given as ./-.
std::optional<std::string> readLinks(const std::string& source, CommandContext& context) {
    if (source == "-") {
        std::ostringstream text;
        // Empty input sets the fail bit of text, but str() still returns an empty string. It then
        // ends as "no goods links to submit" and not as a read error.
        text << context.input.rdbuf();
        return decodeTextFile(text.str());
    }
    // Building a u8string marks the bytes as UTF-8, so names outside the ANSI code page open on
    // Windows too.
    const std::optional<std::string> bytes =
        readWholeFile(std::filesystem::path(std::u8string(source.begin(), source.end())));
    if (!bytes) return std::nullopt;
    return decodeTextFile(*bytes);
}

// Tabs and line breaks inside a value would break the columns.
std::string cell(std::string_view gbk) { return oneLine(forTerminal(gbk)); }

int submitCommand(const Arguments& arguments, const ServiceClient& client, const std::string& linkPrefix,
                  CommandContext& context) {
    const std::optional<std::string> text = readLinks(arguments.source, context);
    if (!text) {
        context.errors << "linkclient: cannot read " << arguments.source << "\n";
        return kBadUsage;
    }
    MemoryLinkList list;
    const PasteOutcome pasted = pasteLinks(*text, linkPrefix, list);
    if (pasted.formatMessageDue) {
        const ClientTexts& texts = clientTexts();
        context.errors << "linkclient: " << forTerminal(texts.formatError + texts.formatLabel + exampleLink(linkPrefix))
                       << "\n";
    }
    if (list.rowCount() == 0) {
        context.errors << "linkclient: no goods links to submit\n";
        return kBadUsage;
    }

    // --batch continues a batch: what the records hold under it was paid for already.
    std::string batchNumber;
    RunRows rows = RunRows::all;
    FetchRecords fetchRecords;
    if (arguments.continuedBatch) {
        batchNumber = utf8ToLocal(*arguments.continuedBatch);
        const ServiceReply reply = client.queryRecordsReply();
        if (const std::optional<std::string> problem = replyProblem(reply, client)) {
            context.errors << *problem << "linkclient: without the records nothing was sent\n";
            return kFailed;
        }
        std::optional<std::vector<RecordRow>> records = readRecordsArray(reply.text);
        if (!records) {
            if (reply.bodyBytes == 0) {
                context.errors << noReplyMessage(client);
            } else {
                context.errors << "linkclient: the service answered: " << shownReply(reply) << "\n";
            }
            context.errors << "linkclient: without the records nothing was sent\n";
            return kFailed;
        }
        rows = RunRows::unanswered;
        fetchRecords = [answer = RecordsAnswer{std::move(records), reply.text}](std::stop_token) { return answer; };
    } else {
        batchNumber = makeBatchNumber();
    }
    context.output << forTerminal(batchNumber) << std::endl;
    const std::size_t total = list.rowCount();
    std::size_t done = 0;
    std::size_t unanswered = 0;
    std::size_t outOfTime = 0;  // of the unanswered: abandoned at the deadline
    std::size_t httpErrors = 0;
    std::size_t noStatus = 0;
    ProgressBar progress(context.errors, context.progressBar, "submit");
    progress.show(0, total);
    const SubmitLink submit = [&](std::string_view goodsId, std::string_view batch, std::stop_token stop) {
        ServiceReply reply = client.submitLinkReply(goodsId, batch, std::move(stop));
        if (reply.failure != WebFailure::None || reply.bodyBytes == 0) {
            ++unanswered;
            if (reply.failure == WebFailure::DeadlinePassed) ++outOfTime;
        } else if (reply.httpStatus >= kFirstHttpErrorStatus) {
            ++httpErrors;
        } else if (!isStatusReply(reply)) {
            ++noStatus;
        }
        progress.clear();
        context.output << cell(goodsId) << "\t" << oneLine(shownReply(reply)) << std::endl;
        progress.show(++done, total);
        // The row keeps what was shown: a reply of megabytes is no status to hold.
        if (!isStatusReply(reply)) return std::string(textStart(reply.text, kShownReplyBytes));
        return std::move(reply.text);
    };
    HeadlessWindow window;
    const RunOutcome outcome = runParse(list, window, submit, batchNumber, context.rowPause, {}, rows, fetchRecords);
    progress.clear();
    if (arguments.continuedBatch) {
        context.errors << "linkclient: " << outcome.skipped << " of " << total
                       << " goods ids were recorded under batch " << forTerminal(batchNumber)
                       << " already and were not sent again\n";
    }
    if (outcome.wrongAccount) {
        context.errors << "linkclient: the service refused the account (wrong account name or password); "
                          "nothing more was sent\n";
        return kFailed;
    }
    if (unanswered > 0) {
        context.errors << "linkclient: " << unanswered << " of " << total << " rows got no reply from the service at "
                       << endpointText(client.endpoint()) << "\n";
    }
    if (outOfTime > 0) {
        context.errors << "linkclient: " << outOfTime << " of " << total << " rows were abandoned: the reply did not "
                       << "come whole within " << durationWords(client.deadlines().query) << "\n";
    }
    if (httpErrors > 0) {
        context.errors << "linkclient: " << httpErrors << " of " << total
                       << " rows were answered with an HTTP error status\n";
    }
    if (noStatus > 0) {
        context.errors << "linkclient: " << noStatus << " of " << total
                       << " rows were answered with no status text (no UTF-8 text, or longer than "
                       << kLongestStatusReplyBytes << " bytes)\n";
    }
    return unanswered > 0 || httpErrors > 0 || noStatus > 0 ? kFailed : kDone;
}

int pointsCommand(const ServiceClient& client, CommandContext& context) {
    const ServiceReply reply = client.queryPointsReply();
    if (const std::optional<std::string> problem = replyProblem(reply, client)) {
        context.errors << *problem;
        return kFailed;
    }
    if (reply.bodyBytes == 0) {
        context.errors << noReplyMessage(client);
        return kFailed;
    }
    // A refusal ("账号或密码错误") is no number of points, and neither is a text of megabytes.
    if (!isStatusReply(reply) || !isPointsNumber(reply.text)) {
        context.errors << "linkclient: the service answered: " << shownReply(reply) << "\n";
        return kFailed;
    }
    context.output << forTerminal(pointsNotice(reply.text)) << "\n";
    return kDone;
}

int recordsCommand(const Arguments& arguments, const ServiceClient& client, CommandContext& context) {
    const ServiceReply reply = client.queryRecordsReply();
    if (const std::optional<std::string> problem = replyProblem(reply, client)) {
        context.errors << *problem;
        return kFailed;
    }
    // Only an array of objects holds records: an object or a lone value is a refusal or a fault,
    // not an empty list, and rows that are no objects are no records.
    const std::optional<std::vector<RecordRow>> rows = readRecordsArray(reply.text);
    if (!rows) {
        if (reply.bodyBytes == 0) {
            context.errors << noReplyMessage(client);
        } else {
            context.errors << "linkclient: the service answered: " << shownReply(reply) << "\n";
        }
        return kFailed;
    }
    if (arguments.json) {
        JsonDoc doc;
        doc.parse("[]", JSON_ANSI_TEXT);
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const std::string row = std::to_string(i) + "/";
            const RecordRow& record = (*rows)[i];
            doc.setTextAt(row + "id", record.id);
            doc.setTextAt(row + "type", record.type);
            doc.setTextAt(row + "nuo", record.nuo);
            doc.setTextAt(row + "times", record.times);
            doc.setTextAt(row + "number", record.number);
        }
        // The writer escapes the other control characters as "\u00XX"; DEL JSON may leave as it is.
        context.output << replaceAll(localToUtf8(doc.toJson().value_or("[]")), "\x7f", "\\u007F", true) << "\n";
        return kDone;
    }
    context.output << "序号\t商品id\t状态\t排队状态\t时间\t批次编号\n";
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const RecordRow& record = (*rows)[i];
        context.output << (i + 1) << "\t" << cell(record.id) << "\t" << cell(record.type) << "\t" << cell(record.nuo)
                       << "\t" << cell(record.times) << "\t" << cell(record.number) << "\n";
    }
    return kDone;
}

// The window pauses between files so its progress bar moves visibly; a script has no need to wait.
const ExportSettings kNoPause{std::chrono::milliseconds(0)};

// export --convert: the files this export wrote become records in the records folder inside it.
// Prints the summary and where the records went; false when a file failed or no folder was made.
bool convertExport(const ExportOutcome& exported, CommandContext& context) {
    // Only the files this export wrote are passed on, so older files lying in the same folder are
    // not converted again. The callback prints a line for each file that failed and stays silent
    // about the rest.
    const ExportConversion conversion =
        convertExportedFiles(exported.folder, exported.writtenFiles, {}, [&](const ConvertedFile& file) {
            if (file.converted) return;
            context.errors << "linkclient: " << forTerminal(pathToLocal(file.file.filename())) << ": "
                           << forTerminal(file.status) << "\n";
        });
    if (!conversion.summary.folderCreated) {
        const std::u8string folder = conversion.recordsFolder.u8string();
        context.errors << "linkclient: cannot make the records folder " << std::string(folder.begin(), folder.end())
                       << "\n";
        return false;
    }
    context.output << forTerminal(exportConversionNotice(conversion)) << "\n";
    context.errors << "linkclient: " << conversion.summary.converted << " of " << exported.writtenFiles.size()
                   << " files converted\n";
    // One failed file is enough for false: with 3 of 4 converted the summary is still printed, but
    // the command exits with kFailed.
    return conversion.summary.failed() == 0;
}

int exportCommand(const Arguments& arguments, const ServiceClient& client, CommandContext& context) {
    // The folder as the command line gave it, bytes and all: a name GBK cannot hold still works.
    const std::filesystem::path folder = pathFromUtf8(*arguments.folder);  // never through the ANSI code page
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        context.errors << "linkclient: cannot make the folder " << *arguments.folder << "\n";
        return kBadUsage;
    }
    HeadlessExportView view(context, folder);
    const ExportOutcome outcome = exportWorker(client, utf8ToLocal(arguments.batchNumber), view, kNoPause);
    const bool httpError = outcome.httpStatus >= kFirstHttpErrorStatus;
    if (httpError) {
        context.errors << "linkclient: the service answered with HTTP status " << outcome.httpStatus << "\n";
    }
    if (outcome.result == ExportOutcome::Result::DeadlinePassed) {
        context.errors << "linkclient: the service's export reply did not come whole within "
                       << durationWords(client.deadlines().exportBatch)
                       << "; it was abandoned and nothing was written\n";
        return kFailed;
    }
    if (outcome.result == ExportOutcome::Result::TooLarge) {
        if (outcome.folder.empty()) {
            context.errors << tooLargeMessage(client);
            return kFailed;
        }
        context.output << forTerminal(view.notice()) << "\n";
        context.errors << "linkclient: the export's data passes " << budgetText(client.replyBudgetBytes())
                       << " once decompressed; writing stopped after " << outcome.filesWritten << " of "
                       << outcome.itemCount << " files\n";
        return kFailed;
    }
    if (view.notice().empty()) {
        if (outcome.httpStatus == 0) {
            context.errors << noReplyMessage(client);
        } else if (!httpError) {
            // A reply came, but nothing readable was in it (damaged gzip, or an empty body).
            context.errors << "linkclient: the service's reply could not be read: damaged or empty\n";
        }
        return kFailed;
    }
    if (outcome.result != ExportOutcome::Result::Written) {
        // A refusal is printed whole, as the service sent it, for scripts that read it.
        const bool refused = outcome.result == ExportOutcome::Result::Refused;
        const std::string& answer = refused ? outcome.refusedReply : view.notice();
        context.errors << "linkclient: the service answered: " << forTerminal(answer) << "\n";
        if (refused && outcome.refusedReplyBytes > outcome.refusedReply.size()) {
            context.errors << "linkclient: (the first " << outcome.refusedReply.size() << " of "
                           << outcome.refusedReplyBytes << " bytes of the reply)\n";
        }
        return kFailed;
    }
    context.output << forTerminal(view.notice()) << "\n";
    context.errors << "linkclient: " << outcome.filesWritten << " of " << outcome.itemCount << " files written\n";
    if (outcome.damagedItems > 0) {
        context.errors << "linkclient: " << outcome.damagedItems
                       << " items held data that does not decode or decompress; their files are empty";
        if (outcome.keptFiles > 0) {
            context.errors << ", but " << outcome.keptFiles
                           << " of them left the file of their name that was there as it was";
        }
        context.errors << "\n";
    }
    const bool everyItemFine = outcome.filesWritten == outcome.itemCount && outcome.damagedItems == 0 && !httpError;
    if (!arguments.convert) return everyItemFine ? kDone : kFailed;
    return convertExport(outcome, context) && everyItemFine ? kDone : kFailed;
}

// The whole command line; the options land in arguments.
struct CommandLine {
    CLI::App program{"The client of the parsing service: submits goods links under a batch number, queries points\n"
                     "and records, and exports a batch as one file per goods id.",
                     "linkclient"};
    // The subcommand pointers refer to objects owned by program and live as long as it does. Their
    // parsed() tells runCommand which command was given.
    CLI::App* submit = nullptr;
    CLI::App* points = nullptr;
    CLI::App* records = nullptr;
    CLI::App* exporting = nullptr;
    Arguments arguments;

    // The options are bound to the fields of arguments by reference, so parsing writes straight
    // into this object and it has to stay in place while the parser is in use.
    CommandLine() {
        program.set_version_flag("--version", programVersion(), "Print the version and exit");
        program.footer(
            "The service: --host HOST and --port PORT (before or after the command), else LINKCLIENT_HOST and\n"
            "LINKCLIENT_PORT, else the settings file; the port defaults to 5488.\n"
            "The account: LINKCLIENT_USER and LINKCLIENT_PASSWORD, else asked on the terminal; never taken from\n"
            "the command line.");
        program.add_option("--host", arguments.host, "The service's host name or address")->type_name("HOST");
        program.add_option("--port", arguments.port, "The service's port (1 to 65535)")->type_name("PORT");
        // The service options may follow the command as well.
        program.fallthrough();
        // No command is allowed, since that opens the window, but two in one call are not.
        program.require_subcommand(0, 1);

        // Subcommands take over the fallthrough setting when they are created, so it has to be set
        // before this point for "points --host HOST" to work.
        submit = program.add_subcommand(
            "submit", "Submit the goods links of FILE (- for standard input), one per line, under a new batch number\n"
                      "(or, with --batch, under an existing one)");
        submit->add_option("FILE", arguments.source, "The links, one per line; - reads standard input")
            ->type_name("")
            ->required();
        submit->add_option("--batch", arguments.continuedBatch,
                           "Continue under this existing batch number instead of drawing a new one: only the goods\n"
                           "ids not recorded under it yet are sent (the records are asked first; stderr says how\n"
                           "many were skipped)")
            ->type_name("BATCH")
            ->check([](const std::string& value) {
                // CLI11 takes the returned text as the error message, and an empty one as a pass.
                return value.empty() ? std::string("an empty batch number") : std::string();
            });
        points = program.add_subcommand("points", "Show the account's remaining points");
        records = program.add_subcommand("records", "List the account's submission records");
        records->add_flag("--json", arguments.json, "A JSON array instead of TAB-separated lines");
        exporting = program.add_subcommand(
            "export", "Save a batch's parsed data as one file per goods id; with --convert, as product records too");
        exporting->add_option("BATCH", arguments.batchNumber, "The batch number")->type_name("")->required();
        exporting->add_option("--to", arguments.folder, "The folder (made when missing)")
            ->type_name("DIR")
            ->required();
        exporting->add_flag("--convert", arguments.convert,
                            "Then convert the files of this export into product records (layout detected per file)\n"
                            "in DIR/转换成功目录, print the summary and that folder; exit status 1 when a file failed");
    }
};

// The account never travels on the command line, where other users of the machine can read it.
bool namesTheAccount(const std::vector<std::string>& words) {
    // Compares beginnings, so "--password=secret" and "--username" are caught as well as the bare
    // words.
    return std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return word.starts_with("--password") || word.starts_with("--user");
    });
}

// Settings come before the account, so a wrong host or port is reported without first asking for a
// password. It must be called with a parsed command, because whatever is not submit, points or
// records is run as an export.
int runCommand(const CommandLine& commandLine, CommandContext& context) {
    const Arguments& arguments = commandLine.arguments;
    int status = kDone;
    const std::optional<ClientSettings> settings = resolveSettings(arguments, context, status);
    if (!settings) return status;
    const std::optional<ServiceClient> client = signIn({settings->host, settings->port}, context);
    if (!client) return kBadUsage;

    if (commandLine.submit->parsed()) return submitCommand(arguments, *client, settings->linkPrefix, context);
    if (commandLine.points->parsed()) return pointsCommand(*client, context);
    if (commandLine.records->parsed()) return recordsCommand(arguments, *client, context);
    return exportCommand(arguments, *client, context);
}

}  // namespace


// Builds a fresh command line just for its help text, so it can be called at any time, also before
// or without parsing.
std::string linkclientUsage() {
    CommandLine commandLine;
    return commandLine.program.help();
}

// Either sets openWindow or gives the exit status of a finished run. Account options are refused
// before the parser sees the words, so the user is told where the account comes from.
CommandLineOutcome runLinkclientCommandLine(const std::vector<std::string>& words, CommandContext& context) {
    CommandLineOutcome outcome;
    CommandLine commandLine;
    if (namesTheAccount(words)) {
        outcome.exitStatus = usageError(commandLine.program,
                                        "the account is taken from LINKCLIENT_USER and LINKCLIENT_PASSWORD, never "
                                        "from the command line",
                                        context.errors);
        return outcome;
    }
    // A value here means parsing already ended the run, for example after --help, --version or a
    // usage error; nullopt means go on.
    if (const std::optional<int> finished = parseCommandLine(commandLine.program, words, context.output, context.errors)) {
        outcome.exitStatus = *finished;
        return outcome;
    }
    if (commandLine.program.get_subcommands().empty()) {
        outcome.openWindow = true;
        return outcome;
    }
    commandLine.arguments.command = commandLine.program.get_subcommands().front()->get_name();
    outcome.exitStatus = runCommand(commandLine, context);
    return outcome;
}

}  // namespace goods::linkclient
