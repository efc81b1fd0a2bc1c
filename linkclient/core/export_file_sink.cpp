#include "linkclient/core/export_file_sink.h"

#include <system_error>

#include "common/file_system.h"

namespace goods::linkclient {
namespace {

class FolderFileSink final : public ExportFileSink {
public:
    bool writeFile(const std::filesystem::path& file, std::string_view bytes) override {
        return writeFileReplacing(file, bytes);
    }
    bool holdsFile(const std::filesystem::path& file) override {
        std::error_code error;
        return std::filesystem::is_regular_file(file, error);
    }
};

}  // namespace

ExportFileSink& folderFileSink() {
    // It keeps no state: one for every export, on any thread.
    static FolderFileSink sink;
    return sink;
}

}  // namespace goods::linkclient
