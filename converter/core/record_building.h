#pragma once
// Building blocks the source readers share: image lists, SKU prices and quantities, spec pairs,
// copied values and the record's header members. Records are written straight as text.

#include "converter/core/layout_table.h"
#include "converter/core/reader_workspace.h"
#include "json/json_doc.h"
#include "json/json_text_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace goods::converter {

// The record object whose members writeMembers(out) writes: it returns "" when they are all
// written, or the status that stops the row (then the record has no text). The text is complete
// only once its writer is gone; this takes care of that for every reader. The text is written
// into the memory of the workspace's last record file, which comes back to it with this record:
// a record that grows into memory already touched needs no fresh pages. A large source's record
// goes to the workspace's largeRecord instead, where one is given.
template <class WriteMembers>
RecordText writeRecord(ReaderWorkspace& w, WriteMembers&& writeMembers) {
    RecordText record;
    const auto write = [&](JsonTextWriter& out) {
        out.startObject();
        record.status = writeMembers(out);
        if (record.status.empty()) out.endObject();
        record.nesting = out.deepestNesting();
    };
    if (recordGoesToPieces(w)) {
        record.streamed = true;
        JsonTextWriter out(*w.largeRecord, JSON_ANSI_TEXT);
        write(out);
        return record;
    }
    record.json.swap(w.output);
    record.json.clear();
    // A large record is given room for the source's length up front: grown by doubling, it would
    // hold its old and new copies at once, beside the source document, at the row's peak. Room not
    // written to is never touched.
    if (w.sourceBytes >= kLeanSourceBytes) record.json.reserve(w.sourceBytes);
    {
        JsonTextWriter out(record.json, JSON_ANSI_TEXT);
        write(out);
    }
    if (!record.status.empty()) {
        record.json.swap(w.output);
        w.output.clear();
    }
    return record;
}

// The elements of a source list as the readers number them: element k of an array, or, of an
// object, its first member named k (what the path "k" finds). An object's members are sorted out
// in one pass, so reading all n elements takes n steps, not n searches through the whole object.
class SourceList {
public:
    SourceList(const JsonDoc& source, JsonValue list);
    // Element count of an array, member count of an object, 0 for anything else.
    std::uint32_t size() const { return size_; }
    // The element numbered k; an empty handle when there is none.
    JsonValue at(std::uint32_t k) const;

private:
    const JsonDoc& source_;
    JsonValue list_;
    std::uint32_t size_ = 0;
    bool isObject_ = false;
    std::vector<JsonValue> membersByNumber_;  // an object's members named 0 .. size-1
};

// An array of one {"url": text} item per element of the source array at arrayPath (an element
// that is not a string gives its text), in order.
void writeUrlGallery(const JsonDoc& source, std::string_view arrayPath, JsonTextWriter& out);

// The image objects of the array at arrayPath with "type" 1 (main pictures) and with "type" 2
// (detail pictures), in visiting order; others are dropped. Backwards visits from the last.
enum class VisitOrder { Forwards, Backwards };
struct TypedImages {
    std::vector<JsonValue> main;
    std::vector<JsonValue> detail;
};
TypedImages typedImages(const JsonDoc& source, std::string_view arrayPath, VisitOrder order);

// A price in fen, read as a 32-bit integer, as yuan text the way "%.13g" writes it: 3990 -> "39.9".
std::string priceFromFen(const JsonDoc& source, std::string_view path, JsonValue start);

// The stock at path; a stock of 0 (also a missing one) becomes a random whole number from 0 to 999.
std::int64_t randomizedQuantity(const JsonDoc& source, std::string_view path, JsonValue start);

// The member "specs": the SKU's "spec_keys"/"spec_values" texts split at ";" into
// {"spec_key","spec_value"} pairs (of w.source). False (and nothing written) when there are fewer values than
// keys, or, with requireEqualCounts, when the counts differ at all.
bool writeSpecPairsFromLists(ReaderWorkspace& w, JsonValue skuElement, bool requireEqualCounts, JsonTextWriter& out);

// Whether some string of the data starts with a "\u" escape (a quote directly followed by it).
bool hasEscapedStringStart(const std::string& data);

// Parses the row's data into workspace.source in the GBK text mode (or takes the parse the
// layout detection made), then releases the data: the document holds everything from then on, and
// a large file need not be held twice.
bool parseSource(std::string& data, ReaderWorkspace& workspace);

// The same for the layouts whose producers escape every character: data whose strings start with
// a "\u" escape is read strictly, written back with each escape as its UTF-8 bytes, converted to
// GBK and parsed again; data that does not read strictly fails.
bool parseUnescapedSource(std::string& data, ReaderWorkspace& workspace);

// The members "topGallery" and "detailGallery" from two arrays of image addresses; a missing or
// empty array gives the status that stops the reader.
std::string writeAddressGalleries(const JsonDoc& source, std::string_view mainImages, std::string_view detailImages,
                                  JsonTextWriter& out);

}  // namespace goods::converter
