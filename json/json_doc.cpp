// JsonDoc: one JSON document read and written by slash paths: its life cycle, the reading of its
// values as texts and numbers, the stores that build it, and its writing as compact JSON.
#include "json/json_doc.h"

#include "common/number_text.h"
#include "json/detail/doc_impl.h"
#include "json/detail/page_release.h"
#include "json/detail/paths.h"
#include "json/detail/record_writer.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace goods {

using detail::Document;
using detail::kTextHeldInValue;
using detail::orOutOfMemory;
using detail::RecordWriter;
using detail::resolve;
using detail::SizeType;
using detail::StringSink;
using detail::validStorePath;
using detail::Value;

namespace {

// ---- Values written as JSON ----

// Appends the compact JSON of value to out; on failure out is as it was.
template <bool gbkText>
bool appendValueWith(const Value& value, std::string& out) {
    // StringSink hands out whole buffers while the value is still being written, so a failed write
    // can already have left a partial text in out. This length is what it is cut back to.
    const std::size_t before = out.size();
    bool written = false;
    {
        // The inner scope must end before out is cut back: the sink's destructor flushes what is
        // still in its buffer, and after the resize those bytes would land in out again.
        StringSink sink(out);
        RecordWriter<gbkText> writer(sink);
        // False means that the writer refused something, such as a NaN or infinite real, for which
        // JSON has no number.
        written = value.Accept(writer);
    }
    if (!written) out.resize(before);
    return written;
}

// Plain mode judges every byte alone; GBK mode copies a character's two bytes together.
bool appendValue(const Value& value, std::uint32_t flags, std::string& out) {
    // JSON_ANSI_TEXT is the one bit that counts here; other bits in flags are ignored.
    if (flags & JSON_ANSI_TEXT) return appendValueWith<true>(value, out);
    return appendValueWith<false>(value, out);
}

// ---- Numbers read from texts ----

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads spaces, one optional sign, then digits up to the first other character: "  -12ab" gives
// -12, "abc" and "+-5" give 0. Tabs are not skipped. Results outside lowest..highest stop at the
// nearer bound.
std::int64_t leadingInteger(std::string_view text, std::int64_t lowest, std::int64_t highest) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate toward the sign so that the lowest value itself fits; saturate beyond.
    std::int64_t result = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            // The test comes before the multiplication, so nothing overflows. With lowest
            // -2147483648 and result -214748364, digit 8 compares against -2147483640 / 10 =
            // -214748364 and passes, giving lowest exactly; digit 9 compares against -214748363,
            // since division truncates toward zero, and returns lowest.
            if (result < (lowest + digit) / 10) return lowest;
            result = result * 10 - digit;
        } else {
            // The mirror case: with highest 2147483647 and result 214748364, digit 7 still fits,
            // while digit 8 compares against 214748363 and returns highest.
            if (result > (highest - digit) / 10) return highest;
            result = result * 10 + digit;
        }
    }
    return result;
}

// Drops the fraction toward zero (-2.9 gives -2) and saturates. The bounds are tested first
// because converting a double outside the integer's range is undefined behaviour in C++.
template <typename Integer>
Integer truncatedReal(double value) {
    // NaN is the one value unequal to itself. It would pass both range tests below and reach the
    // cast, so it becomes 0 here.
    if (!(value == value)) return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double beyondHighest = -lowest;  // 2^31 or 2^63, exactly representable
    if (value <= lowest) return std::numeric_limits<Integer>::min();
    // The comparison uses 2^63 rather than the largest 64-bit integer, because 2^63 - 1 has no
    // exact double. Everything below 2^63 can be cast.
    if (value >= beyondHighest) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

// Null, booleans, arrays, objects and a missing value all count as 0, so a caller who must tell
// them from a real 0 has to ask for the type.
std::int64_t integerOf(const Value* value) {
    if (value == nullptr) return 0;
    if (value->IsInt64()) return value->GetInt64();
    // Reached for integers above the signed range, as IsInt64 has taken the rest:
    // 18446744073709551615 becomes -1.
    if (value->IsUint64()) return static_cast<std::int64_t>(value->GetUint64());  // modulo 2^64
    if (value->IsDouble()) return truncatedReal<std::int64_t>(value->GetDouble());
    if (value->IsString()) {
        return leadingInteger(std::string_view(value->GetString(), value->GetStringLength()),
                              std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    }
    return 0;
}

// Integers wrap while reals and texts saturate: the integer 3000000000 gives -1294967296, but the
// real 3000000000.0 and the string "3000000000" both give 2147483647.
std::int32_t integer32Of(const Value* value) {
    if (value == nullptr) return 0;
    if (value->IsInt64() || value->IsUint64()) {
        // Goes through integerOf so that signed and unsigned 64-bit values share one path; the low
        // 32 bits are the same either way.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(integerOf(value)));  // modulo 2^32
    }
    if (value->IsDouble()) return truncatedReal<std::int32_t>(value->GetDouble());
    if (value->IsString()) {
        return static_cast<std::int32_t>(leadingInteger(std::string_view(value->GetString(), value->GetStringLength()),
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
    }
    return 0;
}

double realOf(const Value* value) {
    if (value == nullptr) return 0;
    // Integers are converted too, and those beyond 2^53 may be rounded to the nearest double.
    if (value->IsNumber()) return value->GetDouble();
    if (value->IsString()) return leadingDecimalReal(std::string_view(value->GetString(), value->GetStringLength()));
    return 0;
}

// None stands for "no such value", which keeps a path that leads nowhere apart from a JSON null
// that is really there.
JsonValueType typeOf(const Value* value) {
    if (value == nullptr) return JsonValueType::None;
    switch (value->GetType()) {
        case rapidjson::kNullType:
            return JsonValueType::Null;
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return JsonValueType::Boolean;
        case rapidjson::kObjectType:
            return JsonValueType::Object;
        case rapidjson::kArrayType:
            return JsonValueType::Array;
        case rapidjson::kStringType:
            return JsonValueType::String;
        case rapidjson::kNumberType:
            return JsonValueType::Number;
    }
    return JsonValueType::None;
}

// A non-empty string as it is, "真"/"假", an integer's decimal, a real's "%.13g", the compact JSON
// of an array or object, "" for anything else.
std::string textOfValue(const Value* value, std::uint32_t flags) {
    if (value == nullptr) return {};
    switch (value->GetType()) {
        case rapidjson::kStringType:
            return std::string(value->GetString(), value->GetStringLength());
        case rapidjson::kTrueType:
            // Spelled as GBK bytes, the encoding of the document's own strings, so the result does
            // not depend on how this source file is saved.
            return "\xD5\xE6";  // 真
        case rapidjson::kFalseType:
            return "\xBC\xD9";  // 假
        case rapidjson::kNumberType:
            if (value->IsDouble()) return formatReal13(value->GetDouble());
            return std::to_string(integerOf(value));
        case rapidjson::kArrayType:
        case rapidjson::kObjectType: {
            std::string text;
            // A value that cannot be written gives an empty text; callers of textAt and textOf get
            // no other sign of it, while jsonAt reports the failure.
            if (!appendValue(*value, flags & JSON_ANSI_TEXT, text)) text.clear();
            return text;
        }
        case rapidjson::kNullType:
            return {};
    }
    return {};
}

// Calls visit(text) for every key and string of value, in document order.
template <class Visit>
void forEachString(Value& value, const Visit& visit) {
    // By index: the engine's iterators compare ambiguously under C++20 in some compilers.
    if (value.IsString()) {
        visit(value);
    } else if (value.IsArray()) {
        // The recursion goes as deep as the document is nested. The visitor may replace a string's
        // content, but must not add or remove elements or members, as the loops hold references
        // and counts.
        for (SizeType i = 0; i < value.Size(); ++i) forEachString(value[i], visit);
    } else if (value.IsObject()) {
        const SizeType count = value.MemberCount();
        for (SizeType i = 0; i < count; ++i) {
            auto& member = *(value.MemberBegin() + i);
            // The name is visited before its value because it stands before it in the text;
            // releaseUnusedText depends on this order when it packs strings.
            visit(member.name);
            forEachString(member.value, visit);
        }
    }
}

}  // namespace

// ---- Life cycle ----

JsonDoc::JsonDoc() : impl_(std::make_unique<Impl>()) {}
JsonDoc::~JsonDoc() = default;
// The source gets a fresh Impl instead of a null pointer, since the methods use impl_ without
// checking it. A document moved from can therefore be used again.
JsonDoc::JsonDoc(JsonDoc&& other) noexcept : impl_(std::exchange(other.impl_, std::make_unique<Impl>())) {}
JsonDoc& JsonDoc::operator=(JsonDoc&& other) noexcept {
    // The swap gives this document the other's content, and the old content is then cleared in
    // other. Both keep a valid Impl throughout.
    std::swap(impl_, other.impl_);
    other.clear();
    return *this;
}

void JsonDoc::clear() { impl_->reset(); }

bool JsonDoc::isEmpty() const { return !impl_->hasRoot; }

std::uint32_t JsonDoc::flags() const { return impl_->flags; }

// The reset comes first because the document's values live in these arenas: nothing may still
// refer to them when their memory goes.
void JsonDoc::releaseMemory() {
    impl_->reset();
    impl_->values.release();
    impl_->parseStack.release();
    impl_->readerStack.release();
}

// Packs the strings still lying in the text read in place at its front and gives back the pages
// behind them. Texts shorter than smallestText are left alone. The values stay readable, but
// pointers and views into the old text no longer hold.
void JsonDoc::releaseUnusedText(std::size_t smallestText) {
    Impl& impl = *impl_;
    if (impl.heldText.size() < smallestText || impl.heldText.empty()) return;
    char* const begin = impl.heldText.data();
    // A text read in place holds its strings in document order, none overlapping another. After
    // stores that order is checked first (untouched since the read, it holds): moving each string
    // down over the bytes before it then never overwrites one not yet moved.
    if (impl.generation != impl.readInPlaceGeneration) {
        // This pass changes nothing, so a document whose strings are out of order can still be
        // left exactly as it was.
        bool ordered = true;
        const char* lastEnd = begin;
        forEachString(impl.document, [&](Value& text) {
            // Strings stored later have their bytes elsewhere and take no part in the order.
            if (!impl.holdsInText(text)) return;
            // A string may begin exactly where the previous one ended; only an earlier start would
            // let the packing overwrite bytes it still needs.
            if (text.GetString() < lastEnd) ordered = false;
            lastEnd = text.GetString() + text.GetStringLength();
        });
        if (!ordered) return;
    }
    // Moved without their zero bytes: every reader of a string here goes by its length. A short
    // string (most member names) goes into its own value, which has room for it: kept in the text,
    // the names of a large document take about a third of its strings' bytes.
    char* write = begin;
    bool anyMoved = false;
    // Strings at offsets 100 (30 bytes) and 200 (40 bytes) go to 0 and 30, and write ends at 70.
    // In document order write can never pass the start of the next string.
    forEachString(impl.document, [&](Value& text) {
        if (!impl.holdsInText(text)) return;
        const SizeType length = text.GetStringLength();
        if (length <= kTextHeldInValue) {
            // Copying into the value itself allocates nothing, so this pass cannot run out of
            // memory halfway with part of the strings moved.
            text.SetString(text.GetString(), length, impl.values);
            return;
        }
        anyMoved = true;
        // memmove, not memcpy: a string longer than the distance it moves overlaps its old place.
        std::memmove(write, text.GetString(), length);
        // StringRef makes the value point at the bytes without copying them, so heldText must
        // outlive the value.
        text.SetString(rapidjson::StringRef(write, length));
        write += length;
    });
    // No string in the text: none of it is needed any more.
    if (!anyMoved) {
        // The swap frees the buffer, whereas clear() would keep its capacity.
        std::string().swap(impl.heldText);
        return;
    }
    // The pages after the strings are dropped; the text's owner only frees them later. A margin
    // before the end keeps clear of anything the allocator keeps next to the block.
    constexpr std::size_t margin = 64;
    const std::size_t size = impl.heldText.size();
    // With 4096-byte pages, a text of 1000000 bytes starting on a page boundary and strings packed
    // into 300000 gives back offsets 303104 to 999424. For a text within the margin the end is not
    // after write, and nothing is given back.
    detail::giveBackPages(write, begin + (size > margin ? size - margin : 0));
}

// ---- Reading ----

JsonValue JsonDoc::valueAt(std::string_view path, JsonValue start) const {
    // The last argument makes an empty path mean the start value itself. The readers of texts and
    // numbers, such as textAt and intAt, pass false.
    return impl_->handleOf(resolve(impl_->startValue(start), path, true));
}

JsonValueType JsonDoc::typeAt(std::string_view path, JsonValue start) const {
    return typeOf(resolve(impl_->startValue(start), path, true));
}

JsonNumberKind JsonDoc::numberKindAt(std::string_view path, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr || !value->IsNumber()) return JsonNumberKind::NotNumber;
    return value->IsDouble() ? JsonNumberKind::Real : JsonNumberKind::Integer;
}

// 0 is the answer for a missing value, a scalar and an empty container alike; typeAt tells them
// apart.
std::uint32_t JsonDoc::sizeAt(std::string_view path, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr) return 0;
    if (value->IsArray()) return value->Size();
    if (value->IsObject()) return value->MemberCount();
    return 0;
}

// Members are counted in document order, and memberValueAt takes the same index. Through the index
// every one of several members with the same name can be reached.
std::string JsonDoc::memberNameAt(std::string_view path, std::uint32_t index, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr || !value->IsObject() || index >= value->MemberCount()) return {};
    const Value& name = (value->MemberBegin() + index)->name;
    return std::string(name.GetString(), name.GetStringLength());
}

JsonValue JsonDoc::memberValueAt(std::string_view path, std::uint32_t index, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, true);
    if (value == nullptr || !value->IsObject() || index >= value->MemberCount()) return {};
    return impl_->handleOf(&(value->MemberBegin() + index)->value);
}

JsonValue JsonDoc::elementOf(JsonValue array, std::uint32_t index) const {
    const Value* value = impl_->startValue(array);
    if (value == nullptr || !value->IsArray() || index >= value->Size()) return {};
    return impl_->handleOf(&(*value)[static_cast<SizeType>(index)]);
}

namespace {
// A string is viewed where it lies, without a copy, and scratch stays untouched; other values are
// written into scratch. The view therefore lasts only while both the document and scratch are
// unchanged.
std::string_view textViewOfValue(const Value* value, std::uint32_t flags, std::string& scratch) {
    if (value != nullptr && value->IsString()) return std::string_view(value->GetString(), value->GetStringLength());
    scratch = textOfValue(value, flags);
    return scratch;
}
}  // namespace

std::string JsonDoc::textAt(std::string_view path, JsonValue start) const {
    return textOfValue(resolve(impl_->startValue(start), path, false), impl_->flags);
}

std::string_view JsonDoc::textViewAt(std::string_view path, std::string& scratch, JsonValue start) const {
    return textViewOfValue(resolve(impl_->startValue(start), path, false), impl_->flags, scratch);
}

// The name is compared as it stands, not as a path: one containing "/" or "~" needs no escaping,
// and of several equal names the first is found.
JsonValue JsonDoc::memberOf(JsonValue object, std::string_view name) const {
    const Value* value = impl_->startValue(object);
    if (value == nullptr || !value->IsObject()) return {};
    return impl_->handleOf(memberNamed(*value, name));
}

std::string_view JsonDoc::textViewOf(JsonValue value, std::string& scratch) const {
    return textViewOfValue(impl_->startValue(value), impl_->flags, scratch);
}

std::string JsonDoc::textOf(JsonValue value) const { return textOfValue(impl_->startValue(value), impl_->flags); }

// The result tells whether there was an object, not whether all members were visited: a visitor
// that stops early still gives true. The visitor must not change this document, whose member count
// is read once beforehand.
bool JsonDoc::forEachMember(std::string_view path, const MemberVisitor& visit, JsonValue start) const {
    const Value* object = resolve(impl_->startValue(start), path, true);
    if (object == nullptr || !object->IsObject()) return false;
    const SizeType count = object->MemberCount();
    for (SizeType i = 0; i < count; ++i) {
        const auto& member = *(object->MemberBegin() + i);
        if (!visit(std::string_view(member.name.GetString(), member.name.GetStringLength()),
                   impl_->handleOf(&member.value))) {
            break;
        }
    }
    return true;
}

std::int32_t JsonDoc::intAt(std::string_view path, JsonValue start) const {
    return integer32Of(resolve(impl_->startValue(start), path, false));
}

std::int64_t JsonDoc::int64At(std::string_view path, JsonValue start) const {
    return integerOf(resolve(impl_->startValue(start), path, false));
}

double JsonDoc::realAt(std::string_view path, JsonValue start) const {
    return realOf(resolve(impl_->startValue(start), path, false));
}

bool JsonDoc::boolAt(std::string_view path, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, false);
    // Nothing but a JSON true counts: the number 1 and the string "true" give false.
    return value != nullptr && value->IsTrue();
}

std::optional<std::string> JsonDoc::jsonAt(std::string_view path, std::uint32_t flags, JsonValue start) const {
    const Value* value = resolve(impl_->startValue(start), path, false);
    if (value == nullptr) return std::nullopt;
    std::string text;
    // The document's own text mode is added to the caller's flags, so a GBK document is never
    // written byte by byte. A failed write and a missing value both end as nullopt.
    const bool written =
        orOutOfMemory([&] { return appendValue(*value, flags | (impl_->flags & JSON_ANSI_TEXT), text); }, false);
    if (!written) return std::nullopt;
    return text;
}

bool JsonDoc::extractAt(std::string_view path, JsonDoc& target, JsonValue start) const {
    return extractInto(resolve(impl_->startValue(start), path, false), target);
}

bool JsonDoc::extractValue(JsonValue value, JsonDoc& target) const {
    return extractInto(impl_->startValue(value), target);
}

bool JsonDoc::extractInto(const void* found, JsonDoc& target) const {
    const Value* value = static_cast<const Value*>(found);
    if (&target == this) {
        // The copy must be made before this document is replaced: go through text.
        std::string text;
        // Taken before parse replaces this document, so that the extracted part keeps the text
        // mode it was read with.
        const std::uint32_t flags = impl_->flags;
        if (!orOutOfMemory([&] { return value != nullptr && appendValue(*value, flags, text); }, false)) text.clear();
        return target.parse(text, flags);
    }
    Impl& into = *target.impl_;
    // The target is reset before the result of the search is looked at: a value not found leaves
    // it without its former content. It also takes over this document's flags.
    into.resetTo(impl_->flags);
    if (value == nullptr) return false;
    into.hasRoot = orOutOfMemory([&] { return into.copyInto(into.document, *value); },
                                 [&] {
                                     // Drops whatever part of the copy was finished before memory
                                     // ran out.
                                     into.resetTo(impl_->flags);
                                     return false;
                                 });
    return into.hasRoot;
}

// ---- Building ----

bool JsonDoc::setTextAt(std::string_view path, std::string_view text, JsonValue start) {
    return orOutOfMemory(
        [&] {
            // The text is copied into this document's arena before the store, so the caller's
            // bytes need not outlive the call.
            Value content(text.data(), static_cast<SizeType>(text.size()), impl_->values);
            return impl_->store(path, start, content) != nullptr;
        },
        false);
}

bool JsonDoc::setInt64At(std::string_view path, std::int64_t value, JsonValue start) {
    return orOutOfMemory(
        [&] {
            Value content(value);
            return impl_->store(path, start, content) != nullptr;
        },
        false);
}

bool JsonDoc::setRealAt(std::string_view path, double value, JsonValue start) {
    return orOutOfMemory(
        [&] {
            // Stays a real even for a whole number: 3.0 is written to JSON as 3.0, and
            // numberKindAt reports Real.
            Value content(value);
            return impl_->store(path, start, content) != nullptr;
        },
        false);
}

JsonValue JsonDoc::setNewArrayAt(std::string_view path, JsonValue start) {
    return orOutOfMemory(
        [&] {
            Value content(rapidjson::kArrayType);
            // The handle is made from the place store returns, not from content, which is gone
            // when the lambda ends.
            return impl_->handleOf(impl_->store(path, start, content));
        },
        JsonValue());
}

JsonValue JsonDoc::setJsonAt(std::string_view path, const std::string& text, std::uint32_t readFlags, JsonValue start) {
    // A store that cannot succeed is turned away before the text is parsed, which would otherwise
    // fill this document's arena for nothing.
    if (impl_->startValue(start) == nullptr || !validStorePath(path)) return JsonValue();
    return orOutOfMemory(
        [&] {
            impl_->scratchStack.reset();
            // Parsing allocates from this document's own arena, so the result can be moved into
            // the tree without a copy and outlives parsed.
            Document parsed(rapidjson::kNullType, &impl_->values, 1024, &impl_->scratchStack);
            Value content;
            // When parsing fails content remains null, and that null is stored. A handle in return
            // thus does not prove the text was valid JSON.
            if (impl_->parseInto(parsed, text.c_str(), text.size(), readFlags, impl_->scratchStack)) {
                content = static_cast<Value&>(parsed);
            }
            return impl_->handleOf(impl_->store(path, start, content));
        },
        JsonValue());
}

JsonValue JsonDoc::setDocAt(std::string_view path, const JsonDoc& other, JsonValue start) {
    if (impl_->startValue(start) == nullptr || !validStorePath(path)) return JsonValue();
    return orOutOfMemory(
        [&] {
            // Copy first: other may be this document, and the store may move its values.
            Value content;
            // An empty document, or a copy that fails, is stored as null instead of making the
            // call fail.
            if (other.impl_->hasRoot && !impl_->copyInto(content, other.impl_->document)) content.SetNull();
            return impl_->handleOf(impl_->store(path, start, content));
        },
        JsonValue());
}

JsonValue JsonDoc::setCopyAt(std::string_view path, const JsonDoc& other, std::string_view otherPath,
                             JsonValue otherStart) {
    if (impl_->startValue(JsonValue::root()) == nullptr || !validStorePath(path)) return JsonValue();
    return orOutOfMemory(
        [&] {
            Value content;
            // other may be this very document, so the source is found and copied before the store,
            // after which this pointer might no longer be valid. A source not found stores null.
            const Value* source = resolve(other.impl_->startValue(otherStart), otherPath, false);
            if (source != nullptr && !impl_->copyInto(content, *source)) content.SetNull();
            return impl_->handleOf(impl_->store(path, JsonValue::root(), content));
        },
        JsonValue());
}

// Runs shrink over every name and string; it changes the bytes in place and returns the new
// length, which must not exceed the old one, as there is no room to grow.
bool JsonDoc::shrinkTexts(TextShrink shrink, std::uint32_t flags) {
    Impl& impl = *impl_;
    if (!impl.hasRoot) return false;
    std::string copy;
    return orOutOfMemory(
        [&] {
            forEachString(impl.document, [&](Value& text) {
                const SizeType length = text.GetStringLength();
                if (impl.holdsInText(text)) {
                    // The text read in place is this instance's own, so its strings may be written.
                    char* const at = const_cast<char*>(text.GetString());
                    // The start stays and only the length drops, so the strings keep the order
                    // that releaseUnusedText checks.
                    text.SetString(rapidjson::StringRef(at, static_cast<SizeType>(shrink(at, length))));
                } else {
                    copy.assign(text.GetString(), length);
                    // Goes through copy because a short string lies inside the value that
                    // SetString is about to overwrite. The buffer is reused from one string to the
                    // next.
                    text.SetString(copy.data(), static_cast<SizeType>(shrink(copy.data(), length)), impl.values);
                }
            });
            // Set after the last string, so that the mode and the bytes change together.
            impl.takeTextMode(flags);
            return true;
        },
        [&] {
            // Some strings may be converted and others not, a mix no text mode describes, so the
            // whole document is dropped.
            clear();
            return false;
        });
}

bool JsonDoc::appendDocAt(const JsonDoc& other, std::string_view path) {
    return orOutOfMemory(
        [&] {
            // resolve returns a const pointer, but the value found belongs to this document, which
            // is not const here.
            Value* target = const_cast<Value*>(resolve(impl_->startValue(JsonValue::root()), path, true));
            if (target == nullptr) {
                Value emptyArray(rapidjson::kArrayType);
                target = impl_->store(path, JsonValue::root(), emptyArray);
                if (target == nullptr) return false;
            }
            // False does not always mean unchanged: an array just created for a missing path stays
            // when other turns out to be empty.
            if (!other.impl_->hasRoot || !target->IsArray()) return false;
            Value element;
            if (!impl_->copyInto(element, other.impl_->document)) return false;
            // The copy cannot have moved target: copies only allocate, they never touch existing values.
            impl_->generation = detail::nextGeneration();
            target->PushBack(element, impl_->values);
            return true;
        },
        false);
}

// ---- Writing ----

std::optional<std::string> JsonDoc::toJson(std::uint32_t flags) const {
    std::string text;
    if (!writeJson(text, flags)) return std::nullopt;
    return text;
}

bool JsonDoc::writeJson(std::string& out, std::uint32_t flags) const {
    // Clearing first means that a failure leaves out empty, whereas appendJson keeps what was
    // there before.
    out.clear();
    return appendJson(out, flags);
}

bool JsonDoc::appendJson(std::string& out, std::uint32_t flags) const {
    // An empty document has no JSON form, not even null: out is untouched and the result is false.
    if (!impl_->hasRoot) return false;
    return orOutOfMemory([&] { return appendValue(impl_->document, flags | (impl_->flags & JSON_ANSI_TEXT), out); },
                         false);
}

}  // namespace goods
