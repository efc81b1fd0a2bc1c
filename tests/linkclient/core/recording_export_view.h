// The export window in memory: it answers the folder browser and records what it was told.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linkclient/core/export_writer.h"

namespace goods::test {

class RecordingExportView : public linkclient::ExportView {
public:
    explicit RecordingExportView(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

    std::optional<std::filesystem::path> chooseFolder(std::string_view prompt) override {
        prompts.emplace_back(prompt);
        return folder_;
    }
    void setProgressMaximum(std::size_t maximum) override {
        progressMaximum = maximum;
        maximums.push_back(maximum);
    }
    void setProgressPosition(std::size_t position) override { positions.push_back(position); }
    void showNotice(std::string_view text) override { notices.emplace_back(text); }
    void enableExport(bool enabled) override { exportEnabled.push_back(enabled); }
    void showResult(std::string_view line) override { results.emplace_back(line); }

    std::vector<std::string> prompts;
    std::optional<std::size_t> progressMaximum;  // the latest
    std::vector<std::size_t> maximums;           // every maximum set, in order
    std::vector<std::size_t> positions;
    std::vector<std::string> notices;
    std::vector<bool> exportEnabled;
    std::vector<std::string> results;  // every result line shown, in order

private:
    std::optional<std::filesystem::path> folder_;
};

}  // namespace goods::test
