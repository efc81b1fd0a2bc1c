#pragma once
// What a reader works in. A worker keeps one workspace for all its rows, so each document and text
// reuses the memory of the row before. Records are written straight as text, not built as
// documents.

#include "common/regex_matcher.h"
#include "json/json_doc.h"
#include "json/json_text_writer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace goods::converter {

// What the source document already holds for the row being read, when the layout detection has
// parsed it before the reader runs.
enum class PreparedSource {
    None,    // nothing: the reader parses the data itself
    Gbk,     // the data parsed in the GBK text mode
    Strict,  // the data parsed strictly (valid UTF-8), ready for the "\u" conversion
};

struct ReaderWorkspace {
    JsonDoc source;      // the row's data
    JsonDoc specs;       // one SKU's spec list, where a layout renames it as text
    std::string output;  // the RecordFile text of the row
    // The memory a record file's text is converted into, to another encoding; it and output trade
    // places after each conversion, so both keep their memory from row to row.
    std::string convertedOutput;
    // Pieces of one SKU's texts, reused from SKU to SKU: texts made for values that are no
    // strings, and the pieces a text is split into.
    std::string keyText, valueText;
    std::vector<std::string_view> keys, values;
    RegexMatcher descriptionPictures;  // keeps its compiled pattern from row to row
    PreparedSource prepared = PreparedSource::None;
    std::size_t sourceBytes = 0;  // the length of the row's data as it came
    // When set, the RecordFile text of a source of at least kLeanSourceBytes goes here as it is
    // written, instead of into output: such a record is never held whole beside its document.
    TextPieces* largeRecord = nullptr;
};

// A source at least this long leaves buffers worth giving back: its row drops each document as
// soon as it is done with it, and a worker gives back all of its memory before its next row.
inline constexpr std::size_t kLargeSourceBytes = std::size_t{4} << 20;

// A source at least this long is held lean: its text is read packed (its strings move to its front
// and the text read past is given back as it goes), the source document then keeps only its
// strings, and the record goes to ReaderWorkspace::largeRecord as it is written (or, kept in
// memory, gets its room up front).
inline constexpr std::size_t kLeanSourceBytes = std::size_t{1} << 20;

// Whether the row's record goes to the workspace's largeRecord as it is written.
inline bool recordGoesToPieces(const ReaderWorkspace& w) {
    return w.largeRecord != nullptr && w.sourceBytes >= kLeanSourceBytes;
}

// Gives every document's and text's memory back; the workspace stays usable.
inline void releaseWorkspaceMemory(ReaderWorkspace& w) {
    w.source.releaseMemory();
    w.specs.releaseMemory();
    std::string().swap(w.output);
    std::string().swap(w.convertedOutput);
    w.descriptionPictures = RegexMatcher();
    w.prepared = PreparedSource::None;
}

}  // namespace goods::converter
