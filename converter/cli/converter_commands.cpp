#include "converter/cli/converter_commands.h"

#include "common/command_line.h"
#include "common/encoding.h"
#include "common/exit_status.h"
#include "common/file_system.h"
#include "common/progress_bar.h"
#include "common/time_text.h"
#include "converter/core/conversion_run.h"
#include "converter/core/converter_texts.h"
#include "converter/core/examples.h"
#include "converter/core/layout_table.h"
#include "converter/core/parallel_conversion.h"
#include "converter/core/program_folder.h"
#include "converter/core/source_files.h"
#include "json/json_doc.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_set>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;

struct ConvertOptions {
    std::string format = "auto";
    int layoutIndex = automaticLayoutIndex;
    std::optional<std::string> outputFolder;
    int jobs = 0;
    std::string encoding = "gbk";
    std::optional<std::string> home;
    bool json = false;
    std::vector<std::string> paths;
};

struct ExamplesOptions {
    std::optional<std::string> outputFolder;
};

// A reason why the command cannot run, told as a usage error.
struct UsageProblem {
    std::string reason;
};

// Files as given, folders as their "*.txt*" files sorted by name; a missing path is a problem.
std::vector<SourceFile> sourceFiles(const std::vector<std::string>& given, std::optional<UsageProblem>& problem) {
    std::vector<SourceFile> files;
    for (const std::string& text : given) {
        const fs::path path = pathFromUtf8(text);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (const fs::path& name : listImportFiles(path)) files.push_back({path / name, name});
        } else if (fs::exists(path, error)) {
            files.push_back({path, path.filename()});
        } else {
            problem = UsageProblem{"no such file or folder: " + pathToUtf8(path)};
            return {};
        }
    }
    return files;
}

// A path's text in UTF-8 when the file system's name is UTF-8 (or Unicode, on Windows) throughout.
std::optional<std::string> utf8Path(const fs::path& path) {
    try {
        const std::u8string utf8 = path.u8string();
        std::string text(utf8.begin(), utf8.end());
        if (isValidUtf8(text)) return text;
    } catch (...) {  // a Windows name that is no Unicode
    }
    return std::nullopt;
}

// A path as the UTF-8 of stdout: as it is, unless the file system holds a name that is no UTF-8.
std::string shownPath(const fs::path& path) {
    if (std::optional<std::string> text = utf8Path(path)) return std::move(*text);
    return localToUtf8(pathToLocal(path));
}

// A path exactly as the file system holds it, where its shown text has "?" for what is no UTF-8: the
// hex digits of its bytes, two per byte (on Windows four per UTF-16 unit, as its names are held).
std::string nativeHex(const fs::path& path) {
    static constexpr char kHex[] = "0123456789abcdef";
    using Unit = std::make_unsigned_t<fs::path::value_type>;
    constexpr int kUnitBits = static_cast<int>(sizeof(Unit)) * 8;
    std::string hex;
    for (const fs::path::value_type unit : path.native()) {
        const auto value = static_cast<Unit>(unit);
        for (int shift = kUnitBits - 4; shift >= 0; shift -= 4) hex += kHex[(value >> shift) & 0xF];
    }
    return hex;
}

// A text for one field of a "name TAB status TAB layout" line: a TAB or a line break in a file
// name must not start a new field or a new line. A backslash, TAB, LF and CR become the two
// characters \\, \t, \n and \r.
std::string escapedField(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// One input's outcome as a line of stdout (UTF-8): the escaped fields, or one JSON object.
class OutcomeLines {
public:
    OutcomeLines(const std::vector<SourceFile>& files, bool json, std::ostream& out, std::ostream& err)
        : files_(files),
          json_(json),
          out_(out),
          // A person watching sees each line as it comes; a pipe or a file gets them in large
          // writes. finish() flushes, so every line is out before the summary on stderr.
          flushEachLine_(&out == &std::cout && standardOutputIsTerminal()),
          progress_(err, &err == &std::cerr && standardErrorIsTerminal() && files.size() > 1, "convert") {}

    void report(std::size_t index, const FileOutcome& outcome) {
        progress_.clear();
        const std::string name = shownPath(files_[index].name);
        const std::string status = localToUtf8(outcome.status);
        const std::string layout(layoutName(outcome.layoutIndex));
        if (json_) {
            out_ << jsonLine(files_[index].name, name, status, layout, outcome.record) << '\n';
        } else {
            out_ << escapedField(name) << '\t' << escapedField(status) << '\t' << escapedField(layout) << '\n';
        }
        if (flushEachLine_) out_.flush();
        progress_.show(index + 1, files_.size());
    }
    void finish() {
        progress_.clear();
        out_.flush();
    }

private:
    // {"name":...,"status":...,"layout":...,"record":path or null}, compact, UTF-8 as it is. A name
    // or record path that is no UTF-8 shows with "?" and is followed by "nameHex" or "recordHex",
    // its bytes as the file system holds them, so that a script finds the file and no two inputs
    // share a line.
    static std::string jsonLine(const fs::path& input, const std::string& name, const std::string& status,
                                const std::string& layout, const fs::path& record) {
        JsonDoc line;
        line.parse("{}");
        line.setTextAt("name", name);
        line.setTextAt("status", status);
        line.setTextAt("layout", layout);
        if (record.empty()) {
            line.setJsonAt("record", "null", 0);
        } else {
            line.setTextAt("record", shownPath(record));
        }
        if (!utf8Path(input)) line.setTextAt("nameHex", nativeHex(input));
        if (!record.empty() && !utf8Path(record)) line.setTextAt("recordHex", nativeHex(record));
        return line.toJson().value_or("{}");
    }

    const std::vector<SourceFile>& files_;
    bool json_;
    std::ostream& out_;
    bool flushEachLine_;
    ProgressBar progress_;
};

// Paths as the file system resolves them (links, "..", relative names). A file that is no link
// resolves to its folder, resolved once per folder, and its own name. Whether a file is a link is
// asked of the file system file by file for the first few files of a folder, then read for the
// rest from one listing of the folder: a run over thousands of files would otherwise ask twice
// per file before the first one is converted.
class ResolvedPaths {
public:
    // The resolved path; empty with error set when it cannot be resolved.
    fs::path of(const fs::path& path, std::error_code& error) {
        const fs::path folderPath = path.has_parent_path() ? path.parent_path() : fs::path(".");
        auto found = folders_.find(folderPath);
        if (found == folders_.end()) {
            Folder folder;
            folder.resolved = fs::weakly_canonical(folderPath, folder.error);
            found = folders_.emplace(folderPath, std::move(folder)).first;
        }
        Folder& folder = found->second;
        if (isLink(folderPath, folder, path)) return fs::weakly_canonical(path, error);
        error = folder.error;
        if (error) return {};
        return folder.resolved / path.filename();
    }

private:
    static constexpr int kQueriesBeforeListing = 32;

    struct Folder {
        fs::path resolved;
        std::error_code error;
        int queries = 0;
        bool listingTried = false;
        bool listed = false;
        std::set<fs::path> links;  // names of the links in the folder, once listed
    };

    static bool isLink(const fs::path& folderPath, Folder& folder, const fs::path& path) {
        if (!folder.listingTried && ++folder.queries > kQueriesBeforeListing) {
            folder.listingTried = true;
            folder.listed = listLinks(folderPath, folder.links);
        }
        if (folder.listed) return folder.links.contains(path.filename());
        std::error_code typeError;
        return fs::is_symlink(fs::symlink_status(path, typeError));
    }

    // False when the folder cannot be listed whole; its files are then asked one by one. A folder
    // that is not there (an output folder yet to be made) holds no links.
    static bool listLinks(const fs::path& folderPath, std::set<fs::path>& links) {
        std::error_code error;
        fs::directory_iterator entry(folderPath, error);
        if (error == std::errc::no_such_file_or_directory) return true;
        for (fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
            std::error_code typeError;
            if (entry->is_symlink(typeError)) links.insert(entry->path().filename());
            if (typeError) return false;
        }
        return !error;
    }

    std::map<fs::path, Folder> folders_;
};

// An input that the record of some input would replace: when the output folder is a folder of the
// inputs. Paths compared as the file system resolves them.
std::optional<fs::path> inputReplacedByRecord(const std::vector<std::string>& given,
                                              const std::vector<SourceFile>& files, const fs::path& outputFolder) {
    std::error_code error;
    const fs::path output = fs::weakly_canonical(outputFolder, error);
    if (error) return std::nullopt;
    for (const std::string& text : given) {
        std::error_code folderError;
        const fs::path path = pathFromUtf8(text);
        if (fs::is_directory(path, folderError) && fs::weakly_canonical(path, folderError) == output) return path;
    }
    ResolvedPaths resolved;
    // Hashed: thousands of paths compared component by component in a tree cost more than the
    // listing they come from.
    std::unordered_set<fs::path> inputs;
    for (const SourceFile& file : files) {
        std::error_code inputError;
        inputs.insert(resolved.of(file.path, inputError));
    }
    for (const SourceFile& file : files) {
        std::error_code recordError;
        const fs::path record = resolved.of(outputFolder / file.name, recordError);
        if (!recordError && inputs.contains(record)) return record;
    }
    return std::nullopt;
}

void printSummary(const ConversionSummary& summary, std::ostream& err) {
    err << "converted " << summary.converted << " of " << summary.rows;
    if (summary.failed() > 0) {
        err << ", failed " << summary.failed() << " (";
        for (std::size_t i = 0; i < summary.failures.size(); ++i) {
            err << (i ? ", " : "") << localToUtf8(summary.failures[i].first) << ": " << summary.failures[i].second;
        }
        err << ")";
    }
    err << "\n";
    if (summary.converted > 0) err << "records in " << localToUtf8(summary.outputFolder) << "\n";
}

int convertCommand(const ConvertOptions& options, const CLI::App& command, std::ostream& out, std::ostream& err) {
    std::optional<UsageProblem> problem;
    const std::vector<SourceFile> files = sourceFiles(options.paths, problem);
    if (problem) return usageError(command, problem->reason, err);
    const int jobs =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const RecordEncoding encoding = options.encoding == "gbk" ? RecordEncoding::Gbk : RecordEncoding::Utf8;

    fs::path outputPath;
    if (options.outputFolder) {
        outputPath = pathFromUtf8(*options.outputFolder);
    } else {
        const std::optional<fs::path> home =
            options.home ? std::optional<fs::path>(pathFromUtf8(*options.home)) : std::nullopt;
        outputPath = programFolder(home) / pathFromLocal(converterTexts().resultFolderName) /
                     pathFromLocal(timeText(currentOleDate()));
    }
    const std::string outputFolder = pathToLocal(outputPath);
    // Refused before anything is made or written: a record must never take a source's place.
    if (const std::optional<fs::path> replaced = inputReplacedByRecord(options.paths, files, outputPath)) {
        return usageError(command,
                          "the output folder " + pathToUtf8(outputPath) + " holds the inputs (" + pathToUtf8(*replaced) +
                              "): records would replace them; choose another --out",
                          err);
    }
    // Not the window's createDirectoryPath: that one leaves names shorter than three characters alone.
    if (!createFolders(outputPath)) {
        err << "converter: cannot create the output folder " << localToUtf8(outputFolder) << "\n";
        return exitCode(ExitStatus::badUsage);
    }

    OutcomeLines lines(files, options.json, out, err);
    const ParallelSettings settings{options.layoutIndex, outputPath, encoding, jobs};
    const ConversionSummary summary = convertFiles(
        files, settings, [&](std::size_t index, const FileOutcome& outcome) { lines.report(index, outcome); });
    lines.finish();
    printSummary(summary, err);
    return exitCode(summary.failed() == 0 ? ExitStatus::done : ExitStatus::someFailed);
}

int examplesCommand(const ExamplesOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path target = options.outputFolder ? pathFromUtf8(*options.outputFolder) : programFolder();
    if (!createFolders(target)) {
        err << "converter: cannot create the folder " << pathToUtf8(target) << "\n";
        return exitCode(ExitStatus::badUsage);
    }
    if (!writeExamples(pathToLocal(target))) {
        err << "converter: could not write every example file into " << pathToUtf8(target) << "\n";
        return exitCode(ExitStatus::someFailed);
    }
    out << "examples written to " << pathToUtf8(target) << "\n";
    return exitCode(ExitStatus::done);
}

// The layout named by --format: auto, 1..10 or a drop-down text.
std::string checkFormat(std::string& name) {
    if (layoutIndexFromName(name)) return {};
    return "unknown format \"" + name + "\" (use auto, 1..10 or a name such as pdd格式1)";
}

std::string checkJobs(std::string& text) {
    int jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error == std::errc() && end == text.data() + text.size() && jobs >= 1) return {};
    return "needs a whole number of at least 1";
}

// The whole command line; the options land in the structs given.
struct CommandLine {
    CLI::App program{
        "Converts scraped goods-detail JSON into unified product records (GBK JSON).\n"
        "Without a command it opens the window.",
        "converter"};
    CLI::App* convert = nullptr;
    CLI::App* examples = nullptr;
    std::optional<std::string> windowHome;
    ConvertOptions convertOptions;
    ExamplesOptions examplesOptions;

    CommandLine() {
        program.set_version_flag("--version", programVersion(), "Print the version and exit");
        program.add_option("--home", windowHome, "The window's folder for examples and results")->type_name("DIR");
        program.require_subcommand(0, 1);

        convert = program.add_subcommand("convert", "Convert files, or the *.txt* files of folders, into records");
        convert
            ->add_option("--format", convertOptions.format,
                         "auto (each file's layout detected), 1..10 (the example number) or a layout name "
                         "(pdd格式1, pdd格式2, ks格式3, ks格式4, ks格式5, pdd格式6, pdd格式7, 天梯转8, tb格式9, "
                         "pdd格式10)")
            ->type_name("F")
            ->check(CLI::Validator(checkFormat, ""))
            ->default_str("auto");
        convert
            ->add_option("--out", convertOptions.outputFolder,
                         "Write the records straight into DIR (default: <home>/转换成功目录/<date-time>); a "
                         "folder that holds an input is refused")
            ->type_name("DIR");
        convert->add_option("--jobs", convertOptions.jobs, "Convert N files at a time (default: the number of cores)")
            ->type_name("N")
            ->check(CLI::Validator(checkJobs, ""));
        convert->add_option("--encoding", convertOptions.encoding, "gbk (the record format) or utf8")
            ->type_name("gbk|utf8")
            ->transform(CLI::IsMember({"gbk", "utf8", "utf-8"}).description(""))
            ->default_str("gbk");
        convert
            ->add_option("--home", convertOptions.home,
                         "The program's folder for results (else CONVERTER_HOME, else beside the program when it "
                         "is a writable copy, else the user's data folder: ~/.local/share/goods-converter)")
            ->type_name("DIR");
        convert->add_flag("--json", convertOptions.json,
                          "Print one JSON object per input (name, status, layout, record: its path or null) "
                          "instead of the TAB-separated line, whose fields escape \\ TAB LF CR as \\\\ \\t \\n \\r");
        convert->add_option("PATH", convertOptions.paths, "Files, or folders (their *.txt* files, in name order)")
            ->type_name("");

        examples = program.add_subcommand("examples", "Write the ten example source files");
        examples->add_option("--out", examplesOptions.outputFolder, "The folder (default: the program's folder)")
            ->type_name("DIR");
    }
};

}  // namespace

std::string converterUsage() {
    CommandLine commandLine;
    return commandLine.program.help();
}

CommandLineOutcome runConverterCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                           std::ostream& err) {
    CommandLine commandLine;
    CommandLineOutcome outcome;
    if (const std::optional<int> finished = parseCommandLine(commandLine.program, arguments, out, err)) {
        outcome.exitStatus = *finished;
        return outcome;
    }
    if (commandLine.convert->parsed()) {
        ConvertOptions& options = commandLine.convertOptions;
        if (options.paths.empty()) {
            outcome.exitStatus = usageError(*commandLine.convert, "name at least one file or folder to convert", err);
            return outcome;
        }
        options.layoutIndex = *layoutIndexFromName(options.format);
        if (!options.home) options.home = commandLine.windowHome;
        outcome.exitStatus = convertCommand(options, *commandLine.convert, out, err);
    } else if (commandLine.examples->parsed()) {
        outcome.exitStatus = examplesCommand(commandLine.examplesOptions, out, err);
    } else {
        outcome.openWindow = true;
        if (commandLine.windowHome) outcome.home = pathFromUtf8(*commandLine.windowHome);
    }
    return outcome;
}

}  // namespace goods::converter
