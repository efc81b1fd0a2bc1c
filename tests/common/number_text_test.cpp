/*
 * Compares formatHundredths with formatReal13 of the same count divided by 100.0, over chosen
 * edges and a random sweep, then pins two results as literals that do not depend on formatReal13.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace goods {
namespace {

// Written from the digits, a count of hundredths reads as "%.13g" of the quotient does.
TEST(FormatHundredths, IsFormatReal13OfTheQuotient) {
    const std::int32_t edges[] = {0, 1, -1, 5, -5, 10, 99, -99, 100, -100, 101, 110, 3990, -250, 123456789,
                                  std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    for (const std::int32_t hundredths : edges) {
        EXPECT_EQ(formatHundredths(hundredths), formatReal13(static_cast<double>(hundredths) / 100.0)) << hundredths;
    }
    // The fixed seed repeats the same values on every run.
    std::mt19937 generator(14);
    for (int round = 0; round < 200000; ++round) {
        const auto hundredths = static_cast<std::int32_t>(generator());
        ASSERT_EQ(formatHundredths(hundredths), formatReal13(static_cast<double>(hundredths) / 100.0)) << hundredths;
        // Full-range draws seldom land near zero, so this one covers -100000 to 100000. The cast
        // comes before the subtraction to keep the arithmetic signed.
        const auto small = static_cast<std::int32_t>(generator() % 200001) - 100000;
        ASSERT_EQ(formatHundredths(small), formatReal13(static_cast<double>(small) / 100.0)) << small;
    }
    EXPECT_EQ(formatHundredths(3990), "39.9");
    EXPECT_EQ(formatHundredths(-5), "-0.05");
}

}  // namespace
}  // namespace goods
