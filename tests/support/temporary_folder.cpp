#include "tests/support/temporary_folder.h"

#include "common/file_system.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace goods::test {
namespace {

namespace fs = std::filesystem;

// Gives the owner full access to the folder and every folder below it: a test may take the
// permissions away to make writing fail, and then nothing below could be removed.
void allowOwnerEverywhere(const fs::path& folder) {
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    fs::directory_iterator entry(folder, error);
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        std::error_code typeError;
        if (entry->symlink_status(typeError).type() == fs::file_type::directory) allowOwnerEverywhere(entry->path());
    }
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    // create_directory reports a name that is already taken, so two tests (or two test programs
    // running in parallel) never share a folder.
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("goods-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("no free name for a temporary folder in " + base.string());
}

TemporaryFolder::~TemporaryFolder() {
    allowOwnerEverywhere(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TemporaryFolder::localPath() const { return pathToLocal(path_); }

}  // namespace goods::test
