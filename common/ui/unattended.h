#pragma once
// For programs that drive a window without a user (the screenshot tools and the window
// benchmarks): a desktop that answers every question at once, and a wait for one signal.

#include "common/ui/desktop.h"
#include "common/ui/qt_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace goods::ui {

// Says yes to every question, shows nothing, opens nothing, keeps the clipboard in memory, and
// names the folder it was given (none: the browser is cancelled).
class AnsweringDesktop final : public Desktop {
public:
    explicit AnsweringDesktop(std::optional<std::filesystem::path> folder = std::nullopt)
        : folder_(std::move(folder)) {}

    int notice(const std::string&) override { return 0; }
    bool confirm(QWidget*, const std::string&, const std::string&) override { return true; }
    std::optional<std::filesystem::path> chooseFolder(QWidget*, const std::string&) override { return folder_; }
    bool openPath(const std::filesystem::path&) override { return true; }
    void message(QWidget*, const std::string&, const std::string&) override {}
    // The text is shared, never copied, with the thread that reads it: like a real clipboard's, a
    // large one costs the window nothing to hand over.
    ClipboardReading readClipboard() override {
        return [text = clipboard_] { return *text; };
    }
    void setClipboardText(const std::string& text) override { setClipboard(text); }

    const std::string& clipboard() const { return *clipboard_; }
    void setClipboard(std::string text) { clipboard_ = std::make_shared<const std::string>(std::move(text)); }

private:
    std::optional<std::filesystem::path> folder_;
    std::shared_ptr<const std::string> clipboard_ = std::make_shared<const std::string>();
};

// Runs the event loop until sender emits signal once, at most timeoutMs; whether it came.
template <class Sender, class Signal>
bool waitForSignal(Sender* sender, Signal signal, int timeoutMs = 60000) {
    QEventLoop loop;
    bool emitted = false;
    QObject::connect(sender, signal, &loop, [&] {
        emitted = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return emitted;
}

// Saves the window as a PNG picture and prints its path; false (said on stderr) when it cannot.
inline bool saveWindowPicture(QWidget& window, const std::filesystem::path& file) {
    QCoreApplication::processEvents();
    if (!window.grab().save(pathToQString(file), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s\n", file.string().c_str());
    return true;
}

}  // namespace goods::ui
