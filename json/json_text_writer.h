#pragma once
// JsonTextWriter: writes compact JSON straight into a string, value by value, with the same bytes
// JsonDoc::writeJson gives for the same values and flags (escapes, GBK characters kept whole). For
// readers that build a long list of small objects, where building each one as a document and
// copying it into the next costs more than the conversion itself.
//
// Commas and colons are placed by the writer; keys and values must alternate inside an object.
// The text in out is complete once the writer is destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "json/json_doc.h"

namespace goods {

// Where a writer's text can go instead of a string: in pieces of up to the writer's buffer
// (64 KB; more only for a value longer than that), in order, so that a long text never has to be
// held whole. put must not throw: it keeps any failure to itself.
class TextPieces {
public:
    virtual void put(std::string_view piece) = 0;

protected:
    ~TextPieces() = default;
};

class JsonTextWriter {
public:
    // Appends to out; flags as for JsonDoc::writeJson (JSON_ANSI_TEXT: texts are GBK).
    JsonTextWriter(std::string& out, std::uint32_t flags);
    // The same bytes handed to pieces as they are written; the last ones once the writer is gone.
    JsonTextWriter(TextPieces& pieces, std::uint32_t flags);
    ~JsonTextWriter();
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

    void startObject();
    void endObject();
    void startArray();
    void endArray();
    void key(std::string_view name);
    void text(std::string_view value);
    void integer(std::int64_t value);
    void real(double value);
    void null();
    // The value a handle of doc refers to, whole (null when there is none): the bytes a copy of
    // it stored in another document is written as.
    void copyOf(const JsonDoc& doc, JsonValue value);
    // The same with every member name and string passed through change first: change(text,
    // scratch) gives the text to write, text itself or one it made in scratch. Numbers, literals
    // and the nesting are written as they are.
    using TextChange = std::string_view (*)(std::string_view text, std::string& scratch);
    void copyChanged(const JsonDoc& doc, JsonValue value, TextChange change);
    // A value given as compact JSON text, composed of texts this writer (with the same flags) or
    // appendText wrote, copied as it stands: for values a reader composes once and writes over
    // and over. levels: the most arrays and objects open at once in it, its own included, as
    // deepestNesting counts them (1 for an object whose members hold no arrays or objects).
    void valueText(std::string_view json, std::size_t levels);
    // Appends text to out as the JSON string text(text) writes with these flags (JSON_ANSI_TEXT:
    // GBK): for a reader that composes an object's text itself and gives it to valueText.
    static void appendText(std::string& out, std::string_view text, std::uint32_t flags);
    // The most arrays and objects open at once in what was written so far, copies included: a
    // text nested deeper than JsonDoc::maxNestingDepth is one JsonDoc does not read back.
    std::size_t deepestNesting() const;
    // A member with a text value.
    void member(std::string_view name, std::string_view value) {
        key(name);
        text(value);
    }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace goods
