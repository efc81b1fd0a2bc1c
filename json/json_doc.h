#pragma once
// JsonDoc: one mutable JSON document, read and written by slash paths, with texts kept as the
// program's GBK byte strings.
//
// Paths: "result/sku_list", "data/item/images/" + index, ... Each segment names an object member
// (bytes compared exactly) or, under an array, a 0-based decimal index; "~0" and "~1" stand for
// "~" and "/". The empty path is the start value itself for valueAt, typeAt, numberKindAt and
// sizeAt; everywhere else it names the member whose key is the empty string.
//
// Text mode: with JSON_ANSI_TEXT texts are GBK, their characters as common/gbk.h says, on reading
// and on writing: a second byte of '\\' neither escapes nor is escaped, and a byte that starts no
// double-byte character (0x80, 0xFF, a lead before a quote) stands alone, so it never swallows a
// closing quote. Without it, strings read must be valid UTF-8 and every byte is judged alone.
//
// Reading is strict (no comments, trailing commas, NaN or content after the document, zero bytes
// included). Documents nested deeper than maxNestingDepth levels are refused.
//
// Failures never throw: reads give empty results (0, "", false, none), stores give false or an
// empty handle and leave the document as it was.
//
// Memory: a JsonDoc keeps the memory of its last document when it is parsed again or cleared, so a
// worker that reuses one instance per role across many files does not pay for fresh memory each
// time. releaseMemory() gives it back.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace goods {

inline constexpr std::uint32_t JSON_ANSI_TEXT = 0x40000000u;

enum class JsonValueType : int {
    None = 0,  // no value: path missing, or the document is empty
    Null = 2,
    Boolean = 3,
    Number = 4,
    String = 5,
    Array = 6,
    Object = 7,
};

enum class JsonNumberKind : int {
    NotNumber = 0,
    Real = 100,
    Integer = 101,
};

// A reference to one value inside a JsonDoc, used as the start of a path.
// It stays valid until its document is parsed again, cleared, destroyed or changed by a store;
// a stale handle, an empty handle, or a handle of another document reads as "no value".
class JsonValue {
public:
    JsonValue() = default;

    // The start value meaning "the document's root"; the default of every path operation.
    static constexpr JsonValue root() { return JsonValue(Kind::Root, nullptr, 0); }

    bool isNone() const { return kind_ == Kind::None; }
    explicit operator bool() const { return !isNone(); }

private:
    friend class JsonDoc;
    enum class Kind : std::uint8_t { None, Root, Value };
    constexpr JsonValue(Kind kind, const void* value, std::uint64_t generation)
        : kind_(kind), value_(value), generation_(generation) {}

    Kind kind_ = Kind::None;
    const void* value_ = nullptr;
    std::uint64_t generation_ = 0;
};

class JsonDoc {
public:
    static constexpr int maxNestingDepth = 1000;

    JsonDoc();
    ~JsonDoc();
    JsonDoc(JsonDoc&& other) noexcept;
    JsonDoc& operator=(JsonDoc&& other) noexcept;
    JsonDoc(const JsonDoc&) = delete;
    JsonDoc& operator=(const JsonDoc&) = delete;

    // Replaces the content with the document parsed from text; on failure the instance is empty.
    // The flags are kept: their JSON_ANSI_TEXT bit is the document's text mode from then on.
    bool parse(const std::string& text, std::uint32_t flags = 0);
    bool parse(const char* zeroTerminatedText, std::uint32_t flags = 0);  // the text ends at its zero
    // The same reading of a text the document takes over and parses where it stands: its strings
    // point into that text instead of being copied (faster, and about half the memory for text-heavy
    // documents). The text is kept, changed, with the document until the next parse, clear or
    // releaseMemory.
    // A text of at least packedFrom bytes is read lean: each string moves down to the front of the
    // text as soon as it is read (a short one into its own value, as releaseUnusedText would move
    // it), and the memory of the text read past is given back to the system on the way (where the
    // system allows it), so that a large text never stands whole beside the values read from it.
    // The document reads and writes the same; a short text is not worth the moves.
    static constexpr std::size_t neverPacked = SIZE_MAX;
    bool parseInPlace(std::string&& text, std::uint32_t flags = 0, std::size_t packedFrom = neverPacked);
    void clear();
    bool isEmpty() const;
    std::uint32_t flags() const;
    void releaseMemory();
    // For a document read in place from a text of at least smallestText bytes: moves its strings
    // to the front of that text and gives the memory of the rest back to the system where the
    // system allows it (Linux), or the whole text when no string is left in it. A large document
    // then holds little more than its strings and values.
    void releaseUnusedText(std::size_t smallestText);

    // ---- Reading ----
    JsonValue valueAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    JsonValueType typeAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    JsonNumberKind numberKindAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    // Element count of an array, member count of an object, 0 for anything else.
    std::uint32_t sizeAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    // A non-empty string as it is; else "真"/"假" for booleans, decimal for integers, "%.13g"
    // (three-digit exponent) for reals, compact JSON for arrays and objects, "" otherwise.
    std::string textAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    // The same text as a view: into the document for a string (valid until the document
    // changes), else into scratch, which holds the text made for any other value.
    std::string_view textViewAt(std::string_view path, std::string& scratch, JsonValue start = JsonValue::root()) const;
    // Integers wrap to the width, reals truncate toward zero, strings are read as a leading
    // decimal integer ("12ab" is 12); anything else is 0.
    std::int32_t intAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    std::int64_t int64At(std::string_view path, JsonValue start = JsonValue::root()) const;
    // Numbers as they are, strings read as a leading decimal number; anything else is 0.
    double realAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    // The name of the index-th member (from 0) of the object at path; "" for anything else.
    std::string memberNameAt(std::string_view path, std::uint32_t index, JsonValue start = JsonValue::root()) const;
    // Calls visit(name, value) for each member of the object at path, in order, until it returns
    // false: one pass over the members, where memberNameAt and then a lookup by that name would
    // search the object from its start for every member. False when there is no object at path.
    using MemberVisitor = std::function<bool(std::string_view name, JsonValue value)>;
    bool forEachMember(std::string_view path, const MemberVisitor& visit, JsonValue start = JsonValue::root()) const;
    // textAt and extractAt of the value a handle refers to itself (for them the empty path names
    // the member ""), so an element found once need not be looked up again by name.
    std::string textOf(JsonValue value) const;
    bool extractValue(JsonValue value, JsonDoc& target) const;
    // The value of the index-th member (from 0) of the object at path; none for anything else. With
    // memberNameAt it walks an object once, where a path per member would search it each time.
    JsonValue memberValueAt(std::string_view path, std::uint32_t index, JsonValue start = JsonValue::root()) const;
    // The index-th element (from 0) of the array a handle refers to, as valueAt of the index's
    // digits finds it, without writing and reading them; none for anything else.
    JsonValue elementOf(JsonValue array, std::uint32_t index) const;
    // The value of the member named name (exactly, as it stands) of the object a handle refers
    // to: what a path of that one name finds, without reading a path. None for anything else.
    JsonValue memberOf(JsonValue object, std::string_view name) const;
    // textViewAt of the value a handle refers to itself.
    std::string_view textViewOf(JsonValue value, std::string& scratch) const;
    // True only for the literal true.
    bool boolAt(std::string_view path, JsonValue start = JsonValue::root()) const;
    // Compact JSON of the value, written in the document's text mode OR-ed with flags.
    std::optional<std::string> jsonAt(std::string_view path, std::uint32_t flags = 0,
                                      JsonValue start = JsonValue::root()) const;
    // Makes target's whole document a copy of the value at path (with this document's flags);
    // a missing value leaves target empty and gives false.
    bool extractAt(std::string_view path, JsonDoc& target, JsonValue start = JsonValue::root()) const;

    // ---- Building ----
    // Stores create missing parents: a member is appended to an object, nulls are appended to an
    // array up to an index ("-" appends one), and a value of another kind on the way becomes an
    // array (index segment) or an object. A member that is stored again keeps its position.
    // The empty path, an empty segment or a bad "~" escape changes nothing and fails.
    bool setTextAt(std::string_view path, std::string_view text, JsonValue start = JsonValue::root());
    bool setInt64At(std::string_view path, std::int64_t value, JsonValue start = JsonValue::root());
    bool setRealAt(std::string_view path, double value, JsonValue start = JsonValue::root());
    JsonValue setNewArrayAt(std::string_view path, JsonValue start = JsonValue::root());
    // Stores the document parsed from text (null when it does not parse).
    JsonValue setJsonAt(std::string_view path, const std::string& text, std::uint32_t readFlags,
                        JsonValue start = JsonValue::root());
    // Stores a deep copy of other's root (null when other is empty); other may be this document.
    JsonValue setDocAt(std::string_view path, const JsonDoc& other, JsonValue start = JsonValue::root());
    // Stores a deep copy of other's value at otherPath (null when there is none); other may be
    // this document.
    JsonValue setCopyAt(std::string_view path, const JsonDoc& other, std::string_view otherPath,
                        JsonValue otherStart = JsonValue::root());
    // Appends a deep copy of other's root to the array at path (the root for the empty path),
    // creating an empty array there first when nothing is there. False when other is empty or
    // the value at path is not an array.
    bool appendDocAt(const JsonDoc& other, std::string_view path);

    // Changes every text of the document, member names and string values alike, by a change that
    // never lengthens a text: shrink(text, length) writes the new bytes over the old ones and
    // returns their count. Takes the text mode of flags (JSON_ANSI_TEXT or not) from then on: a
    // whole document converted from one encoding to another without writing it out and reading it
    // again. The texts of a document read in place change where they stand, with no copy. Handles
    // into the document stay valid. False for an empty instance, and when memory runs out on the
    // way (the instance is then empty).
    using TextShrink = std::size_t (*)(char* text, std::size_t length);
    bool shrinkTexts(TextShrink shrink, std::uint32_t flags);
    // parseInPlace(text, readFlags) and then shrinkTexts(shrink, textFlags), in one pass: each text
    // is changed as soon as it is read, while its bytes are still at hand. False when the text does
    // not parse (the instance is then empty).
    // A strict read (readFlags without JSON_ANSI_TEXT) may also be given shrinkEscape, which writes
    // what shrink makes of one code point's UTF-8 at out (at most four bytes) and returns its
    // length: each "\u" escape is then written changed at once, and shrink sees only the runs of
    // text between escapes that hold bytes from 0x80 up (so it must keep ASCII as it stands),
    // instead of every text being decoded to UTF-8 and walked again. packedFrom as for parseInPlace.
    using EscapeShrink = std::size_t (*)(unsigned codePoint, char* out);
    bool parseInPlaceShrinking(std::string&& text, std::uint32_t readFlags, TextShrink shrink, std::uint32_t textFlags,
                               EscapeShrink shrinkEscape = nullptr, std::size_t packedFrom = neverPacked);

    // ---- Writing ----
    // Compact JSON of the whole document; none when the instance is empty. The document's own
    // JSON_ANSI_TEXT bit is always added to flags.
    std::optional<std::string> toJson(std::uint32_t flags = 0) const;
    // The same into out, reusing its memory; false (and out cleared) when nothing was written.
    bool writeJson(std::string& out, std::uint32_t flags = 0) const;
    // The same appended to out; false (and out unchanged) when nothing was written.
    bool appendJson(std::string& out, std::uint32_t flags = 0) const;

private:
    friend class JsonTextWriter;  // writes values of a document straight into its text
    bool parseText(const char* text, std::size_t length, std::uint32_t flags);
    bool extractInto(const void* value, JsonDoc& target) const;  // value: the engine's value, or nullptr

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace goods
