// The documents' bump allocator: blocks keep their bytes as they grow, a growing stack does not
// keep every size it had, and large chunks (mapped on their own) work like small ones.

#include "json/detail/arena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace goods::detail {
namespace {

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 4099);
    return bytes;
}

// Grows one block the way a stack does (by half again) up to past 12 MiB, checking its bytes at
// each step; returns the arena's capacity at the end.
std::size_t growLikeAStack(Arena& arena) {
    std::size_t size = 256;
    void* block = arena.Malloc(size);
    std::memcpy(block, pattern(size).data(), size);
    while (size < (std::size_t{12} << 20)) {
        const std::size_t grown = size + size / 2;
        block = arena.Realloc(block, size, grown);
        EXPECT_EQ(std::memcmp(block, pattern(size).data(), size), 0) << "lost bytes growing " << size;
        std::memcpy(block, pattern(grown).data(), grown);
        size = grown;
    }
    return arena.capacity();
}

TEST(Arena, AGrowingStackKeepsItsBytesButNotItsOldSizes) {
    Arena arena;
    const std::size_t capacity = growLikeAStack(arena);
    EXPECT_LT(capacity, std::size_t{20} << 20) << "every earlier size of the block is still held";

    arena.reset();
    EXPECT_LT(growLikeAStack(arena), std::size_t{20} << 20) << "again after a reset";
    arena.release();
    EXPECT_EQ(arena.capacity(), 0u);
    EXPECT_GT(growLikeAStack(arena), 0u) << "usable again after release";
}

TEST(Arena, BlocksOfLargeAndSmallChunksStayApart) {
    Arena arena;
    // A small block, a block that needs a large chunk of its own, then small ones after it.
    const std::size_t sizes[] = {100, std::size_t{5} << 20, 24, 7, std::size_t{9} << 20, 3};
    std::vector<std::pair<char*, std::size_t>> blocks;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        char* block = static_cast<char*>(arena.Malloc(sizes[i]));
        ASSERT_NE(block, nullptr);
        std::memset(block, static_cast<int>('a' + i), sizes[i]);
        blocks.emplace_back(block, sizes[i]);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::string expected(blocks[i].second, static_cast<char>('a' + i));
        EXPECT_EQ(std::string(blocks[i].first, blocks[i].second), expected) << i;
    }
    // A block that is not the latest moves when it grows, and keeps its bytes.
    char* grown = static_cast<char*>(arena.Realloc(blocks[0].first, 100, 1000));
    EXPECT_EQ(std::string(grown, 100), std::string(100, 'a'));
    EXPECT_EQ(std::string(blocks[2].first, 24), std::string(24, 'c')) << "the blocks after it are untouched";
}

}  // namespace
}  // namespace goods::detail
