#pragma once
// A progress bar on stderr, shown only when stderr is a terminal.

#include <cstddef>
#include <iosfwd>

namespace goods::converter {

bool isTerminal(std::ostream& stream);

class ProgressBar {
public:
    ProgressBar(std::ostream& stream, std::size_t total);
    void show(std::size_t done);
    void clear();

private:
    std::ostream& stream_;
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
};

}  // namespace goods::converter
