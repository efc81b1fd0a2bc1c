#pragma once
// What a conversion came to, counted the same way by the window's run, the headless command and
// the link client's export conversion.

#include <string>
#include <utility>
#include <vector>

namespace goods::converter {

struct ConversionSummary {
    bool folderCreated = false;
    bool stopped = false;
    std::string outputFolder{};  // GBK
    int rows = 0;
    int converted = 0;
    std::vector<std::pair<std::string, int>> failures{};  // status and count, in order of first appearance

    int failed() const;
};

// Counts one row that ended with this status: a saved record is converted, anything else a failure.
void countOutcome(ConversionSummary& summary, const std::string& status);

}  // namespace goods::converter
