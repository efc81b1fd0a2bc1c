#pragma once
// A desktop that answers in memory, for the window tests: it records notices, messages, questions,
// folder browsers and opened paths, keeps the clipboard, and answers as the test sets it. Window
// thread only, like the windows' calls of it. Qt Widgets (header only; the window tests link Qt).

#include "common/ui/desktop.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace goods::test {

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
    std::vector<std::filesystem::path> opened;
    std::string clipboard;
    bool clipboardWritten = false;

    bool answer = true;                                // OK to every question
    bool opens = true;                                 // what openPath answers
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
    bool openPath(const std::filesystem::path& path) override {
        opened.push_back(path);
        return opens;
    }
    void message(QWidget*, const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption});
    }
    ClipboardReading readClipboard() override {
        return [text = clipboard] { return text; };
    }
    void setClipboardText(const std::string& text) override {
        clipboard = text;
        clipboardWritten = true;
    }
};

}  // namespace goods::test
