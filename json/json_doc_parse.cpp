// JsonDoc's reading of JSON text: the handler that builds a document from the engine's events (its
// deep copies too), the engine's reader over the GBK streams, and the parse calls.
#include "json/json_doc.h"

#include "common/encoding.h"
#include "json/detail/doc_impl.h"
#include "json/detail/gbk_stream.h"
#include "json/detail/page_release.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace goods {

using detail::Arena;
using detail::Document;
using detail::GbkEncoding;
using detail::InPlaceTextStream;
using detail::orOutOfMemory;
using detail::SizeType;
using detail::TextStream;
using detail::Value;

namespace {

// Strict JSON. Numbers come as their text and are converted by std::from_chars: correctly rounded,
// so every real reads back as the double it was written from, and clear of the engine's own
// full-precision conversion, which reads out of bounds on some long numbers.
constexpr unsigned parseFlags = rapidjson::kParseNumbersAsStringsFlag;

// For a number text that from_chars finds out of range: whether it is too large (rather than too
// small) for a double, from the position of its first significant digit and its exponent.
bool beyondLargestReal(const char* text, const char* end) {
    const char* p = text;
    if (p < end && *p == '-') ++p;
    long long magnitude = 0;
    bool significant = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (*p != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (significant) continue;
            if (*p != '0') {
                significant = true;
            } else {
                --magnitude;
            }
        }
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// The strings of a large text read in place, moved down to the front of the text as they are read,
// one after the other with their terminators; every few MiB the whole pages between them and the
// reader go back to the system, so that the text read past is not held beside its values. A short
// string (most member names) goes into its own value instead, as releaseUnusedText would move it:
// packed, the names of a large document would take a third of the strings' bytes.
// A string as it is stored (changed where it stood, with its terminator) is never longer than its
// source with the quotes: the packing stays behind the reader and never writes over text still to
// be read. Nothing behind the reader is read again: a number's text, which the reader gives from
// where it stood, lies after every string stored and is converted as soon as it is read.
class TextPacking {
public:
    explicit TextPacking(char* text) : end_(text), givenBackAt_(text) {}

    // Where the string read at text (length bytes as stored) stands from now on; none for a short
    // one, which is to be copied into its value (its bytes are still there for that).
    char* keep(char* text, SizeType length) {
        char* packed = nullptr;
        if (length > detail::kTextHeldInValue) {
            packed = end_;
            if (packed != text) std::memmove(packed, text, length);
            packed[length] = '\0';
            end_ = packed + length + 1;
        }
        if (text - givenBackAt_ >= givingBackStep) {
            detail::giveBackPages(end_, text);
            givenBackAt_ = text;
        }
        return packed;
    }

private:
    // Rarely enough that the calls cost nothing beside the reading, often enough that little of
    // the text read past is held at any time.
    static constexpr std::ptrdiff_t givingBackStep = std::ptrdiff_t{2} << 20;

    char* end_;          // where the next string goes
    char* givenBackAt_;  // the reader's place when pages were last given back
};

// Forwards SAX events into a Document, refusing documents nested too deeply (the engine's
// reader, writer and copies recurse once per level) and copying strings into the document's own
// memory unless they stay in a text read in place. With packsStrings, strings stay in the text as
// TextPacking moves them; small texts are read without it and pay nothing for it.
template <bool packsStrings = false>
class BuildingHandler {
public:
    // With requireUtf8, strings must come out as valid UTF-8: the engine lets a lone "\uDC00"
    // escape through as the bytes of a surrogate, which no strict reader accepts back.
    // With copyStrings false, strings are kept where the reader leaves them (a text read in place).
    // With shrink (strings kept in place only), each string is changed by it where it stands
    // before it is stored: see JsonDoc::shrinkTexts.
    // With refusedByScan, a string is refused once the scan that read it has set it.
    explicit BuildingHandler(Document& document, bool requireUtf8 = false, bool copyStrings = true,
                             JsonDoc::TextShrink shrink = nullptr, const bool* refusedByScan = nullptr,
                             TextPacking* packing = nullptr)
        : document_(document),
          requireUtf8_(requireUtf8),
          copyStrings_(copyStrings),
          shrink_(shrink),
          refusedByScan_(refusedByScan),
          packing_(packing) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool Int(int value) { return document_.Int(value); }
    bool Uint(unsigned value) { return document_.Uint(value); }
    bool Int64(std::int64_t value) { return document_.Int64(value); }
    bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
    bool Double(double value) { return document_.Double(value); }
    // Integers within 64 bits stay integers; anything else is a real, as the engine would store it.
    bool RawNumber(const char* text, SizeType length, bool) {
        const char* end = text + length;
        // Most numbers are whole and short: their digits are read in one walk. Up to 18 digits
        // fit in an integer without a check; anything else goes the general way below.
        const bool negative = *text == '-';
        const char* digit = text + (negative ? 1 : 0);
        if (end - digit <= 18) {
            std::uint64_t value = 0;
            for (; digit < end && *digit >= '0' && *digit <= '9'; ++digit) {
                value = value * 10 + static_cast<std::uint64_t>(*digit - '0');
            }
            if (digit == end) {
                return negative ? document_.Int64(-static_cast<std::int64_t>(value)) : document_.Uint64(value);
            }
        }
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            if (*text == '-') {
                std::int64_t value = 0;
                const auto [stop, error] = std::from_chars(text, end, value);
                if (error == std::errc() && stop == end) return document_.Int64(value);
            } else {
                std::uint64_t value = 0;
                const auto [stop, error] = std::from_chars(text, end, value);
                if (error == std::errc() && stop == end) return document_.Uint64(value);
            }
        }
        double value = 0;
        const auto [stop, error] = std::from_chars(text, end, value);
        if (error == std::errc::result_out_of_range) {
            if (beyondLargestReal(text, end)) return false;
            value = *text == '-' ? -0.0 : 0.0;
        } else if (error != std::errc() || stop != end) {
            return false;
        }
        return document_.Double(value);
    }
    bool String(const char* text, SizeType length, bool) {
        if constexpr (packsStrings) return storePacked(text, length, false);
        return acceptable(text, length) && document_.String(text, shrunk(text, length), copyStrings_);
    }
    bool Key(const char* text, SizeType length, bool) {
        if constexpr (packsStrings) return storePacked(text, length, true);
        return acceptable(text, length) && document_.Key(text, shrunk(text, length), copyStrings_);
    }
    bool StartObject() { return enter() && document_.StartObject(); }
    bool EndObject(SizeType count) {
        --depth_;
        return document_.EndObject(count);
    }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(SizeType count) {
        --depth_;
        return document_.EndArray(count);
    }

private:
    bool enter() { return ++depth_ <= JsonDoc::maxNestingDepth; }
    // Surrogates are encoded from 0xED on; only such strings need the full check.
    bool acceptable(const char* text, SizeType length) const {
        if (refusedByScan_ != nullptr && *refusedByScan_) return false;
        return !requireUtf8_ || std::memchr(text, 0xED, length) == nullptr ||
               isValidUtf8(std::string_view(text, length));
    }

    // In place the text is the document's own, so its strings may be written.
    SizeType shrunk(const char* text, SizeType length) const {
        if (shrink_ == nullptr) return length;
        return static_cast<SizeType>(shrink_(const_cast<char*>(text), length));
    }

    // A string of a packed read, changed where it was read, then kept where the packing puts it.
    bool storePacked(const char* text, SizeType length, bool isKey) {
        if (!acceptable(text, length)) return false;
        const SizeType stored = shrunk(text, length);
        const char* const packed = packing_->keep(const_cast<char*>(text), stored);
        const bool copy = packed == nullptr;
        const char* const kept = copy ? text : packed;
        return isKey ? document_.Key(kept, stored, copy) : document_.String(kept, stored, copy);
    }

    Document& document_;
    bool requireUtf8_;
    bool copyStrings_;
    JsonDoc::TextShrink shrink_;
    const bool* refusedByScan_;
    TextPacking* packing_;
    int depth_ = 0;
};

// Reads the text of stream (length bytes) into target with the engine's reader for the text mode of
// readFlags; shrink, refusedByScan and packing (in place only) as for BuildingHandler.
template <unsigned flagsOfParse, typename Stream>
inline bool parseStream(Document& target, Stream& stream, std::size_t length, std::uint32_t readFlags,
                        Arena& stringStack, JsonDoc::TextShrink shrink = nullptr, const bool* refusedByScan = nullptr,
                        TextPacking* packing = nullptr) {
    // Strict text must be UTF-8 throughout. Checking it first also keeps the engine's UTF-8
    // decoder from reading past the end of a text that ends inside a sequence.
    if (!(readFlags & JSON_ANSI_TEXT) && !isValidUtf8(std::string_view(stream.src_, length))) {
        target.SetNull();
        return false;
    }
    constexpr bool inPlace = (flagsOfParse & rapidjson::kParseInsituFlag) != 0;
    bool parsed = false;
    auto generator = [&](Document& into) {
        const auto read = [&](auto& handler) {
            if (readFlags & JSON_ANSI_TEXT) {
                rapidjson::GenericReader<GbkEncoding, GbkEncoding, Arena> reader(&stringStack);
                parsed = !reader.Parse<flagsOfParse>(stream, handler).IsError();
            } else {
                rapidjson::GenericReader<rapidjson::UTF8<char>, GbkEncoding, Arena> reader(&stringStack);
                parsed = !reader.Parse<flagsOfParse>(stream, handler).IsError();
            }
            return parsed;
        };
        // A scan that refuses texts itself also changes them: they are no longer UTF-8 to check.
        const bool requireUtf8 = !(readFlags & JSON_ANSI_TEXT) && refusedByScan == nullptr;
        if constexpr (inPlace) {
            if (packing != nullptr) {
                BuildingHandler<true> handler(into, requireUtf8, false, shrink, refusedByScan, packing);
                return read(handler);
            }
        }
        BuildingHandler<> handler(into, requireUtf8, !inPlace, inPlace ? shrink : nullptr, refusedByScan);
        return read(handler);
    };
    target.Populate(generator);
    return parsed && stream.Tell() == length;
}

}  // namespace

// ---- Reading into the document ----

bool JsonDoc::Impl::parseInto(Document& target, const char* text, std::size_t length, std::uint32_t readFlags,
                              Arena& stringStack) {
    TextStream stream(text, length);
    return parseStream<parseFlags>(target, stream, length, readFlags, stringStack);
}

bool JsonDoc::Impl::parseHeldText(std::uint32_t readFlags, JsonDoc::TextShrink shrink,
                                  JsonDoc::EscapeShrink shrinkEscape, std::size_t packedFrom) {
    InPlaceTextStream stream(heldText.data(), heldText.size());
    TextPacking packing(heldText.data());
    TextPacking* const packs = heldText.size() >= packedFrom ? &packing : nullptr;
    bool refused = false;
    if (shrink != nullptr && shrinkEscape != nullptr && !(readFlags & JSON_ANSI_TEXT)) {
        // The scan changes every text as it reads it and refuses what strict text may not
        // hold: the handler takes the texts as they come.
        stream.shrinkRun = shrink;
        stream.shrinkEscape = shrinkEscape;
        stream.refusedText = &refused;
        return parseStream<parseFlags | rapidjson::kParseInsituFlag>(document, stream, heldText.size(), readFlags,
                                                                     readerStack, nullptr, &refused, packs);
    }
    return parseStream<parseFlags | rapidjson::kParseInsituFlag>(document, stream, heldText.size(), readFlags,
                                                                 readerStack, shrink, nullptr, packs);
}

bool JsonDoc::Impl::copyInto(Value& target, const Value& source) {
    // The stack's memory is given back to nobody (the arena frees all at once), so each copy
    // rewinds the scratch stack instead of taking fresh memory.
    scratchStack.reset();
    Document copy(rapidjson::kNullType, &values, 1024, &scratchStack);
    bool copied = false;
    auto generator = [&](Document& into) {
        BuildingHandler<> handler(into);
        copied = source.Accept(handler);
        return copied;
    };
    copy.Populate(generator);
    if (copied) target = static_cast<Value&>(copy);  // moves the copied root
    return copied;
}

// ---- Parsing ----

bool JsonDoc::parse(const std::string& text, std::uint32_t flags) {
    return parseText(text.c_str(), text.size(), flags);
}

bool JsonDoc::parse(const char* zeroTerminatedText, std::uint32_t flags) {
    if (zeroTerminatedText == nullptr) {
        impl_->resetTo(flags);
        return false;
    }
    return parseText(zeroTerminatedText, std::strlen(zeroTerminatedText), flags);
}

bool JsonDoc::parseText(const char* text, std::size_t length, std::uint32_t flags) {
    Impl& impl = *impl_;
    impl.resetTo(flags);
    impl.hasRoot = orOutOfMemory([&] { return impl.parseInto(impl.document, text, length, flags, impl.readerStack); },
                                 [&] {
                                     impl.resetTo(flags);
                                     return false;
                                 });
    if (!impl.hasRoot) impl.document.SetNull();
    return impl.hasRoot;
}

bool JsonDoc::parseInPlace(std::string&& text, std::uint32_t flags, std::size_t packedFrom) {
    return parseInPlaceShrinking(std::move(text), flags, nullptr, flags, nullptr, packedFrom);
}

bool JsonDoc::parseInPlaceShrinking(std::string&& text, std::uint32_t readFlags, TextShrink shrink,
                                    std::uint32_t textFlags, EscapeShrink shrinkEscape, std::size_t packedFrom) {
    Impl& impl = *impl_;
    impl.resetTo(readFlags);
    impl.heldText = std::move(text);
    impl.hasRoot = orOutOfMemory([&] { return impl.parseHeldText(readFlags, shrink, shrinkEscape, packedFrom); },
                                 [&] {
                                     impl.resetTo(readFlags);
                                     return false;
                                 });
    if (!impl.hasRoot) {
        impl.document.SetNull();
        std::string().swap(impl.heldText);
        return false;
    }
    impl.readInPlaceGeneration = impl.generation;
    if (shrink != nullptr) impl.takeTextMode(textFlags);
    return true;
}

}  // namespace goods
