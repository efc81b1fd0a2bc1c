// libFuzzer target: the export reply from its bytes to the files. With the first byte odd, the
// rest is the reply body as it comes from the service (gzip or a plain refusal); even, the rest is
// the decoded reply text. The items are written into a temporary folder, within a small budget:
// the files together never pass it, each lands inside the folder, and the folder holds exactly the
// files the export says it wrote. The rest's lines also go through the file namer alone, so that
// many colliding names are tried without writing a file for each.

#include "common/compression.h"
#include "common/file_system.h"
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
#include <random>
#include <system_error>

namespace {

// Small enough that a gzip bomb of a few kilobytes passes it.
constexpr std::size_t kBudgetBytes = std::size_t{256} << 10;

void check(bool property) {
    if (!property) std::abort();
}

// The folder the items go to: made once per process, emptied before each input, removed at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        // A fresh name per process, taken only when this process created it.
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("export_reply_fuzz." + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
        }
        if (path_.empty()) std::abort();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& emptied() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
        return path_;
    }

private:
    std::filesystem::path path_;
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

    // The rest's lines as the ids of one export, an empty line standing for an item without an
    // id: an id keeps its name, every other id and every item without one gets a name of its own,
    // each the plain name or that numbered.
    goods::linkclient::ExportFileNamer namer;
    std::map<std::string, std::string> nameOfId;
    std::set<std::string> names;
    for (std::size_t start = 0; start <= rest.size();) {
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

    static const ScratchFolder scratch;
    const std::filesystem::path& folder = scratch.emptied();
    FolderView view(folder);
    goods::linkclient::ExportSettings settings;
    settings.pauseBetweenFiles = std::chrono::milliseconds(0);
    settings.budgetBytes = kBudgetBytes;
    const goods::linkclient::ExportOutcome outcome = goods::linkclient::writeExportReply(std::move(replyText), view, settings);

    check(outcome.result != goods::linkclient::ExportOutcome::Result::Stopped &&
          outcome.result != goods::linkclient::ExportOutcome::Result::NoFolder);
    check(view.notices() == 1);
    check(outcome.filesWritten <= outcome.itemCount && outcome.writtenFiles.size() <= outcome.filesWritten);
    check(outcome.damagedItems <= outcome.itemCount);
    const std::set<std::filesystem::path> written(outcome.writtenFiles.begin(), outcome.writtenFiles.end());
    check(written.size() == outcome.writtenFiles.size());
    std::set<std::filesystem::path> found;
    std::uintmax_t bytesWritten = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        check(entry.is_regular_file());
        found.insert(entry.path());
        bytesWritten += entry.file_size();
    }
    check(found == written);
    check(bytesWritten <= kBudgetBytes);
    return 0;
}
