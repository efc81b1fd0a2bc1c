#pragma once
// A desktop that answers in memory: it records notices, questions, folder browsers and opened
// paths, and answers as the test sets it. Window thread only, like the window's calls of it.

#include "common/ui/desktop.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace goods::test {

class FakeDesktop final : public ui::Desktop {
public:
    struct Question {
        std::string text;
        std::string caption;
    };

    std::vector<std::string> notices;
    std::vector<Question> questions;
    std::vector<std::string> browseTitles;
    std::vector<std::filesystem::path> opened;

    bool answer = true;                                // OK to the count question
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
        return true;
    }
};

}  // namespace goods::test
