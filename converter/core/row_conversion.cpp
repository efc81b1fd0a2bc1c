#include "converter/core/row_conversion.h"

#include "common/byte_scans.h"
#include "common/encoding.h"
#include "common/out_of_memory.h"
#include "converter/core/converter_texts.h"
#include "converter/core/layout_detection.h"
#include "converter/core/layout_table.h"
#include "converter/core/record_building.h"

#include <string_view>
#include <utility>

namespace goods::converter {
namespace {

// {"store":{"initDataObj":{"goods": record }}}, written around the record's own text: the same
// bytes as copying the record into a wrapper document, without the copy.
constexpr std::string_view wrapperHead = "{\"store\":{\"initDataObj\":{\"goods\":";
constexpr std::string_view wrapperTail = "}}}";
// The objects the wrapper opens around the record.
constexpr std::size_t wrapperLevels = 3;

// Wraps the record text into the record file's text, in the chosen encoding: in place, so the
// record is not held twice. A large row gives its source document back first.
void writeRecordFile(ReaderWorkspace& w, std::string&& record, RecordEncoding encoding, bool largeSource) {
    if (largeSource) w.source.releaseMemory();
    w.output = std::move(record);
    w.output.insert(0, wrapperHead);
    w.output += wrapperTail;
    if (encoding == RecordEncoding::Utf8) {
        localToUtf8Into(w.output, w.convertedOutput);
        w.output.swap(w.convertedOutput);
        // A large row keeps nothing it does not need: the text before its conversion goes.
        if (largeSource) std::string().swap(w.convertedOutput);
    }
}

// Whether text may hold the escape of a low surrogate ("\uDC00" to "\uDFFF", any case), alone or
// in a pair: the one escape of ASCII text that a strict parse refuses (when alone) and a GBK parse
// takes.
bool mayHoldLowSurrogateEscape(std::string_view text) {
    for (std::size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 2)) {
        if (text.size() - at < 4 || (text[at + 2] != 'd' && text[at + 2] != 'D')) continue;
        const char third = text[at + 3];
        if ((third >= 'c' && third <= 'f') || (third >= 'C' && third <= 'F')) return true;
    }
    return false;
}

// Parses the data for the detection and leaves the parse for the reader. Text whose strings start
// with "\u" escapes is read strictly first, since the layouts that unescape need that parse; a
// strict parse of pure ASCII is the same as a GBK one, so other layouts take it as it is. Text
// without such escapes is read in place (the document takes the data over); so is ASCII text with
// them whose strict parse cannot fail where a GBK one would succeed. Other text with them is read
// from a copy, since the reader may look at the data again.
int detectPreparedLayout(std::string& data, ReaderWorkspace& w) {
    w.prepared = PreparedSource::None;
    const bool escapedStart = hasEscapedStringStart(data);
    const bool ascii = escapedStart && allAscii(data);
    if (ascii && !mayHoldLowSurrogateEscape(data)) {
        if (!w.source.parseInPlace(std::move(data), 0, kLeanSourceBytes)) return -1;
        w.prepared = PreparedSource::Strict;
    } else if (escapedStart && w.source.parse(data, 0)) {
        w.prepared = PreparedSource::Strict;
    } else if (escapedStart ? w.source.parse(data, JSON_ANSI_TEXT)
                            : w.source.parseInPlace(std::move(data), JSON_ANSI_TEXT, kLeanSourceBytes)) {
        w.prepared = PreparedSource::Gbk;
    } else {
        return -1;
    }
    const int index = detectLayout(w.source);
    const Layout* layout = layoutAt(index);
    if (w.prepared == PreparedSource::Strict && (layout == nullptr || !layout->unescapes)) {
        w.prepared = ascii || w.source.parse(data, JSON_ANSI_TEXT) ? PreparedSource::Gbk : PreparedSource::None;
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
    w.sourceBytes = data.size();
    const bool largeSource = data.size() >= kLargeSourceBytes;
    // The parse may take the data over; the test seam looks at it as it came.
    const std::string dataForFault = rowFault() ? data : std::string();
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
    if (rowFault()) rowFault()(dataForFault);
    if (layout->reader == nullptr) return {};  // the empty entry: its rows are left alone
    RowConversion result;
    result.layoutIndex = layoutIndex;
    if (recordGoesToPieces(w)) w.largeRecord->put(wrapperHead);
    RecordText record = layout->reader(data, w);
    // The source document (and the text it was read from in place) is done with: its memory is
    // rewound for the next row, and the text given back before the next file is read.
    w.source.clear();
    if (!record.status.empty()) {
        result.outcome = RowConversion::Outcome::Failed;
        result.status = std::move(record.status);
        return result;
    }
    // Values copied from a source nested near the layer's limit land deeper in the record than in
    // the source: such a record would be one that no reader of the layer, the converter's own
    // included, takes back. It is not written.
    if (record.nesting + wrapperLevels > static_cast<std::size_t>(JsonDoc::maxNestingDepth)) {
        w.output = std::move(record.json);  // its memory serves the next row
        w.output.clear();
        result.outcome = RowConversion::Outcome::Failed;
        result.status = converterTexts().nestedTooDeep;
        return result;
    }
    if (record.streamed) {
        w.largeRecord->put(wrapperTail);
        if (largeSource) w.source.releaseMemory();
        result.streamed = true;
    } else {
        writeRecordFile(w, std::move(record.json), encoding, largeSource);
    }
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

void setRowFaultForTesting(RowFaultForTesting fault) { rowFault() = std::move(fault); }

}  // namespace goods::converter
