#include "converter/core/row_conversion.h"

#include "common/encoding.h"
#include "converter/core/converter_texts.h"
#include "converter/core/layout_table.h"

#include <string_view>

namespace goods::converter {
namespace {

// {"store":{"initDataObj":{"goods": record }}}, written around the record's own text: the same
// bytes as copying the record into a wrapper document, without the copy.
constexpr std::string_view wrapperHead = "{\"store\":{\"initDataObj\":{\"goods\":";
constexpr std::string_view wrapperTail = "}}}";

bool writeRecordFile(ReaderWorkspace& w, RecordEncoding encoding) {
    w.output = wrapperHead;
    if (!w.record.appendJson(w.output, JSON_ANSI_TEXT)) return false;
    w.output += wrapperTail;
    if (encoding == RecordEncoding::Utf8) w.output = localToUtf8(w.output);
    return true;
}

}  // namespace

RowConversion convertRow(std::string data, int layoutIndex, ReaderWorkspace& w, RecordEncoding encoding) {
    const Layout* layout = layoutAt(layoutIndex);
    if (layout == nullptr) return {};
    // A record is seldom longer than its source: room for it now saves growing it piece by piece.
    w.output.clear();
    w.output.reserve(data.size() + 64);
    RowConversion result;
    if (layout->documentReader != nullptr) {
        result.status = layout->documentReader(data, w);
        if (!result.status.empty()) {
            result.outcome = RowConversion::Outcome::Failed;
            return result;
        }
    } else if (layout->textReader != nullptr) {
        const std::string recordText = layout->textReader(data, w);
        if (!w.record.parse(recordText, JSON_ANSI_TEXT) || w.record.textAt("goodsName").empty()) {
            return {RowConversion::Outcome::Failed, converterTexts().noGoodsName};
        }
    } else {
        return {};
    }
    if (!writeRecordFile(w, encoding)) return {RowConversion::Outcome::Failed, converterTexts().saveFailed};
    result.outcome = RowConversion::Outcome::Record;
    return result;
}

}  // namespace goods::converter
