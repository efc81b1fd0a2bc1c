#pragma once
// TextTable: short texts and a value each, looked up by text, for the readers that look ids and
// pieces of property paths up once per SKU. One array probed in turn (never more than half full)
// and one string holding every text, instead of a node and a string per text: a source of a few
// hundred SKUs made thousands of small allocations and hash walks with the standard map.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace goods::converter {

// Drawn once per process, so that no fixed set of texts collides in every run.
std::uint64_t textHashSeed();

// A hash of a text a word at a time, its last word read where it ends (overlapping the one
// before), so that no load has a length known only at run time.
inline std::uint64_t textHash(std::string_view text, std::uint64_t seed) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    const auto load8 = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
    };
    const auto load4 = [](const char* at) {
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        return static_cast<std::uint64_t>(word);
    };
    std::uint64_t hash = seed ^ (text.size() * multiplier);
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    };
    const char* at = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
        for (std::size_t done = 0; done + 8 < size; done += 8) mix(load8(at + done));
        mix(load8(at + size - 8));
    } else if (size >= 4) {
        mix((load4(at) << 32) | load4(at + size - 4));
    } else if (size > 0) {
        mix(static_cast<unsigned char>(at[0]) |
            (static_cast<std::uint64_t>(static_cast<unsigned char>(at[size / 2])) << 8) |
            (static_cast<std::uint64_t>(static_cast<unsigned char>(at[size - 1])) << 16));
    }
    hash ^= hash >> 32;
    hash *= multiplier;
    return hash ^ (hash >> 29);
}

template <class Value>
class TextTable {
public:
    // The value kept for text; nullptr when there is none. Valid for the table's life (values
    // never move).
    Value* find(std::string_view text) {
        if (slots_.empty()) return nullptr;
        const std::uint64_t hash = textHash(text, seed_);
        const Slot& slot = slots_[slotOf(text, hash)];
        return slot.used ? &values_[slot.value] : nullptr;
    }
    const Value* find(std::string_view text) const { return const_cast<TextTable*>(this)->find(text); }

    // The value kept for text, made from value when text is new; second: whether it is new.
    std::pair<Value*, bool> emplace(std::string_view text, Value value) {
        if (2 * (values_.size() + 1) > slots_.size()) grow();
        const std::uint64_t hash = textHash(text, seed_);
        Slot& slot = slots_[slotOf(text, hash)];
        if (slot.used) return {&values_[slot.value], false};
        slot = {hash, texts_.size(), text.size(), values_.size(), true};
        texts_.append(text);
        values_.push_back(std::move(value));
        return {&values_.back(), true};
    }

    std::size_t size() const { return values_.size(); }

    // Calls visit(text, value) for every text kept, in no particular order.
    template <class Visit>
    void forEach(const Visit& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.used) visit(keyOf(slot), values_[slot.value]);
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        std::size_t value = 0;
        bool used = false;
    };

    std::string_view keyOf(const Slot& slot) const { return {texts_.data() + slot.offset, slot.length}; }

    // The slot holding text, or the free one where it would go.
    std::size_t slotOf(std::string_view text, std::uint64_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (!slot.used || (slot.hash == hash && keyOf(slot) == text)) return at;
        }
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.used) continue;
            std::size_t at = static_cast<std::size_t>(slot.hash) & mask;
            while (slots_[at].used) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::uint64_t seed_ = textHashSeed();
    std::vector<Slot> slots_;
    std::string texts_;
    std::deque<Value> values_;
};

}  // namespace goods::converter
