// libFuzzer target: one row through the converter's row conversion. The first byte picks the
// layout (one of the ten, or detection from the data) and the record encoding; the rest is the
// row's data. Every record the conversion gives must read back as JSON (GBK records in the GBK
// text mode, UTF-8 records strictly), and a worker's workspace reused for the same row must give
// the same bytes again (with the same random draws: some layouts make up missing stock numbers).

#include "common/text.h"
#include "converter/core/layout_table.h"
#include "converter/core/reader_workspace.h"
#include "converter/core/row_conversion.h"
#include "json/json_doc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using goods::converter::RecordEncoding;
using goods::converter::RowConversion;

// The ten layouts come before the empty entry; one more choice stands for detection.
constexpr unsigned kLayoutChoices = goods::converter::emptyLayoutIndex + 1;

void check(bool property) {
    if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = (data[0] & 0x7Fu) % kLayoutChoices;
    const int layoutIndex =
        choice == goods::converter::emptyLayoutIndex ? goods::converter::automaticLayoutIndex : static_cast<int>(choice);
    const RecordEncoding encoding = (data[0] & 0x80u) != 0 ? RecordEncoding::Utf8 : RecordEncoding::Gbk;
    const std::string row(reinterpret_cast<const char*>(data + 1), size - 1);

    goods::converter::ReaderWorkspace workspace;
    goods::seedRandom(1);
    const RowConversion first = goods::converter::convertRow(row, layoutIndex, workspace, encoding);
    const std::string firstOutput = first.outcome == RowConversion::Outcome::Record ? workspace.output : std::string();
    // A layout always has a reader, so every row ends as a record or a failure with its reason.
    check(first.outcome != RowConversion::Outcome::NoReader);
    check(first.outcome == RowConversion::Outcome::Record || !first.status.empty());

    if (first.outcome == RowConversion::Outcome::Record) {
        check(first.layoutIndex >= 0 && first.layoutIndex < goods::converter::emptyLayoutIndex);
        if (layoutIndex != goods::converter::automaticLayoutIndex) check(first.layoutIndex == layoutIndex);
        goods::JsonDoc saved;
        const std::uint32_t flags = encoding == RecordEncoding::Gbk ? goods::JSON_ANSI_TEXT : 0u;
        check(saved.parse(firstOutput, flags));
        check(saved.typeAt("store/initDataObj/goods") == goods::JsonValueType::Object);
    }

    // The same workspace again, as a conversion worker keeps it from one row to the next.
    goods::seedRandom(1);
    const RowConversion again = goods::converter::convertRow(row, layoutIndex, workspace, encoding);
    check(again.outcome == first.outcome && again.layoutIndex == first.layoutIndex && again.status == first.status);
    if (again.outcome == RowConversion::Outcome::Record) check(workspace.output == firstOutput);
    return 0;
}
