#pragma once
// One import into the file list, done on a worker thread so that the window stays responsive: the
// worker lists the "*.txt*" files of the sources, waits for the answer to the count question,
// then reads and decodes the files and hands them to the window thread in batches. The worker
// never waits for the window thread, so the window can end a job at any moment by destroying it.

#include "common/worker_set.h"
#include "converter/ui/file_list_model.h"

#include <QObject>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace goods::converter {

struct ImportSources {
    std::vector<std::filesystem::path> folders;  // their "*.txt*" files, in name order
    // Dropped onto the list: folders as above, files when they match "*.txt*". Told apart on the
    // worker, since asking the file system may take a while.
    std::vector<std::filesystem::path> dropped;
};

class ImportJob final : public QObject {
public:
    struct Handlers {
        // The files have been listed; the window asks its question and calls answer().
        std::function<void(ImportJob& job, std::size_t count)> listed;
        std::function<void(std::vector<ImportedFile>&& files)> filesRead;
        // Every file has been handed over, or the user declined.
        std::function<void(ImportJob& job)> finished;
    };

    // A batch is handed over once it holds this many files or bytes, or this long after the
    // previous one, so the window thread appends in small steps and rows show early.
    static constexpr std::size_t batchFiles = 500;
    static constexpr std::size_t batchBytes = 8u << 20;
    static constexpr int batchMilliseconds = 20;

    // The handlers run on the thread that makes the job, from its event loop.
    ImportJob(ImportSources sources, Handlers handlers, QObject* parent = nullptr);
    // Stops the worker where it is and waits for it; nothing more is handed over.
    ~ImportJob() override;

    void start();
    void answer(bool import);
    // Asks the worker to stop where it is; nothing more is handed over after this.
    void stop();

private:
    void work(std::stop_token stop);
    // Queues a call of the job on its own thread; dropped if the job is gone by then.
    void post(std::function<void()> call);

    ImportSources sources_;
    Handlers handlers_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<bool> answer_;
    bool stopped_ = false;  // on the job's own thread, where the handed-over calls run
    WorkerSet worker_;
};

}  // namespace goods::converter
