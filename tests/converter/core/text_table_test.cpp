#include "converter/core/text_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace goods::converter {
namespace {

// Texts of every length the hash reads differently (none, under 4, under 8, whole words and a
// part), texts that differ only in one byte at either end, and enough of them that the table
// grows several times while earlier values must stay where they were.
std::vector<std::string> sampleTexts() {
    std::vector<std::string> texts = {"",
                                      "1",
                                      "12",
                                      "123",
                                      "1234",
                                      "12345",
                                      "1234567",
                                      "12345678",
                                      "123456789",
                                      std::string("a\0b", 3),
                                      std::string(40, 'x'),
                                      "中文"};
    for (int i = 0; i < 300; ++i) {
        texts.push_back("500000000-" + std::to_string(i));
        texts.push_back(std::to_string(i) + "-00000000");
    }
    return texts;
}

TEST(TextTable, FindsWhatWasKeptUnderEveryTextAndNothingElse) {
    TextTable<int> table;
    const std::vector<std::string> texts = sampleTexts();
    std::vector<int*> kept;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto [value, added] = table.emplace(texts[i], static_cast<int>(i));
        ASSERT_TRUE(added) << texts[i];
        kept.push_back(value);
    }
    ASSERT_EQ(table.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        int* found = table.find(texts[i]);
        ASSERT_EQ(found, kept[i]) << "values never move as the table grows: " << texts[i];
        EXPECT_EQ(*found, static_cast<int>(i));
    }
    for (const char* absent : {"0", "123456780", "500000000-300", "x", "12345678 "}) {
        EXPECT_EQ(table.find(absent), nullptr) << absent;
    }
    // A text kept again keeps its first value.
    const auto [again, added] = table.emplace("12345", -1);
    EXPECT_FALSE(added);
    EXPECT_EQ(*again, 5);

    std::map<std::string, int> visited;
    table.forEach([&](std::string_view text, int value) { visited[std::string(text)] += value + 1; });
    ASSERT_EQ(visited.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(visited[texts[i]], static_cast<int>(i) + 1);
}

TEST(TextTable, AnEmptyTableFindsNothing) {
    const TextTable<std::string> table;
    EXPECT_EQ(table.find(""), nullptr);
    EXPECT_EQ(table.find("a"), nullptr);
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace goods::converter
