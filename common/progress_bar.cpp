/*
 * Draws a progress line over itself on the caller's stream and remembers whether one is showing,
 * so clearing, also done on destruction, writes only when there is something to erase.
 */
#include "common/progress_bar.h"

#include <cstdio>
#include <ostream>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace goods {

bool standardErrorIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

bool standardOutputIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdout)) != 0;
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

ProgressBar::ProgressBar(std::ostream& out, bool enabled, std::string label)
    : out_(out), enabled_(enabled), label_(std::move(label)) {}

// May still write to out_, so the stream must outlive the bar.
ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::show(std::size_t done, std::size_t total) {
    if (!enabled_) return;
    // The division rounds down: 10 of 40 gives 300 / 40 = 7 marks and 23 dots.
    constexpr std::size_t width = 30;
    // A count past the total (a list that grew meanwhile) shows a full bar.
    const std::size_t filled = total == 0 || done >= total ? width : done * width / total;
    out_ << "\r" << label_ << " " << done << "/" << total << " [" << std::string(filled, '#')
         << std::string(width - filled, '.') << "]" << std::flush;
    drawn_ = true;
}

void ProgressBar::clear() {
    if (!enabled_ || !drawn_) return;
    // The escape erases from the cursor rightwards, so the carriage return must come first.
    out_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

}  // namespace goods
