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

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <thread>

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
        const fs::path path(text);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> names = listImportFiles(path);
            std::sort(names.begin(), names.end());
            for (const fs::path& name : names) files.push_back({path / name, pathToLocal(name)});
        } else if (fs::exists(path, error)) {
            files.push_back({path, pathToLocal(path.filename())});
        } else {
            problem = UsageProblem{"no such file or folder: " + path.string()};
            return {};
        }
    }
    return files;
}

// The file list of a headless run: rows are the files, read when the run asks for them.
class CommandView : public ConversionView {
public:
    CommandView(const std::vector<SourceFile>& files, int layoutIndex, std::ostream& out, std::ostream& err)
        : files_(files),
          layoutIndex_(layoutIndex),
          out_(out),
          err_(err),
          progress_(err, &err == &std::cerr && standardErrorIsTerminal() && files.size() > 1, "convert") {}

    int rowCount() override { return static_cast<int>(files_.size()); }
    std::string readCell(int row, int column) override {
        const SourceFile& file = files_[static_cast<std::size_t>(row)];
        if (column == nameColumn) return file.name;
        if (column == dataColumn) return readSourceText(file.path);
        return {};
    }
    void writeCell(int, int, const std::string&) override {}
    void showRow(int) override {}
    int layoutIndex() override { return layoutIndex_; }
    void enableStart(bool) override {}
    void showNotice(const std::string& text) override { err_ << localToUtf8(text) << '\n'; }
    void openFolder(const std::string&) override {}
    void rowLayout(int, int layoutIndex) override { rowLayout_ = layoutIndex; }
    void rowFinished(int row, const std::string& status) override {
        reportRow(static_cast<std::size_t>(row), {status, rowLayout_});
    }

    // "name TAB status TAB layout": the layout that was read, so that an automatic run shows its choice.
    void reportRow(std::size_t index, const FileOutcome& outcome) {
        progress_.clear();
        out_ << localToUtf8(files_[index].name) << '\t' << localToUtf8(outcome.status) << '\t'
             << layoutName(outcome.layoutIndex) << '\n';
        out_.flush();
        progress_.show(index + 1, files_.size());
    }
    void finish() { progress_.clear(); }

private:
    const std::vector<SourceFile>& files_;
    int layoutIndex_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressBar progress_;
    int rowLayout_ = -1;
};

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
    const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const RecordEncoding encoding = options.encoding == "gbk" ? RecordEncoding::Gbk : RecordEncoding::Utf8;

    fs::path outputPath;
    if (options.outputFolder) {
        outputPath = fs::path(*options.outputFolder);
    } else {
        const std::optional<fs::path> home = options.home ? std::optional<fs::path>(*options.home) : std::nullopt;
        outputPath = programFolder(home) / pathFromLocal(converterTexts().resultFolderName) /
                     pathFromLocal(timeText(currentOleDate()));
    }
    const std::string outputFolder = pathToLocal(outputPath);
    // Not the window's createDirectoryPath: that one leaves names shorter than three characters alone.
    if (!createFolders(outputPath)) {
        err << "converter: cannot create the output folder " << localToUtf8(outputFolder) << "\n";
        return exitCode(ExitStatus::badUsage);
    }

    CommandView view(files, options.layoutIndex, out, err);
    ConversionSummary summary;
    if (jobs == 1) {
        ConversionRunSettings settings;
        settings.outputFolder = outputFolder;
        settings.encoding = encoding;
        settings.openFolderAtEnd = false;
        summary = ConversionRun(view, settings).run();
    } else {
        ParallelSettings settings{options.layoutIndex, outputFolder, encoding, jobs};
        summary = convertFiles(files, settings,
                               [&](std::size_t index, const FileOutcome& outcome) { view.reportRow(index, outcome); });
    }
    view.finish();
    printSummary(summary, err);
    return exitCode(summary.failed() == 0 ? ExitStatus::done : ExitStatus::someFailed);
}

int examplesCommand(const ExamplesOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path target = options.outputFolder ? fs::path(*options.outputFolder) : programFolder();
    if (!createFolders(target)) {
        err << "converter: cannot create the folder " << target.string() << "\n";
        return exitCode(ExitStatus::badUsage);
    }
    if (!writeExamples(pathToLocal(target))) {
        err << "converter: could not write every example file into " << target.string() << "\n";
        return exitCode(ExitStatus::someFailed);
    }
    out << "examples written to " << target.string() << "\n";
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
    CLI::App program{"Converts scraped goods-detail JSON into unified product records (GBK JSON).\n"
                     "Without a command it opens the window.",
                     "converter"};
    CLI::App* convert = nullptr;
    CLI::App* examples = nullptr;
    std::optional<std::string> windowHome;
    ConvertOptions convertOptions;
    ExamplesOptions examplesOptions;

    CommandLine() {
        program.set_version_flag("--version", programVersion(), "Print the version and exit");
        program.add_option("--home", windowHome, "The window's folder for examples and results")
            ->type_name("DIR");
        program.require_subcommand(0, 1);

        convert = program.add_subcommand("convert", "Convert files, or the *.txt* files of folders, into records");
        convert->add_option("--format", convertOptions.format,
                            "auto (each file's layout detected), 1..10 (the example number) or a layout name "
                            "(pdd格式1, pdd格式2, ks格式3, ks格式4, ks格式5, pdd格式6, pdd格式7, 天梯转8, tb格式9, "
                            "pdd格式10)")
            ->type_name("F")
            ->check(CLI::Validator(checkFormat, ""))
            ->default_str("auto");
        convert->add_option("--out", convertOptions.outputFolder,
                            "Write the records straight into DIR (default: <home>/转换成功目录/<date-time>)")
            ->type_name("DIR");
        convert->add_option("--jobs", convertOptions.jobs, "Convert N files at a time (default: the number of cores)")
            ->type_name("N")
            ->check(CLI::Validator(checkJobs, ""));
        convert->add_option("--encoding", convertOptions.encoding, "gbk (the record format) or utf8")
            ->type_name("gbk|utf8")
            ->transform(CLI::IsMember({"gbk", "utf8", "utf-8"}).description(""))
            ->default_str("gbk");
        convert->add_option("--home", convertOptions.home,
                            "The program's folder for results (else CONVERTER_HOME, else beside the program)")
            ->type_name("DIR");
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
        if (commandLine.windowHome) outcome.home = fs::path(*commandLine.windowHome);
    }
    return outcome;
}

}  // namespace goods::converter
