#pragma once
// A desktop that answers in memory: it records notices, messages, questions and folder browsers,
// keeps the clipboard, and answers as the test sets it. Window thread only, like the window's
// calls of it.

#include "common/ui/desktop.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace goods::linkclient::test {

class FakeDesktop final : public ui::Desktop {
public:
    struct Message {
        std::string text;
        std::string caption;
    };

    std::vector<std::string> notices;
    std::vector<Message> messages;
    std::vector<Message> questions;
    std::vector<std::string> browseTitles;
    std::string clipboard;
    bool clipboardWritten = false;

    bool answer = true;                                // OK to every question
    std::optional<std::filesystem::path> folder;       // what the folder browser returns
    std::function<void(const std::string&)> onNotice;  // runs while a notice "shows"

    int notice(const std::string& text) override {
        notices.push_back(text);
        if (onNotice) onNotice(text);
        return 0;
    }
    bool confirm(QWidget*, const std::string& text, const std::string& caption) override {
        questions.push_back({text, caption});
        return answer;
    }
    std::optional<std::filesystem::path> chooseFolder(QWidget*, const std::string& title) override {
        browseTitles.push_back(title);
        return folder;
    }
    bool openPath(const std::filesystem::path&) override { return true; }
    void message(QWidget*, const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption});
    }
    std::string clipboardText() override { return clipboard; }
    void setClipboardText(const std::string& text) override {
        clipboard = text;
        clipboardWritten = true;
    }
};

}  // namespace goods::linkclient::test
