#include "linkclient/cli/commands.h"

#include "common/progress_bar.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "common/encoding.h"
#include "common/text.h"
#include "json/json_doc.h"
#include "linkclient/core/batch_number.h"
#include "linkclient/core/client_window_view.h"
#include "linkclient/core/link_list.h"
#include "linkclient/core/link_paste.h"
#include "linkclient/service/export_writer.h"
#include "linkclient/service/service_client.h"
#include "linkclient/service/service_replies.h"

namespace goods {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr std::string_view kUsage =
    "usage: linkclient submit FILE|-          submit the goods links in FILE (or stdin), one per line\n"
    "       linkclient points                 show the account's remaining points\n"
    "       linkclient records [--json]       list the account's submission records\n"
    "       linkclient export BATCH --to DIR  save a batch's parsed data as one file per goods id\n"
    "options: --host HOST --port PORT (else LINKCLIENT_HOST, LINKCLIENT_PORT or the settings file;\n"
    "         the port defaults to 5488)\n"
    "account: LINKCLIENT_USER and LINKCLIENT_PASSWORD, else asked on the terminal\n";

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> host;
    std::optional<std::string> port;
    std::optional<std::string> folder;  // --to
    bool json = false;
    bool help = false;
};

// Program text (GBK) for the terminal: UTF-8 with plain line feeds.
std::string forTerminal(std::string_view gbk) {
    return replaceAll(replaceAll(localToUtf8(gbk), "\r\n", "\n", true), "\r", "\n", true);
}

std::optional<Arguments> parseArguments(const std::vector<std::string>& words, std::string& problem) {
    Arguments arguments;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const auto valueOf = [&](const char* option) -> std::optional<std::string> {
            const std::string withEquals = std::string(option) + "=";
            if (word.starts_with(withEquals)) return word.substr(withEquals.size());
            if (word != option) return std::nullopt;
            if (i + 1 >= words.size()) {
                problem = std::string(option) + " needs a value";
                return std::nullopt;
            }
            return words[++i];
        };
        if (word == "-h" || word == "--help") {
            arguments.help = true;
        } else if (word == "--json") {
            arguments.json = true;
        } else if (std::optional<std::string> host = valueOf("--host")) {
            arguments.host = std::move(host);
        } else if (std::optional<std::string> port = valueOf("--port")) {
            arguments.port = std::move(port);
        } else if (std::optional<std::string> folder = valueOf("--to")) {
            arguments.folder = std::move(folder);
        } else if (!problem.empty()) {
            return std::nullopt;
        } else if (word.starts_with("--password") || word.starts_with("--user")) {
            // The account never travels on the command line, where other users can read it.
            problem = "the account is taken from LINKCLIENT_USER and LINKCLIENT_PASSWORD, never from the command line";
            return std::nullopt;
        } else if (word.size() > 1 && word.starts_with("-") && word != "-") {
            problem = "unknown option " + word;
            return std::nullopt;
        } else if (arguments.command.empty()) {
            arguments.command = word;
        } else {
            arguments.positional.push_back(word);
        }
    }
    if (!problem.empty()) return std::nullopt;
    return arguments;
}

// Draws "label done/total [#####.....]" over itself on a terminal; nothing otherwise.
// The window's operations for a run without a window: the batch number is printed instead of
// being copied and shown.
class HeadlessWindow : public ClientWindowView {
public:
    std::string clipboardText() override { return {}; }
    void setClipboardText(std::string_view) override {}
    void showMessage(std::string_view, std::string_view) override {}
    void showNotice(std::string_view) override {}
    void enableStart(bool) override {}
    void enableStop(bool) override {}
};

class HeadlessExportView : public ExportView {
public:
    HeadlessExportView(CommandContext& context, std::string folderGbk)
        : folder_(std::move(folderGbk)), progress_(context.errors, context.progressBar, "export") {}

    std::optional<std::string> chooseFolder(std::string_view) override { return folder_; }
    void setProgressMaximum(std::size_t maximum) override {
        maximum_ = maximum;
        progress_.show(0, maximum_);
    }
    void setProgressPosition(std::size_t position) override { progress_.show(position, maximum_); }
    void showNotice(std::string_view text) override {
        progress_.clear();
        notice_ = std::string(text);
    }
    void enableExport(bool) override {}

    const std::string& notice() const { return notice_; }

private:
    std::string folder_;
    ProgressBar progress_;
    std::size_t maximum_ = 0;
    std::string notice_;
};

int usageError(CommandContext& context, const std::string& problem) {
    if (!problem.empty()) context.errors << "linkclient: " << problem << "\n";
    context.errors << kUsage;
    return kBadUsage;
}

std::string noReplyMessage(const ServiceClient& client) {
    // The URL is never printed: it carries the password.
    return "linkclient: no reply from the service at " + endpointText(client.endpoint()) + "\n";
}

std::optional<ClientSettings> resolveSettings(const Arguments& arguments, CommandContext& context, int& status) {
    std::vector<std::string> problems;
    ClientSettings settings = loadClientSettings(context.environment, problems);
    for (const std::string& problem : problems) context.errors << "linkclient: " << problem << "\n";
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
    return ServiceClient(endpoint, utf8ToLocal(*name), utf8ToLocal(*password));
}

std::optional<std::string> readLinks(const std::string& source, CommandContext& context) {
    if (source == "-") {
        std::ostringstream text;
        text << context.input.rdbuf();
        return decodeTextFile(text.str());
    }
    std::ifstream file(std::filesystem::path(std::u8string(source.begin(), source.end())), std::ios::binary);
    if (!file) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return decodeTextFile(bytes);
}

// Tabs and line breaks inside a value would break the columns.
std::string cell(std::string_view gbk) {
    std::string text = forTerminal(gbk);
    for (char& c : text) {
        if (c == '\t' || c == '\n') c = ' ';
    }
    return text;
}

int submitCommand(const Arguments& arguments, const ServiceClient& client, const std::string& linkPrefix,
                  CommandContext& context) {
    const std::optional<std::string> text = readLinks(arguments.positional[0], context);
    if (!text) {
        context.errors << "linkclient: cannot read " << arguments.positional[0] << "\n";
        return kBadUsage;
    }
    MemoryLinkList list;
    const PasteOutcome pasted = pasteLinks(*text, linkPrefix, list);
    if (pasted.formatMessageDue) {
        context.errors << "linkclient: " << forTerminal(utf8ToLocal("格式错误\r\nks格式：") + exampleLink(linkPrefix))
                       << "\n";
    }
    if (list.rowCount() == 0) {
        context.errors << "linkclient: no goods links to submit\n";
        return kBadUsage;
    }

    const std::string batchNumber = makeBatchNumber();
    context.output << batchNumber << std::endl;
    const std::size_t total = list.rowCount();
    std::size_t done = 0;
    std::size_t unanswered = 0;
    ProgressBar progress(context.errors, context.progressBar, "submit");
    progress.show(0, total);
    const SubmitLink submit = [&](std::string_view goodsId, std::string_view batch, std::stop_token stop) {
        std::string reply = client.submitLink(goodsId, batch, std::move(stop));
        if (reply.empty()) ++unanswered;
        progress.clear();
        context.output << cell(goodsId) << "\t" << cell(reply) << std::endl;
        progress.show(++done, total);
        return reply;
    };
    HeadlessWindow window;
    runParse(list, window, submit, batchNumber, context.rowPause, {});
    progress.clear();
    if (unanswered > 0) {
        context.errors << "linkclient: " << unanswered << " of " << total << " rows got no reply from the service at "
                       << endpointText(client.endpoint()) << "\n";
        return kFailed;
    }
    return kDone;
}

int pointsCommand(const ServiceClient& client, CommandContext& context) {
    const std::string reply = client.queryPoints();
    context.output << forTerminal(pointsNoticeText(reply)) << "\n";
    if (reply.empty()) {
        context.errors << noReplyMessage(client);
        return kFailed;
    }
    return kDone;
}

int recordsCommand(const Arguments& arguments, const ServiceClient& client, CommandContext& context) {
    const std::string reply = client.queryRecords();
    const std::optional<std::vector<RecordRow>> rows = readRecords(reply);
    if (!rows) {
        if (reply.empty()) {
            context.errors << noReplyMessage(client);
        } else {
            context.errors << "linkclient: the service answered: " << forTerminal(reply) << "\n";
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
        context.output << localToUtf8(doc.toJson().value_or("[]")) << "\n";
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

int exportCommand(const Arguments& arguments, const ServiceClient& client, CommandContext& context) {
    const std::string& folderText = *arguments.folder;
    const std::filesystem::path folder(std::u8string(folderText.begin(), folderText.end()));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        context.errors << "linkclient: cannot make the folder " << folderText << "\n";
        return kBadUsage;
    }
    HeadlessExportView view(context, utf8ToLocal(folderText));
    const ExportOutcome outcome = exportWorker(client, utf8ToLocal(arguments.positional[0]), view, kNoPause);
    if (view.notice().empty()) {
        context.errors << noReplyMessage(client);
        return kFailed;
    }
    if (outcome.result != ExportOutcome::Result::Written) {
        context.errors << "linkclient: the service answered: " << forTerminal(view.notice()) << "\n";
        return kFailed;
    }
    context.output << forTerminal(view.notice()) << "\n";
    context.errors << "linkclient: " << outcome.filesWritten << " of " << outcome.itemCount << " files written\n";
    return outcome.filesWritten == outcome.itemCount ? kDone : kFailed;
}

}  // namespace

int runLinkclientCommand(const std::vector<std::string>& words, CommandContext& context) {
    std::string problem;
    const std::optional<Arguments> parsed = parseArguments(words, problem);
    if (!parsed) return usageError(context, problem);
    const Arguments& arguments = *parsed;
    if (arguments.help) {
        context.output << kUsage;
        return kDone;
    }
    if (arguments.command.empty()) {
        context.errors << "linkclient: the window is not available yet; use one of the commands below.\n";
        return usageError(context, "");
    }
    const std::string& command = arguments.command;
    const std::size_t wanted = command == "submit" || command == "export" ? 1 : 0;
    if (command != "submit" && command != "points" && command != "records" && command != "export") {
        return usageError(context, "unknown command " + command);
    }
    if (arguments.positional.size() != wanted) return usageError(context, "wrong number of arguments for " + command);
    if (arguments.json && command != "records") return usageError(context, "--json belongs to records");
    if (arguments.folder.has_value() != (command == "export")) {
        return usageError(context, command == "export" ? "export needs --to DIR" : "--to belongs to export");
    }

    int status = kDone;
    const std::optional<ClientSettings> settings = resolveSettings(arguments, context, status);
    if (!settings) return status;
    const std::optional<ServiceClient> client = signIn({settings->host, settings->port}, context);
    if (!client) return kBadUsage;

    if (command == "submit") return submitCommand(arguments, *client, settings->linkPrefix, context);
    if (command == "points") return pointsCommand(*client, context);
    if (command == "records") return recordsCommand(arguments, *client, context);
    return exportCommand(arguments, *client, context);
}

}  // namespace goods
