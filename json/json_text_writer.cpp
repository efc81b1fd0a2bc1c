// JsonTextWriter: compact JSON written straight into a string, value by value, by the same writer as
// JsonDoc's, so with the same bytes; and copies of a document's values written into it.
#include "json/json_text_writer.h"

#include "json/detail/doc_impl.h"
#include "json/detail/record_writer.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace goods {

using detail::RecordWriter;
using detail::SizeType;
using detail::StringSink;
using detail::Value;

struct JsonTextWriter::Impl {
    template <class Out>
    Impl(Out& out, bool gbkText) : sink(out) {
        if (gbkText) {
            gbk.emplace(sink);
        } else {
            plain.emplace(sink);
        }
    }
    // Calls step with whichever writer the flags chose.
    template <class Step>
    void with(const Step& step) {
        if (gbk) {
            step(*gbk);
        } else {
            step(*plain);
        }
    }

    StringSink sink;
    std::optional<RecordWriter<true>> gbk;
    std::optional<RecordWriter<false>> plain;
};

JsonTextWriter::JsonTextWriter(std::string& out, std::uint32_t flags)
    : impl_(std::make_unique<Impl>(out, (flags & JSON_ANSI_TEXT) != 0)) {}
JsonTextWriter::JsonTextWriter(TextPieces& pieces, std::uint32_t flags)
    : impl_(std::make_unique<Impl>(pieces, (flags & JSON_ANSI_TEXT) != 0)) {}

// The writers go before the sink, which then hands its last bytes over.
JsonTextWriter::~JsonTextWriter() = default;

void JsonTextWriter::startObject() {
    impl_->with([](auto& writer) { writer.StartObject(); });
}
void JsonTextWriter::endObject() {
    impl_->with([](auto& writer) { writer.EndObject(); });
}
void JsonTextWriter::startArray() {
    impl_->with([](auto& writer) { writer.StartArray(); });
}
void JsonTextWriter::endArray() {
    impl_->with([](auto& writer) { writer.EndArray(); });
}
void JsonTextWriter::key(std::string_view name) {
    impl_->with([&](auto& writer) { writer.Key(name.data(), static_cast<SizeType>(name.size())); });
}
void JsonTextWriter::text(std::string_view value) {
    impl_->with([&](auto& writer) { writer.String(value.data(), static_cast<SizeType>(value.size())); });
}
// Numbers go through a value, as a stored one would: the same kind, so the same digits.
void JsonTextWriter::integer(std::int64_t value) {
    impl_->with([&](auto& writer) { Value(value).Accept(writer); });
}
namespace {
// Prices come as whole hundredths (fen as yuan). A nonzero real that is count / 100 for a count
// below 10^6 in size is written from the count's digits: "12.5", "0.05", "-3.0", the engine's
// shortest form of the same real (a test holds the two together over that whole range). 0 for any
// other real, which the engine writes.
std::size_t hundredthsText(double value, char* out) {
    if (!(value > -1e4 && value < 1e4) || value == 0) return 0;
    const double scaled = value * 100.0;
    const auto count = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (static_cast<double>(count) / 100.0 != value) return 0;
    char* p = out;
    if (count < 0) *p++ = '-';
    const auto magnitude = static_cast<std::uint32_t>(count < 0 ? -count : count);
    p = std::to_chars(p, p + 8, magnitude / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + magnitude % 100 / 10);
    if (magnitude % 10 != 0) *p++ = static_cast<char>('0' + magnitude % 10);
    return static_cast<std::size_t>(p - out);
}
}  // namespace

void JsonTextWriter::real(double value) {
    char digits[16];
    if (const std::size_t length = hundredthsText(value, digits); length != 0) {
        impl_->with([&](auto& writer) { writer.Raw(digits, length, rapidjson::kNumberType); });
        return;
    }
    impl_->with([&](auto& writer) { Value(value).Accept(writer); });
}
void JsonTextWriter::null() {
    impl_->with([](auto& writer) { writer.Null(); });
}
std::size_t JsonTextWriter::deepestNesting() const {
    return impl_->gbk ? impl_->gbk->deepestNesting() : impl_->plain->deepestNesting();
}
void JsonTextWriter::valueText(std::string_view json, std::size_t levels) {
    impl_->with([&](auto& writer) { writer.Raw(json.data(), json.size(), rapidjson::kObjectType, levels); });
}
void JsonTextWriter::appendText(std::string& out, std::string_view text, std::uint32_t flags) {
    detail::AppendSink sink(out);
    if ((flags & JSON_ANSI_TEXT) != 0) {
        detail::writeJsonString<true>(sink, text.data(), text.size());
    } else {
        detail::writeJsonString<false>(sink, text.data(), text.size());
    }
}
namespace {
// Forwards a value's events to a writer, its names and strings changed on the way.
template <class Writer>
class ChangingHandler {
public:
    ChangingHandler(Writer& writer, JsonTextWriter::TextChange change) : writer_(writer), change_(change) {}
    bool Null() { return writer_.Null(); }
    bool Bool(bool value) { return writer_.Bool(value); }
    bool Int(int value) { return writer_.Int(value); }
    bool Uint(unsigned value) { return writer_.Uint(value); }
    bool Int64(std::int64_t value) { return writer_.Int64(value); }
    bool Uint64(std::uint64_t value) { return writer_.Uint64(value); }
    bool Double(double value) { return writer_.Double(value); }
    bool String(const char* text, SizeType length, bool) {
        const std::string_view changed = change_(std::string_view(text, length), scratch_);
        return writer_.String(changed.data(), static_cast<SizeType>(changed.size()));
    }
    bool Key(const char* text, SizeType length, bool) {
        const std::string_view changed = change_(std::string_view(text, length), scratch_);
        return writer_.Key(changed.data(), static_cast<SizeType>(changed.size()));
    }
    bool StartObject() { return writer_.StartObject(); }
    bool EndObject(SizeType count) { return writer_.EndObject(count); }
    bool StartArray() { return writer_.StartArray(); }
    bool EndArray(SizeType count) { return writer_.EndArray(count); }

private:
    Writer& writer_;
    JsonTextWriter::TextChange change_;
    std::string scratch_;
};
}  // namespace

void JsonTextWriter::copyChanged(const JsonDoc& doc, JsonValue value, TextChange change) {
    const Value* found = doc.impl_->startValue(value);
    impl_->with([&](auto& writer) {
        if (found == nullptr) {
            writer.Null();
        } else {
            ChangingHandler handler(writer, change);
            found->Accept(handler);
        }
    });
}

void JsonTextWriter::copyOf(const JsonDoc& doc, JsonValue value) {
    const Value* found = doc.impl_->startValue(value);
    impl_->with([&](auto& writer) {
        if (found == nullptr) {
            writer.Null();
        } else {
            found->Accept(writer);
        }
    });
}

}  // namespace goods
