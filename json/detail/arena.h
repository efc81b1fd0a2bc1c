#pragma once
// A bump allocator that keeps its memory when it is reset, in the form RapidJSON expects of an
// allocator. Touching fresh memory is the dearest part of parsing a large document here, so a
// document that is parsed again reuses the pages of the previous one.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace goods::detail {

class Arena {
public:
    static const bool kNeedFree = false;  // memory goes back all at once, on reset or destruction

    Arena() = default;
    ~Arena() { release(); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* Malloc(std::size_t size) {
        if (size == 0) return nullptr;
        size = aligned(size);
        if (current_ == nullptr || current_->capacity - current_->used < size) addChunk(size);
        void* block = current_->bytes() + current_->used;
        current_->used += size;
        return block;
    }

    void* Realloc(void* original, std::size_t originalSize, std::size_t newSize) {
        if (original == nullptr) return Malloc(newSize);
        if (newSize == 0) return nullptr;
        const std::size_t oldAligned = aligned(originalSize);
        const std::size_t newAligned = aligned(newSize);
        if (newAligned <= oldAligned) return original;
        // The latest block of the current chunk grows in place when there is room.
        if (static_cast<char*>(original) + oldAligned == current_->bytes() + current_->used &&
            current_->capacity - current_->used >= newAligned - oldAligned) {
            current_->used += newAligned - oldAligned;
            return original;
        }
        // A block alone in its chunk (a stack's, growing) moves to a chunk of its own new size, and
        // the old chunk goes back: kept, every size a stack ever had would stay in memory.
        if (original == current_->bytes() && current_->used == oldAligned) {
            Chunk* alone = current_;
            Chunk* chunk = newChunk(newAligned);
            if (chunk == nullptr) throw std::bad_alloc();
            std::memcpy(chunk->bytes(), original, originalSize);
            chunk->used = newAligned;
            chunk->previous = alone->previous;
            current_ = chunk;
            freeChunk(alone);
            return chunk->bytes();
        }
        void* block = Malloc(newSize);
        std::memcpy(block, original, originalSize);
        return block;
    }

    static void Free(void*) noexcept {}

    // Forgets every block but keeps the memory. Memory spread over several chunks is merged into
    // one chunk of the same total, so the next document of that size fits without new chunks.
    void reset() noexcept {
        if (current_ == nullptr) return;
        if (current_->previous != nullptr) {
            std::size_t total = 0;
            for (Chunk* chunk = current_; chunk != nullptr; chunk = chunk->previous) total += chunk->capacity;
            release();
            current_ = newChunk(total);  // may fail: the arena is simply empty then
        }
        if (current_ != nullptr) current_->used = 0;
    }

    void release() noexcept {
        while (current_ != nullptr) {
            Chunk* previous = current_->previous;
            freeChunk(current_);
            current_ = previous;
        }
    }

    std::size_t capacity() const noexcept {
        std::size_t total = 0;
        for (Chunk* chunk = current_; chunk != nullptr; chunk = chunk->previous) total += chunk->capacity;
        return total;
    }

private:
    struct Chunk {
        Chunk* previous;
        std::size_t capacity;
        std::size_t used;
        std::size_t mappedBytes;  // a chunk mapped on its own (0: from malloc)
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    static_assert(sizeof(Chunk) % 8 == 0);

    static constexpr std::size_t firstChunkSize = 64 * 1024;

    static std::size_t aligned(std::size_t size) { return (size + 7) & ~std::size_t{7}; }

    // Large chunks are mapped on their own and asked for huge pages: a fresh 4 KiB page costs a
    // fault each, a large document touches tens of thousands of them, and a huge page takes 512
    // in one fault. Unmapped when freed, they go back to the system at once.
    static constexpr std::size_t hugePageChunkSize = std::size_t{4} << 20;

    static Chunk* newChunk(std::size_t size) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (size >= hugePageChunkSize) {
            constexpr std::size_t hugePage = std::size_t{2} << 20;
            const std::size_t mapped = (sizeof(Chunk) + size + hugePage - 1) / hugePage * hugePage;
            void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) return nullptr;
            ::madvise(memory, mapped, MADV_HUGEPAGE);  // a hint: without huge pages it still works
            return new (memory) Chunk{nullptr, mapped - sizeof(Chunk), 0, mapped};
        }
#endif
        void* memory = std::malloc(sizeof(Chunk) + size);
        if (memory == nullptr) return nullptr;
        return new (memory) Chunk{nullptr, size, 0, 0};
    }

    static void freeChunk(Chunk* chunk) noexcept {
#if defined(__linux__)
        if (chunk->mappedBytes != 0) {
            ::munmap(chunk, chunk->mappedBytes);
            return;
        }
#endif
        std::free(chunk);
    }

    // Each new chunk is at least as large as all chunks before it, so a document needs few.
    void addChunk(std::size_t size) {
        std::size_t chunkSize = current_ == nullptr ? firstChunkSize : capacity();
        if (chunkSize < size) chunkSize = size;
        Chunk* chunk = newChunk(chunkSize);
        if (chunk == nullptr) throw std::bad_alloc();
        chunk->previous = current_;
        current_ = chunk;
    }

    Chunk* current_ = nullptr;
};

}  // namespace goods::detail
