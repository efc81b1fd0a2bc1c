/*
 * Tallies finished rows by their status text: a saved status raises converted, any other text gets
 * its own counter in failures, which failed() adds up.
 */
#include "converter/core/conversion_summary.h"

#include "converter/core/converter_texts.h"

#include <algorithm>

namespace goods::converter {

int ConversionSummary::failed() const {
    int total = 0;
    for (const auto& failure : failures) total += failure.second;
    return total;
}

void countOutcome(ConversionSummary& summary, const std::string& status) {
    if (isSavedStatus(status)) {
        ++summary.converted;
        return;
    }
    // The whole text is the key, so two statuses that differ in one character are counted apart.
    const auto known = std::find_if(summary.failures.begin(), summary.failures.end(),
                                    [&](const auto& failure) { return failure.first == status; });
    if (known != summary.failures.end()) {
        ++known->second;
    } else {
        summary.failures.emplace_back(status, 1);
    }
}

}  // namespace goods::converter
