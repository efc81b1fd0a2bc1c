#include "converter/core/row_conversion.h"

#include "common/encoding.h"
#include "converter/core/converter_texts.h"
#include "converter/core/layout_detection.h"
#include "converter/core/layout_table.h"
#include "converter/core/record_building.h"

#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace goods::converter {
namespace {

// {"store":{"initDataObj":{"goods": record }}}, written around the record's own text: the same
// bytes as copying the record into a wrapper document, without the copy.
constexpr std::string_view wrapperHead = "{\"store\":{\"initDataObj\":{\"goods\":";
constexpr std::string_view wrapperTail = "}}}";

// A large row gives its documents back as soon as it is done with them, so that the source, the
// record and the record's text are not all held at once.
bool writeRecordFile(ReaderWorkspace& w, RecordEncoding encoding, bool largeSource) {
    if (largeSource) w.source.releaseMemory();
    w.output = wrapperHead;
    if (!w.record.appendJson(w.output, JSON_ANSI_TEXT)) return false;
    w.output += wrapperTail;
    if (largeSource) w.record.releaseMemory();
    if (encoding == RecordEncoding::Utf8) w.output = localToUtf8(w.output);
    return true;
}

// The same for a record a reader wrote as text.
void writeRecordText(ReaderWorkspace& w, std::string_view record, RecordEncoding encoding, bool largeSource) {
    if (largeSource) w.source.releaseMemory();
    w.output = wrapperHead;
    w.output += record;
    w.output += wrapperTail;
    if (encoding == RecordEncoding::Utf8) w.output = localToUtf8(w.output);
}

bool isAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Parses the data for the detection and leaves the parse for the reader. Text whose strings start
// with "\u" escapes is read strictly first, since the layouts that unescape need that parse; a
// strict parse of pure ASCII is the same as a GBK one, so other layouts take it as it is.
int detectPreparedLayout(const std::string& data, ReaderWorkspace& w) {
    w.prepared = PreparedSource::None;
    if (hasEscapedStringStart(data) && w.source.parse(data, 0)) {
        w.prepared = PreparedSource::Strict;
    } else if (w.source.parse(data, JSON_ANSI_TEXT)) {
        w.prepared = PreparedSource::Gbk;
    } else {
        return -1;
    }
    const int index = detectLayout(w.source);
    const Layout* layout = layoutAt(index);
    if (w.prepared == PreparedSource::Strict && (layout == nullptr || !layout->unescapes)) {
        w.prepared = isAscii(data) || w.source.parse(data, JSON_ANSI_TEXT) ? PreparedSource::Gbk : PreparedSource::None;
    }
    return index;
}

RowFaultForTesting& rowFault() {
    static RowFaultForTesting fault;
    return fault;
}

// layoutRead: set to the layout about to be read, so that a row that fails midway still names it.
RowConversion convertRowInMemory(std::string& data, int layoutIndex, ReaderWorkspace& w, RecordEncoding encoding,
                                 int& layoutRead) {
    w.prepared = PreparedSource::None;
    const bool largeSource = data.size() >= kLargeSourceBytes;
    if (layoutIndex == automaticLayoutIndex) {
        layoutIndex = detectPreparedLayout(data, w);
        if (layoutIndex < 0) {
            const bool parsed = w.source.typeAt("") != JsonValueType::None;
            return {RowConversion::Outcome::Failed,
                    parsed ? converterTexts().unknownLayout : converterTexts().jsonFailed, -1};
        }
    }
    const Layout* layout = layoutAt(layoutIndex);
    if (layout == nullptr) return {};
    layoutRead = layoutIndex;
    if (rowFault()) rowFault()(data);
    // A record is seldom longer than its source: room for it now saves growing it piece by piece.
    // The room is only address space until the record is written into it.
    w.output.clear();
    w.output.reserve(data.size() + 64);
    RowConversion result;
    result.layoutIndex = layoutIndex;
    if (layout->documentReader != nullptr) {
        result.status = layout->documentReader(data, w);
        if (!result.status.empty()) {
            result.outcome = RowConversion::Outcome::Failed;
            return result;
        }
    } else if (layout->textReader != nullptr) {
        // The text is the record writer's own output: read back and written again it would give
        // the same bytes, so it is saved as it stands.
        const RecordText record = layout->textReader(data, w);
        if (record.json.empty() || !record.named) {
            return {RowConversion::Outcome::Failed, converterTexts().noGoodsName, layoutIndex};
        }
        writeRecordText(w, record.json, encoding, largeSource);
        result.outcome = RowConversion::Outcome::Record;
        return result;
    } else {
        return {};
    }
    if (!writeRecordFile(w, encoding, largeSource))
        return {RowConversion::Outcome::Failed, converterTexts().saveFailed, layoutIndex};
    result.outcome = RowConversion::Outcome::Record;
    return result;
}

}  // namespace

RowConversion convertRow(std::string data, int layoutIndex, ReaderWorkspace& w, RecordEncoding encoding) {
    RowConversion result;
    int layoutRead = -1;
    if (ranInMemory([&] { result = convertRowInMemory(data, layoutIndex, w, encoding, layoutRead); })) return result;
    // What a failed row leaves behind is no use to the next one, and its memory is what ran out.
    std::string().swap(data);
    releaseWorkspaceMemory(w);
    return {RowConversion::Outcome::Failed, converterTexts().outOfMemory, layoutRead};
}

bool ranInMemory(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

void setRowFaultForTesting(RowFaultForTesting fault) { rowFault() = std::move(fault); }

}  // namespace goods::converter
