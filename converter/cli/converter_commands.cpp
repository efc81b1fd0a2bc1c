#include "converter/cli/converter_commands.h"

#include "common/encoding.h"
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

struct UsageError {
    std::string message;
};

struct ConvertOptions {
    int layoutIndex = automaticLayoutIndex;
    std::optional<fs::path> outputFolder;
    int jobs = 0;
    RecordEncoding encoding = RecordEncoding::Gbk;
    std::optional<fs::path> home;
    std::vector<fs::path> paths;
};

std::string valueOf(const std::vector<std::string>& arguments, std::size_t& i) {
    if (i + 1 >= arguments.size()) throw UsageError{arguments[i] + " needs a value"};
    return arguments[++i];
}

ConvertOptions parseConvertOptions(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--format") {
            const std::string format = valueOf(arguments, i);
            const std::optional<int> index = layoutIndexFromName(format);
            if (!index) {
                throw UsageError{"unknown format \"" + format + "\" (use auto, 1..10 or a name such as pdd格式1)"};
            }
            options.layoutIndex = *index;
        } else if (argument == "--out") {
            options.outputFolder = fs::path(valueOf(arguments, i));
        } else if (argument == "--home") {
            options.home = fs::path(valueOf(arguments, i));
        } else if (argument == "--jobs") {
            const std::string jobs = valueOf(arguments, i);
            const auto [end, error] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), options.jobs);
            if (error != std::errc() || end != jobs.data() + jobs.size() || options.jobs < 1) {
                throw UsageError{"--jobs needs a whole number of at least 1"};
            }
        } else if (argument == "--encoding") {
            const std::string encoding = valueOf(arguments, i);
            if (encoding == "gbk") {
                options.encoding = RecordEncoding::Gbk;
            } else if (encoding == "utf8" || encoding == "utf-8") {
                options.encoding = RecordEncoding::Utf8;
            } else {
                throw UsageError{"--encoding is gbk or utf8"};
            }
        } else if (argument.starts_with("--")) {
            throw UsageError{"unknown option " + argument};
        } else {
            options.paths.emplace_back(argument);
        }
    }
    if (options.paths.empty()) throw UsageError{"name at least one file or folder to convert"};
    if (options.jobs == 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return options;
}

// Files as given, folders as their "*.txt*" files sorted by name; a missing path is an error.
std::vector<SourceFile> sourceFiles(const std::vector<fs::path>& paths) {
    std::vector<SourceFile> files;
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> names = listImportFiles(path);
            std::sort(names.begin(), names.end());
            for (const fs::path& name : names) files.push_back({path / name, pathToLocal(name)});
        } else if (fs::exists(path, error)) {
            files.push_back({path, pathToLocal(path.filename())});
        } else {
            throw UsageError{"no such file or folder: " + path.string()};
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

int convertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const ConvertOptions options = parseConvertOptions(arguments);
    const std::vector<SourceFile> files = sourceFiles(options.paths);

    std::string outputFolder;
    if (options.outputFolder) {
        outputFolder = pathToLocal(*options.outputFolder);
    } else {
        outputFolder = pathToLocal(programFolder(options.home) / pathFromLocal(converterTexts().resultFolderName) /
                                   pathFromLocal(timeText(currentOleDate())));
    }
    if (!createDirectoryPath(outputFolder)) {
        err << "converter: cannot create the output folder " << localToUtf8(outputFolder) << "\n";
        return 2;
    }

    CommandView view(files, options.layoutIndex, out, err);
    ConversionSummary summary;
    if (options.jobs == 1) {
        ConversionRunSettings settings;
        settings.outputFolder = outputFolder;
        settings.encoding = options.encoding;
        settings.openFolderAtEnd = false;
        summary = ConversionRun(view, settings).run();
    } else {
        ParallelSettings settings{options.layoutIndex, outputFolder, options.encoding, options.jobs};
        summary = convertFiles(files, settings,
                               [&](std::size_t index, const FileOutcome& outcome) { view.reportRow(index, outcome); });
    }
    view.finish();
    printSummary(summary, err);
    return summary.failed() == 0 ? 0 : 1;
}

int examplesCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::optional<fs::path> folder;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--out") {
            folder = fs::path(valueOf(arguments, i));
        } else {
            throw UsageError{"unknown argument " + arguments[i]};
        }
    }
    const fs::path target = folder ? *folder : programFolder();
    if (!createDirectoryPath(pathToLocal(target))) {
        err << "converter: cannot create the folder " << target.string() << "\n";
        return 2;
    }
    if (!writeExamples(pathToLocal(target))) {
        err << "converter: could not write every example file into " << target.string() << "\n";
        return 1;
    }
    out << "examples written to " << target.string() << "\n";
    return 0;
}

}  // namespace

std::string converterUsage() {
    return "usage:\n"
           "  converter convert [--format F] [--out DIR] [--jobs N] [--encoding gbk|utf8] [--home DIR] PATH...\n"
           "      F: auto (the default: each file's layout is detected), 1..10 (the example number)\n"
           "         or the layout name (pdd格式1, pdd格式2, ...)\n"
           "      PATH: files, or folders (their *.txt* files)\n"
           "  converter examples [--out DIR]\n";
}

int runConverterCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    try {
        if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
            (arguments.empty() ? err : out) << converterUsage();
            return arguments.empty() ? 2 : 0;
        }
        if (arguments[0] == "convert") return convertCommand(arguments, out, err);
        if (arguments[0] == "examples") return examplesCommand(arguments, out, err);
        throw UsageError{"unknown command " + arguments[0]};
    } catch (const UsageError& error) {
        err << "converter: " << error.message << "\n" << converterUsage();
        return 2;
    }
}

}  // namespace goods::converter
