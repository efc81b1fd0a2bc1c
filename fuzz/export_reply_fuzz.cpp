// libFuzzer target: the export reply from its bytes to the files. With the first byte odd, the
// rest is the reply body as it comes from the service (gzip or a plain refusal); even, the rest is
// the decoded reply text. The items are written through a file sink that keeps them in memory (the
// disk would take nearly all the time of a run), within a small budget: the files together never
// pass it, each lands directly inside the chosen folder, and the sink holds exactly the files the
// export says it wrote. The rest's first lines also go through the file namer alone, so that many
// colliding names are tried without writing a file for each.

#include "common/compression.h"
#include "common/file_system.h"
#include "linkclient/core/export_file_sink.h"
#include "linkclient/core/export_writer.h"
#include "linkclient/service/service_replies.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

// Small enough that a gzip bomb of a few kilobytes passes it.
constexpr std::size_t kBudgetBytes = std::size_t{256} << 10;

void check(bool property) {
    if (!property) std::abort();
}

// The files of one export, by path; what a folder on disk would hold afterwards.
class MemoryFileSink final : public goods::linkclient::ExportFileSink {
public:
    bool writeFile(const std::filesystem::path& file, std::string_view bytes) override {
        files[file] = std::string(bytes);
        return true;
    }
    bool holdsFile(const std::filesystem::path& file) override { return files.count(file) != 0; }

    std::map<std::filesystem::path, std::string> files;
};

class FolderView final : public goods::linkclient::ExportView {
public:
    explicit FolderView(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> chooseFolder(std::string_view) override { return folder_; }
    void setProgressMaximum(std::size_t maximum) override { maximum_ = maximum; }
    void setProgressPosition(std::size_t position) override { check(position <= maximum_); }
    void showNotice(std::string_view) override { ++notices_; }
    void enableExport(bool) override {}
    int notices() const { return notices_; }

private:
    std::filesystem::path folder_;
    std::size_t maximum_ = 0;
    int notices_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The rest as one item's "data" text: decoded within the budget, or refused.
    const goods::GzipOutcome item = goods::linkclient::exportItemContent(rest, kBudgetBytes);
    check(item.bytes.size() <= kBudgetBytes);
    check(item.result == goods::GzipOutcome::Result::Decompressed || item.bytes.empty());

    // The rest as an item id: its file name stays inside the folder.
    const std::string name = goods::linkclient::exportFileName(rest);
    check(name.ends_with(".txt"));
    const std::filesystem::path namePath = goods::pathFromLocal(name);
    check(namePath.has_filename() && namePath.filename() == namePath);
    check(namePath != "." && namePath != "..");

    // The rest's first lines as the ids of one export, an empty line standing for an item without
    // an id: an id keeps its name, every other id and every item without one gets a name of its
    // own, each the plain name or that numbered. A few hundred lines make every kind of collision;
    // thousands (an input of short lines) cost the namer's lookups, whose every comparison
    // libFuzzer traces, fifty times the rest of the input's work.
    constexpr std::size_t kNamedLines = 256;
    goods::linkclient::ExportFileNamer namer;
    std::map<std::string, std::string> nameOfId;
    std::set<std::string> names;
    std::size_t lines = 0;
    for (std::size_t start = 0; start <= rest.size() && lines++ < kNamedLines;) {
        const std::size_t end = std::min(rest.find('\n', start), rest.size());
        const std::string id(rest.substr(start, end - start));
        start = end + 1;
        if (id.empty()) {
            check(names.insert(namer.nameFor(std::nullopt)).second);
            continue;
        }
        const std::string given = namer.nameFor(id);
        const auto [known, isNew] = nameOfId.emplace(id, given);
        if (!isNew) {
            check(known->second == given);
            continue;
        }
        check(names.insert(given).second);
        const std::string plain = goods::linkclient::exportFileName(id);
        const std::string stem = plain.substr(0, plain.size() - 4);
        check(given == plain || (given.starts_with(stem + " (") && given.ends_with(").txt")));
    }

    std::string replyText;
    if ((data[0] & 1u) != 0) {
        goods::linkclient::DecodedExportReply decoded = goods::linkclient::decodeExportReplyWithin(rest, kBudgetBytes);
        check(decoded.text.size() <= std::max(kBudgetBytes, rest.size()));
        check(!decoded.tooLarge || decoded.text.empty());
        replyText = std::move(decoded.text);
    } else {
        replyText.assign(rest);
    }

    const std::filesystem::path folder = "chosen folder";
    FolderView view(folder);
    MemoryFileSink sink;
    goods::linkclient::ExportSettings settings;
    settings.pauseBetweenFiles = std::chrono::milliseconds(0);
    settings.budgetBytes = kBudgetBytes;
    settings.fileSink = &sink;
    const goods::linkclient::ExportOutcome outcome = goods::linkclient::writeExportReply(std::move(replyText), view, settings);

    check(outcome.result != goods::linkclient::ExportOutcome::Result::Stopped &&
          outcome.result != goods::linkclient::ExportOutcome::Result::NoFolder);
    check(view.notices() == 1);
    check(outcome.filesWritten + outcome.keptFiles <= outcome.itemCount &&
          outcome.writtenFiles.size() <= outcome.filesWritten);
    check(outcome.keptFiles <= outcome.damagedItems && outcome.damagedItems <= outcome.itemCount);
    const std::set<std::filesystem::path> written(outcome.writtenFiles.begin(), outcome.writtenFiles.end());
    check(written.size() == outcome.writtenFiles.size());
    std::set<std::filesystem::path> found;
    std::size_t bytesWritten = 0;
    for (const auto& [file, bytes] : sink.files) {
        // One name directly inside the folder: no separator, no "." or "..", nothing above it.
        check(file.parent_path() == folder);
        const std::filesystem::path fileName = file.filename();
        check(!fileName.empty() && fileName != "." && fileName != ".." && file.lexically_relative(folder) == fileName);
        found.insert(file);
        bytesWritten += bytes.size();
    }
    check(found == written);
    check(bytesWritten <= kBudgetBytes);
    return 0;
}
