/*
 * Runs an import as an exchange between one worker and the thread that owns the job. The worker
 * lists the paths, posts their count and sleeps until an answer or a stop arrives; after a yes it
 * reads file by file and posts the results in batches, then the end. Everything it reports goes
 * through the job's event queue, so handlers run in the order posted. The mutex guards only the
 * answer.
 */
#include "converter/ui/import_job.h"

#include "common/file_system.h"
#include "common/stoppable_wait.h"
#include "converter/core/converter_texts.h"
#include "converter/core/source_files.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace goods::converter {
namespace {

namespace fs = std::filesystem;

// Folders come first, then the dropped paths in their order; a file reached both ways is listed
// twice. A stop cuts the list short.
std::vector<fs::path> listSources(const ImportSources& sources, const std::stop_token& stop) {
    std::vector<fs::path> paths;
    for (const fs::path& folder : sources.folders) {
        if (stop.stop_requested()) break;
        for (const fs::path& name : listImportFiles(folder)) paths.push_back(folder / name);
    }
    for (const fs::path& path : sources.dropped) {
        if (stop.stop_requested()) break;
        std::error_code error;
        // The error_code overloads return false instead of throwing, so a dropped path that cannot
        // be looked up is skipped.
        if (fs::is_directory(path, error)) {
            for (const fs::path& name : listImportFiles(path)) paths.push_back(path / name);
        } else if (isImportFileName(pathToLocal(path.filename())) && fs::is_regular_file(path, error)) {
            paths.push_back(path);
        }
    }
    return paths;
}

ImportedFile importSourceFile(const fs::path& path) {
    // An unreadable file still gets its row, with empty data; one too large to convert says so.
    SourceRead read = readSourceFile(path);
    std::string failure = read.result == SourceRead::Result::TooLarge ? converterTexts().outOfMemory : std::string();
    return {pathToLocal(path.filename()), std::move(read.text), std::move(failure)};
}

}  // namespace

ImportJob::ImportJob(ImportSources sources, Handlers handlers, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), handlers_(std::move(handlers)) {}

// The worker never waits for this thread, so it may be joined here.
ImportJob::~ImportJob() { worker_.joinAll(); }

void ImportJob::start() {
    worker_.start([this](std::stop_token stop) { work(std::move(stop)); });
}

void ImportJob::stop() {
    // Set first, so that calls already waiting in the event queue do nothing when their turn
    // comes.
    stopped_ = true;
    worker_.stopAll();
}

void ImportJob::answer(bool import) {
    {
        // Storing under the lock keeps the worker from missing the answer between testing for it
        // and going to sleep.
        const std::lock_guard lock(mutex_);
        answer_ = import;
    }
    answered_.notify_all();
}

void ImportJob::post(std::function<void()> call) {
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            // Tested when the call runs, not when it is queued; that keeps stopped_ on the job's
            // thread, where it needs no lock.
            if (!stopped_) call();
        },
        Qt::QueuedConnection);
}

void ImportJob::work(std::stop_token stop) {
    const std::vector<fs::path> paths = listSources(sources_, stop);
    post([this, count = paths.size()] { handlers_.listed(*this, count); });
    {
        std::unique_lock lock(mutex_);
        // A stop ends the work without calling finished.
        if (!waitUnlessStopped(answered_, lock, stop, [&] { return answer_.has_value(); })) return;
        if (!*answer_) {
            lock.unlock();
            post([this] { handlers_.finished(*this); });
            return;
        }
    }

    using Clock = std::chrono::steady_clock;
    std::vector<ImportedFile> batch;
    std::size_t batchSize = 0;
    Clock::time_point lastHandOver = Clock::now();
    const auto handOver = [&] {
        // std::function needs a callable it can copy; sharing the batch keeps such a copy from
        // duplicating the file texts.
        auto files = std::make_shared<std::vector<ImportedFile>>(std::move(batch));
        batch = {};
        batchSize = 0;
        lastHandOver = Clock::now();
        post([this, files] { handlers_.filesRead(std::move(*files)); });
    };
    for (const fs::path& path : paths) {
        if (stop.stop_requested()) return;
        batch.push_back(importSourceFile(path));
        batchSize += batch.back().data.size();
        // Checked only after a whole file is read, so a batch can pass the byte limit: files of 3
        // MiB go out at the third, with 9 MiB, unless 20 ms pass sooner.
        if (batch.size() >= batchFiles || batchSize >= batchBytes ||
            Clock::now() - lastHandOver >= std::chrono::milliseconds(batchMilliseconds)) {
            handOver();
        }
    }
    // The remainder has to be posted before finished, which is the last call.
    if (!batch.empty()) handOver();
    post([this] { handlers_.finished(*this); });
}

}  // namespace goods::converter
