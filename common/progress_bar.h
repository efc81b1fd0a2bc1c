#pragma once
// A progress bar the headless commands draw on a terminal: "label done/total [####......]" on one
// line, redrawn in place and taken off before other output.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace goods {

// Whether standard error goes to a terminal (then a progress bar is drawn there).
bool standardErrorIsTerminal();
// Whether standard output goes to a terminal (then each result line is shown as it comes).
bool standardOutputIsTerminal();

class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool enabled, std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(std::size_t done, std::size_t total);
    // Takes the bar off the line, so other output starts on a clean one.
    void clear();

private:
    std::ostream& out_;
    bool enabled_;
    std::string label_;
    bool drawn_ = false;
};

}  // namespace goods
