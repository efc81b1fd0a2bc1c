// The main window in memory: it records what the paste and the run ask of it. Safe to call from
// worker threads.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linkclient/core/client_window_view.h"

namespace goods::test {

class RecordingWindow : public linkclient::ClientWindowView {
public:
    std::string clipboardText() override {
        std::lock_guard lock(mutex_);
        return clipboard_.value_or("");
    }
    void setClipboardText(std::string_view text) override {
        std::lock_guard lock(mutex_);
        clipboard_ = std::string(text);
    }
    void showMessage(std::string_view caption, std::string_view text) override {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(caption, text);
    }
    void showNotice(std::string_view text) override {
        std::lock_guard lock(mutex_);
        notices_.emplace_back(text);
    }
    void enableStart(bool enabled) override {
        std::lock_guard lock(mutex_);
        startEnabled_.push_back(enabled);
    }
    void enableStop(bool enabled) override {
        std::lock_guard lock(mutex_);
        stopEnabled_.push_back(enabled);
    }

    void showStatus(std::string_view text) override {
        std::lock_guard lock(mutex_);
        statuses_.emplace_back(text);
    }

    std::optional<std::string> clipboard() const {
        std::lock_guard lock(mutex_);
        return clipboard_;
    }
    std::vector<std::pair<std::string, std::string>> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<std::string> notices() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }
    // Every enable (true) and disable (false), in order.
    std::vector<bool> startEnabled() const {
        std::lock_guard lock(mutex_);
        return startEnabled_;
    }
    // Every status line text, in order.
    std::vector<std::string> statuses() const {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    std::vector<bool> stopEnabled() const {
        std::lock_guard lock(mutex_);
        return stopEnabled_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> clipboard_;
    std::vector<std::pair<std::string, std::string>> messages_;
    std::vector<std::string> notices_;
    std::vector<bool> startEnabled_;
    std::vector<bool> stopEnabled_;
    std::vector<std::string> statuses_;
};

}  // namespace goods::test
