// JsonDoc's insides, shared by the files of the JSON layer: JsonDoc::Impl (one document and its
// memory), the program's count of document generations, and the one rule for running out of memory.
#pragma once

#include "json/detail/arena.h"
#include "json/detail/paths.h"
#include "json/detail/value.h"
#include "json/json_doc.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace goods::detail {

// A new generation for a document whose values changed, so that handles into the old ones read as
// none; one count for every document of the program.
inline std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

// JsonDoc never throws: work's result, or, when memory runs out on the way, fallback's: fallback is
// that result itself, or a function that tidies up and gives it.
template <class Work, class Fallback>
auto orOutOfMemory(Work&& work, Fallback&& fallback) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        if constexpr (std::is_invocable_v<Fallback&>) {
            return fallback();
        } else {
            return fallback;
        }
    }
}

}  // namespace goods::detail

namespace goods {

struct JsonDoc::Impl {
    using Arena = detail::Arena;
    using Document = detail::Document;
    using Value = detail::Value;

    Arena values;          // every value and string of the document
    Arena parseStack;      // the document's stack of values under construction
    Arena readerStack;     // the reader's stack of string bytes
    Arena scratchStack;    // stacks of copies and of stored JSON texts, rewound for each
    std::string heldText;  // a text read in place, which the document's strings point into
    Document document{rapidjson::kNullType, &values, 1024, &parseStack};
    bool hasRoot = false;
    std::uint32_t flags = 0;
    std::uint64_t generation = detail::nextGeneration();
    // The generation a successful read in place left: while the document has it, nothing was
    // stored since, so every string lies in the held text, in document order, none overlapping.
    std::uint64_t readInPlaceGeneration = 0;

    // The text mode of flags (JSON_ANSI_TEXT or not), after the texts were changed to it.
    void takeTextMode(std::uint32_t textFlags) { flags = (flags & ~JSON_ANSI_TEXT) | (textFlags & JSON_ANSI_TEXT); }

    // Whether a string of the document lies in the text read in place.
    bool holdsInText(const Value& text) const {
        const char* const begin = heldText.data();
        return text.GetString() >= begin && text.GetString() < begin + heldText.size();
    }

    void reset() {
        // Drop the values before their memory is rewound.
        document.SetNull();
        hasRoot = false;
        flags = 0;
        generation = detail::nextGeneration();
        values.reset();
        parseStack.reset();
        readerStack.reset();
        scratchStack.reset();
        std::string().swap(heldText);
    }

    // reset(), with the flags of the document to come.
    void resetTo(std::uint32_t newFlags) {
        reset();
        flags = newFlags;
    }

    // These three, in json_doc_parse.cpp, build values through the handler the engine's reader feeds.
    // Parses text into a document that allocates from this instance's memory.
    // The reader stops at a zero byte as at the end; one before the end is content, and refused.
    bool parseInto(Document& target, const char* text, std::size_t length, std::uint32_t readFlags, Arena& stringStack);
    // The same for the text this instance holds, read in place: its strings stay in it (packed to
    // its front when it is at least packedFrom bytes long).
    bool parseHeldText(std::uint32_t readFlags, JsonDoc::TextShrink shrink, JsonDoc::EscapeShrink shrinkEscape,
                       std::size_t packedFrom);
    // A deep copy of source made in this instance's memory; false when it is nested too deeply.
    bool copyInto(Value& target, const Value& source);

    const Value* startValue(JsonValue start) const {
        if (!hasRoot) return nullptr;
        switch (start.kind_) {
            case JsonValue::Kind::Root:
                return &document;
            case JsonValue::Kind::Value:
                return start.generation_ == generation ? static_cast<const Value*>(start.value_) : nullptr;
            case JsonValue::Kind::None:
                return nullptr;
        }
        return nullptr;
    }

    JsonValue handleOf(const Value* value) const {
        if (value == nullptr) return JsonValue();
        return JsonValue(JsonValue::Kind::Value, value, generation);
    }

    // Stores content at path: checks the path, walks it, moves content into place.
    Value* store(std::string_view path, JsonValue start, Value& content) {
        Value* from = const_cast<Value*>(startValue(start));
        if (from == nullptr || !detail::validStorePath(path)) return nullptr;
        generation = detail::nextGeneration();
        Value* target = detail::walkForStore(from, path, values);
        if (target != nullptr) *target = content;  // moves
        return target;
    }
};

}  // namespace goods
