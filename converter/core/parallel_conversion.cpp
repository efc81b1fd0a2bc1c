#include "converter/core/parallel_conversion.h"

#include "common/file_system.h"
#include "common/out_of_memory.h"
#include "common/stoppable_wait.h"
#include "converter/core/converter_texts.h"
#include "converter/core/source_files.h"
#include "converter/core/text_conversion.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <unordered_map>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace goods::converter {

std::optional<std::string> readImportedText(const std::filesystem::path& path) {
    SourceRead read = readSourceFile(path);
    if (read.result != SourceRead::Result::Read) return std::nullopt;
    return std::move(read.text);
}

std::string readSourceText(const std::filesystem::path& path) { return readImportedText(path).value_or(std::string()); }

namespace {

// Inputs that share an output name form one task, converted in input order by one worker. With
// several workers the largest tasks go first, so that a big file does not leave one worker busy at
// the end, and a worker's memory peaks with its first task rather than on top of what the small
// ones left. One worker takes them in input order: its large rows give their memory back anyway,
// and asking every file's size first showed in runs over thousands of small files.
std::vector<std::vector<std::size_t>> tasksOf(const std::vector<SourceFile>& files, bool largestFirst) {
    std::vector<std::vector<std::size_t>> tasks;
    std::unordered_map<std::filesystem::path, std::size_t> taskOfName;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto [entry, added] = taskOfName.emplace(files[i].name, tasks.size());
        if (added) tasks.emplace_back();
        tasks[entry->second].push_back(i);
    }
    if (!largestFirst) return tasks;
    std::vector<std::uintmax_t> sizes(tasks.size(), 0);
    for (std::size_t task = 0; task < tasks.size(); ++task) {
        for (const std::size_t index : tasks[task]) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(files[index].path, error);
            if (!error) sizes[task] += size;
        }
    }
    std::vector<std::size_t> order(tasks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    std::vector<std::vector<std::size_t>> sorted;
    sorted.reserve(tasks.size());
    for (const std::size_t task : order) sorted.push_back(std::move(tasks[task]));
    return sorted;
}

// Gives the memory of a large row back to the system before the worker's next row: kept, the
// largest buffers a worker ever needed would stay with it to the end of the run.
void releaseLargeRowMemory(ReaderWorkspace& workspace) {
    releaseWorkspaceMemory(workspace);
#if defined(__GLIBC__)
    // Freed blocks inside the heap stay with the process until the heap is trimmed.
    malloc_trim(0);
#endif
}

// sameNameSaved: an earlier input of the same name has saved its record, which must stay.
FileOutcome convertFileInMemory(const SourceFile& file, const ParallelSettings& settings, const OpenFolder& folder,
                                ReaderWorkspace& workspace, bool sameNameSaved) {
    const ConverterTexts& texts = converterTexts();
    SourceRead read = readSourceFile(file.path);
    if (read.result == SourceRead::Result::TooLarge) return {texts.outOfMemory, -1, {}};
    if (read.result != SourceRead::Result::Read) return {texts.readFailed, -1, {}};
    struct ReleaseAfterLargeRow {
        ReaderWorkspace& workspace;
        bool large;
        ~ReleaseAfterLargeRow() {
            if (large) releaseLargeRowMemory(workspace);
        }
    } releaseAfterRow{workspace, read.text.size() >= kLargeSourceBytes};
    const RecordTarget target{settings.outputFolder, file.name, sameNameSaved ? texts.sameNameSaved : std::string(),
                              &folder};
    TextConversion conversion =
        convertAndSave(std::move(read.text), settings.layoutIndex, workspace, settings.encoding, target);
    return {std::move(conversion.status), conversion.layoutIndex, std::move(conversion.record)};
}

// The file's own reading may run out of memory too (a file too large to hold): that fails this
// file alone, like a conversion or a save that does.
FileOutcome convertFile(const SourceFile& file, const ParallelSettings& settings, const OpenFolder& folder,
                        ReaderWorkspace& workspace, bool sameNameSaved) {
    FileOutcome outcome;
    if (!ranInMemory([&] { outcome = convertFileInMemory(file, settings, folder, workspace, sameNameSaved); })) {
        outcome = {converterTexts().outOfMemory, -1, {}};
    }
    return outcome;
}

}  // namespace

ConversionSummary convertFiles(const std::vector<SourceFile>& files, const ParallelSettings& settings,
                               const std::function<void(std::size_t, const FileOutcome&)>& onFinished,
                               std::stop_token stop) {
    const std::vector<std::vector<std::size_t>> tasks = tasksOf(files, settings.threads > 1);
    std::vector<std::optional<FileOutcome>> outcomes(files.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> nextTask{0};
    const OpenFolder folder(settings.outputFolder);

    // Converts tasks until none is left; each outcome is handed over as soon as it is known.
    // afterEach runs between two tasks (the calling thread reports there).
    const auto convertTasks = [&](const std::function<void()>& afterEach) {
        ReaderWorkspace workspace;
        for (std::size_t task = nextTask++; task < tasks.size() && !stop.stop_requested(); task = nextTask++) {
            bool nameSaved = false;
            for (const std::size_t index : tasks[task]) {
                if (stop.stop_requested()) break;
                FileOutcome outcome = convertFile(files[index], settings, folder, workspace, nameSaved);
                nameSaved = nameSaved || !outcome.record.empty();
                const std::lock_guard lock(mutex);
                outcomes[index] = std::move(outcome);
                finished.notify_all();
            }
            if (afterEach) afterEach();
        }
    };

    ConversionSummary summary;
    summary.folderCreated = true;
    summary.outputFolder = pathToLocal(settings.outputFolder);
    summary.rows = static_cast<int>(files.size());
    std::size_t reported = 0;
    // Reports the outcomes that are known, in input order; with wait, until all are reported (or
    // the run is stopped).
    const auto report = [&](bool wait) {
        while (reported < files.size()) {
            FileOutcome outcome;
            {
                std::unique_lock lock(mutex);
                if (wait) waitUnlessStopped(finished, lock, stop, [&] { return outcomes[reported].has_value(); });
                if (!outcomes[reported]) return;
                outcome = std::move(*outcomes[reported]);
            }
            countOutcome(summary, outcome.status);
            onFinished(reported, outcome);
            ++reported;
        }
    };

    // The calling thread is one of the workers: it reports between its own files instead of
    // being woken for each file of the others, and --jobs 1 runs on it alone.
    const int threadCount = std::clamp(settings.threads, 1, static_cast<int>(std::max<std::size_t>(tasks.size(), 1)));
    std::vector<std::jthread> helpers;
    for (int i = 1; i < threadCount; ++i) {
        helpers.emplace_back([&] {
            convertTasks({});
            const std::lock_guard lock(mutex);
            finished.notify_all();
        });
    }
    convertTasks([&] { report(false); });
    report(true);
    summary.stopped = stop.stop_requested();
    return summary;
}

}  // namespace goods::converter
