#pragma once
// What the export benchmarks share: a forked child that talks with its parent over two pipes (the
// server, and where it matters the export itself, runs in a process of its own, so that the peak
// memory read from /proc is the measured side's alone), that memory, and an export window without
// a window. Linux only.

#include "linkclient/core/export_writer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace goods::bench {

// A value of /proc/self/status in kB, such as VmHWM (peak resident memory) or VmRSS; -1 without it.
inline long statusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":")) return std::atol(line.c_str() + key.size() + 1);
    }
    return -1;
}

// The export window without a window: the folder is fixed, the last notice kept.
class QuietExportView : public linkclient::ExportView {
public:
    explicit QuietExportView(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> chooseFolder(std::string_view) override { return folder_; }
    void setProgressMaximum(std::size_t) override {}
    void setProgressPosition(std::size_t) override {}
    void showNotice(std::string_view text) override { notice = std::string(text); }
    void enableExport(bool) override {}
    std::string notice;

private:
    std::filesystem::path folder_;
};

struct ChildProcess {
    pid_t pid = -1;
    int fromChild = -1;  // what the child writes to its parent
    int toChild = -1;    // closed to tell the child to end
};

// Runs body(toParent, fromParent) in a forked child, which ends the child itself (std::_Exit);
// the parent gets the child and its own ends of the pipes, or a pid of -1 when it failed.
template <class Body>
ChildProcess startChild(Body body) {
    int toParent[2];
    int toChild[2];
    if (pipe(toParent) != 0) return {};
    if (pipe(toChild) != 0) {
        close(toParent[0]);
        close(toParent[1]);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(toParent[0]);
        close(toChild[1]);
        body(toParent[1], toChild[0]);
    }
    close(toParent[1]);
    close(toChild[0]);
    if (pid < 0) {
        close(toParent[0]);
        close(toChild[1]);
        return {};
    }
    return {pid, toParent[0], toChild[1]};
}

// One line the child wrote, without its line feed.
inline std::string readLine(int from) {
    std::string line;
    char c = 0;
    while (read(from, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// Tells the child to end (its input closes) and waits for it.
inline void endChild(ChildProcess& child) {
    if (child.pid < 0) return;
    close(child.fromChild);
    close(child.toChild);
    waitpid(child.pid, nullptr, 0);
    child = {};
}

}  // namespace goods::bench
