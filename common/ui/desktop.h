// What a window asks of the user and of the desktop beyond its own controls: notices, questions,
// the folder browser, opening files and folders with the desktop's programs. Windows take it as a
// parameter, so tests answer in memory and nothing real opens.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace goods::ui {

class Desktop {
public:
    virtual ~Desktop() = default;
    // NoticeBox with its defaults; its result.
    virtual int notice(const std::string& text) = 0;
    // An OK/Cancel question without time-out; true for OK.
    virtual bool confirm(QWidget* owner, const std::string& text, const std::string& caption) = 0;
    // The folder browser titled title; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseFolder(QWidget* owner, const std::string& title) = 0;
    // Opens a file with the program the desktop associates with it, or a folder in the file
    // browser. No shell and no command line are involved. False when the desktop refused.
    virtual bool openPath(const std::filesystem::path& path) = 0;
    // A message box with an OK button and no time-out; returns once the user has closed it.
    virtual void message(QWidget* owner, const std::string& text, const std::string& caption);
    // What the clipboard holds, taken on the window thread, and a function that returns it as text
    // on any thread (GBK; characters GBK lacks become "?"): the conversion of a large clipboard is
    // left to whichever thread needs the text, so a window need not do it.
    using ClipboardReading = std::function<std::string()>;
    virtual ClipboardReading readClipboard();
    // Both steps at once.
    std::string clipboardText() { return readClipboard()(); }
    virtual void setClipboardText(const std::string& text);
};

// The real desktop (Qt's message boxes, folder dialog and desktop services).
Desktop& systemDesktop();

}  // namespace goods::ui
