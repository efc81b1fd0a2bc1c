#include "converter/core/record_building.h"

#include "common/encoding.h"
#include "common/number_text.h"
#include "common/text.h"
#include "converter/core/converter_texts.h"

#include <limits>
#include <optional>

namespace goods::converter {

namespace {

// k for a name that is the decimal text of k (as std::to_string writes it), else none.
std::optional<std::uint32_t> numberNamed(std::string_view name) {
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

}  // namespace

SourceList::SourceList(const JsonDoc& source, JsonValue list)
    : source_(source), list_(list), size_(source.sizeAt("", list)) {
    isObject_ = source.typeAt("", list) == JsonValueType::Object;
    if (!isObject_ || size_ == 0) return;
    membersByNumber_.resize(size_);
    source.forEachMember(
        "",
        [&](std::string_view name, JsonValue value) {
            const std::optional<std::uint32_t> number = numberNamed(name);
            if (number && *number < size_ && membersByNumber_[*number].isNone()) membersByNumber_[*number] = value;
            return true;
        },
        list);
}

JsonValue SourceList::at(std::uint32_t k) const {
    if (k >= size_) return JsonValue();
    if (isObject_) return membersByNumber_[k];
    return source_.elementOf(list_, k);
}

void writeUrlGallery(const JsonDoc& source, std::string_view arrayPath, JsonTextWriter& out) {
    out.startArray();
    const SourceList elements(source, source.valueAt(arrayPath));
    for (std::uint32_t k = 0; k < elements.size(); ++k) {
        out.startObject();
        out.member("url", source.textOf(elements.at(k)));
        out.endObject();
    }
    out.endArray();
}

TypedImages typedImages(const JsonDoc& source, std::string_view arrayPath, VisitOrder order) {
    TypedImages images;
    const SourceList elements(source, source.valueAt(arrayPath));
    const std::uint32_t count = elements.size();
    for (std::uint32_t visited = 0; visited < count; ++visited) {
        const std::uint32_t k = order == VisitOrder::Forwards ? visited : count - 1 - visited;
        const JsonValue element = elements.at(k);
        // A missing element (a gap in a list written as an object) has no type and is dropped.
        const int type = source.intAt("type", element);
        if (type == 1) images.main.push_back(element);
        if (type == 2) images.detail.push_back(element);
    }
    return images;
}

std::string priceFromFen(const JsonDoc& source, std::string_view path, JsonValue start) {
    return formatHundredths(source.intAt(path, start));
}

std::int64_t randomizedQuantity(const JsonDoc& source, std::string_view path, JsonValue start) {
    const std::int64_t quantity = source.int64At(path, start);
    return quantity == 0 ? randomInt(0, 999) : quantity;
}

bool writeSpecPairsFromLists(ReaderWorkspace& w, JsonValue skuElement, bool requireEqualCounts, JsonTextWriter& out) {
    std::vector<std::string_view>& keys = w.keys;
    std::vector<std::string_view>& values = w.values;
    keys.clear();
    values.clear();
    splitTextInto(w.source.textViewAt("spec_keys", w.keyText, skuElement), ";", keys);
    splitTextInto(w.source.textViewAt("spec_values", w.valueText, skuElement), ";", values);
    if (values.size() < keys.size() || (requireEqualCounts && values.size() != keys.size())) return false;
    out.key("specs");
    out.startArray();
    for (std::size_t j = 0; j < keys.size(); ++j) {
        out.startObject();
        out.member("spec_key", keys[j]);
        out.member("spec_value", values[j]);
        out.endObject();
    }
    out.endArray();
    return true;
}

namespace {
void release(std::string& text) { std::string().swap(text); }
}  // namespace

bool hasEscapedStringStart(const std::string& data) {
    // Backslashes are rarer than quotes, so look for those first.
    for (std::size_t at = data.find("\\u"); at != std::string::npos; at = data.find("\\u", at + 2)) {
        if (at > 0 && data[at - 1] == '"') return true;
    }
    return false;
}

bool parseSource(std::string& data, ReaderWorkspace& w) {
    const bool parsed =
        w.prepared == PreparedSource::Gbk || w.source.parseInPlace(std::move(data), JSON_ANSI_TEXT, kLeanSourceBytes);
    w.prepared = PreparedSource::None;
    release(data);
    // A large source keeps only its strings while the record is written beside it.
    w.source.releaseUnusedText(kLeanSourceBytes);
    return parsed;
}

bool parseUnescapedSource(std::string& data, ReaderWorkspace& w) {
    // A document the detection read strictly came from text with such escapes (and may have taken
    // that text over).
    if (w.prepared != PreparedSource::Strict && !hasEscapedStringStart(data)) return parseSource(data, w);
    // Every text of the strict parse (its escapes already UTF-8 bytes) converted to GBK where it
    // stands: what writing the document out, converting that text and reading it again in the GBK
    // mode gives, without the two passes over the whole text. Read here, each text is converted as
    // soon as it is read; a document the detection already read is converted as a whole.
    const bool readBefore = w.prepared == PreparedSource::Strict;
    w.prepared = PreparedSource::None;
    const bool converted = readBefore
                               ? w.source.shrinkTexts(utf8TextToLocalInPlace, JSON_ANSI_TEXT)
                               : w.source.parseInPlaceShrinking(std::move(data), 0, utf8TextToLocalInPlace,
                                                                JSON_ANSI_TEXT, codePointToLocal, kLeanSourceBytes);
    release(data);
    if (!converted) {
        w.source.clear();
        return false;
    }
    w.source.releaseUnusedText(kLeanSourceBytes);
    return true;
}

std::string writeAddressGalleries(const JsonDoc& source, std::string_view mainImages, std::string_view detailImages,
                                  JsonTextWriter& out) {
    const ConverterTexts& texts = converterTexts();
    if (source.sizeAt(mainImages) == 0) return texts.noMainImages;
    out.key("topGallery");
    writeUrlGallery(source, mainImages, out);
    if (source.sizeAt(detailImages) == 0) return texts.noDetailImages;
    out.key("detailGallery");
    writeUrlGallery(source, detailImages, out);
    return {};
}

}  // namespace goods::converter
