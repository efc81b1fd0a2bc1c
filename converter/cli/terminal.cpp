/*
 * Draws a progress line that overwrites itself with carriage returns. The constructor decides
 * through isTerminal whether to draw at all, and clear wipes the line if show has drawn one.
 */
#include "converter/cli/terminal.h"

#include <iostream>
#include <string>

#if defined(_WIN32)
#include <io.h>
#define GOODS_ISATTY _isatty
#define GOODS_FILENO _fileno
#else
#include <unistd.h>
#define GOODS_ISATTY isatty
#define GOODS_FILENO fileno
#endif

namespace goods::converter {

bool isTerminal(std::ostream& stream) {
    // Streams are told apart by address, so a string or file stream counts as no terminal.
    if (&stream == &std::cerr || &stream == &std::clog) return GOODS_ISATTY(GOODS_FILENO(stderr)) != 0;
    if (&stream == &std::cout) return GOODS_ISATTY(GOODS_FILENO(stdout)) != 0;
    return false;
}

ProgressBar::ProgressBar(std::ostream& stream, std::size_t total)
    : stream_(stream), total_(total), enabled_(isTerminal(stream) && total > 1) {}

void ProgressBar::show(std::size_t done) {
    if (!enabled_) return;
    constexpr std::size_t width = 30;
    // With total 4 and done 1 this gives 1 * 30 / 4 = 7 marks. done must not exceed total, or
    // width - filled below wraps round.
    const std::size_t filled = total_ == 0 ? width : done * width / total_;
    stream_ << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << done << "/" << total_
            << std::flush;
    shown_ = true;
}

void ProgressBar::clear() {
    if (!shown_) return;
    // The bar takes 33 columns before the counts, so 50 blanks cover counts of up to 17
    // characters.
    stream_ << "\r" << std::string(50, ' ') << "\r" << std::flush;
    shown_ = false;
}

}  // namespace goods::converter
