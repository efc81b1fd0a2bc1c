/*
 * Draws batch numbers and checks their shape, that all letters and digits occur, that none
 * repeats, and that a seeded generator determines them.
 */
#include "linkclient/core/batch_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"

namespace goods::linkclient {
namespace {

TEST(BatchNumber, ThreeLettersThenTenDigits) {
    std::string letters;
    std::string digits;
    std::vector<std::string> numbers;
    // 2000 numbers give 6000 letters and 20000 digits, enough that one missing by chance is
    // practically impossible.
    for (int i = 0; i < 2000; ++i) {
        const std::string number = makeBatchNumber();
        ASSERT_EQ(number.size(), 13u) << number;
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(number[k] >= 'A' && number[k] <= 'Z') << number;
        for (int k = 3; k < 13; ++k) ASSERT_TRUE(number[k] >= '0' && number[k] <= '9') << number;
        letters += number.substr(0, 3);
        digits += number.substr(3);
        numbers.push_back(number);
    }
    // Every letter and digit is drawn, both ends of the ranges included.
    for (char c = 'A'; c <= 'Z'; ++c) EXPECT_NE(letters.find(c), std::string::npos) << c;
    for (char c = '0'; c <= '9'; ++c) EXPECT_NE(digits.find(c), std::string::npos) << c;
    // std::unique compares only neighbours, so equal numbers must be brought together first.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

TEST(BatchNumber, EachCharacterIsTheNextDrawOfTheThreadsGenerator) {
    constexpr std::uint32_t seed = 20240506;
    seedRandom(seed);
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += static_cast<char>(randomInt('A', 'Z'));
    for (int i = 0; i < 10; ++i) expected += static_cast<char>('0' + randomInt(0, 9));
    // Seeding again rewinds the generator. The numbers match only if makeBatchNumber draws three
    // letters, then ten digits, and nothing in between.
    seedRandom(seed);
    EXPECT_EQ(makeBatchNumber(), expected);
    EXPECT_NE(makeBatchNumber(), expected) << "the next number takes the next draws";
}

}  // namespace
}  // namespace goods::linkclient
