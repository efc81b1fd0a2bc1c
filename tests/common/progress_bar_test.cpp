/*
 * Checks the exact characters a ProgressBar writes to a string stream: one frame per show() when
 * enabled, an erase sequence when the object is destroyed, and nothing at all when disabled.
 */
#include "common/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace goods {
namespace {

TEST(ProgressBar, DrawsTheShareDoneAndTakesItselfOff) {
    const struct {
        std::size_t done;
        std::size_t total;
        std::string bar;
    } cases[] = {
        {0, 10, "[..............................]"},
        {5, 10, "[###############...............]"},
        {10, 10, "[##############################]"},
        {0, 0, "[##############################]"},
        {12, 10, "[##############################]"},  // more done than the total: full, no wrap
    };
    // The bar is 30 cells wide, so 5 of 10 fills 15; a total of zero counts as complete.
    for (const auto& c : cases) {
        std::ostringstream out;
        {
            ProgressBar bar(out, true, "convert");
            bar.show(c.done, c.total);
            EXPECT_EQ(out.str(), "\rconvert " + std::to_string(c.done) + "/" + std::to_string(c.total) + " " + c.bar);
        }
        // Checked outside the inner block because the destructor writes the carriage return and
        // the erase-to-end-of-line sequence.
        EXPECT_TRUE(out.str().ends_with("\r\033[K")) << "taken off when it goes";
    }
}

TEST(ProgressBar, DisabledDrawsNothing) {
    std::ostringstream out;
    {
        ProgressBar bar(out, false, "export");
        bar.show(3, 4);
        bar.clear();
    }
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace goods
