// The GBK text mode as the JSON engine (RapidJSON) sees it: the encoding and its transcoders, the
// input streams over a text, and the engine's string copies and whitespace skips made for them.
#pragma once

#include "common/byte_scans.h"
#include "common/gbk.h"
#include "json/detail/arena.h"
#include "json/json_doc.h"

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstring>

namespace goods::detail {

// GBK as RapidJSON sees it: UTF-8's escapes and \u decoding (a \u escape yields UTF-8 bytes, the
// engine-independent reading of such escapes), but a double-byte character is taken whole, so its
// second byte is never taken for a backslash. A byte that starts no such character stands alone,
// so a stray lead byte never swallows a closing quote.
struct GbkEncoding : rapidjson::UTF8<char> {
    template <typename InputStream, typename OutputStream>
    static bool Validate(InputStream& is, OutputStream& os) {
        // Unqualified, so that the output sink's own unchecked put is found for it.
        using rapidjson::PutUnsafe;
        const char lead = is.Take();
        PutUnsafe(os, lead);
        if (gbk::isLeadByte(static_cast<unsigned char>(lead)) &&
            gbk::isTrailByte(static_cast<unsigned char>(is.Peek()))) {
            PutUnsafe(os, is.Take());
        }
        return true;
    }
};

}  // namespace goods::detail

// From UTF-8 text into the document, a code unit is copied as it is. Strict text is checked as
// UTF-8 as a whole before it is read, and number texts are ASCII, so decoding each character and
// encoding it again would only give the same bytes, slower.
template <>
struct rapidjson::Transcoder<rapidjson::UTF8<char>, goods::detail::GbkEncoding> {
    template <typename InputStream, typename OutputStream>
    static bool Transcode(InputStream& is, OutputStream& os) {
        os.Put(is.Take());
        return true;
    }
    template <typename InputStream, typename OutputStream>
    static bool TranscodeUnsafe(InputStream& is, OutputStream& os) {
        PutUnsafe(os, is.Take());
        return true;
    }
    template <typename InputStream, typename OutputStream>
    static bool Validate(InputStream& is, OutputStream& os) {
        return Transcode(is, os);
    }
};

// GBK to GBK: a double-byte character is copied whole (its second byte may be a backslash or a
// quote), any other byte alone.
template <>
struct rapidjson::Transcoder<goods::detail::GbkEncoding, goods::detail::GbkEncoding> {
    template <typename InputStream, typename OutputStream>
    static bool Transcode(InputStream& is, OutputStream& os) {
        return goods::detail::GbkEncoding::Validate(is, os);
    }
    template <typename InputStream, typename OutputStream>
    static bool TranscodeUnsafe(InputStream& is, OutputStream& os) {
        return goods::detail::GbkEncoding::Validate(is, os);
    }
    template <typename InputStream, typename OutputStream>
    static bool Validate(InputStream& is, OutputStream& os) {
        return goods::detail::GbkEncoding::Validate(is, os);
    }
};

namespace goods::detail {

// A text to read, as the engine's string stream, that also knows where the text ends.
struct TextStream : rapidjson::GenericStringStream<GbkEncoding> {
    TextStream(const char* text, std::size_t length) : GenericStringStream(text), end(text + length) {}
    const char* end;
};

// The same for a text read in place: each string is written back over the text it was read from.
// With shrinkEscape set (a strict read whose texts are changed as they are read), each run of text
// between escapes goes through shrinkRun where it lands, and each "\u" escape is written changed.
struct InPlaceTextStream : rapidjson::GenericInsituStringStream<GbkEncoding> {
    InPlaceTextStream(char* text, std::size_t length) : GenericInsituStringStream(text), end(text + length) {}
    const char* end;
    JsonDoc::TextShrink shrinkRun = nullptr;
    JsonDoc::EscapeShrink shrinkEscape = nullptr;
    // Set by the scan on a text a strict read refuses; the handler then stops the read.
    bool* refusedText = nullptr;
};

}  // namespace goods::detail

// The engine copies a string one character at a time; these copy each run without escapes in one
// piece before it (the engine's own fast copies exist only for its standard streams), and decode
// the "\u" escapes of characters outside the surrogates between runs (texts written as escapes
// throughout would otherwise go back to the engine for every character). Other escapes, quotes
// and control bytes are left to the engine.
template <>
struct rapidjson::StreamTraits<goods::detail::TextStream> {
    enum { copyOptimization = 1 };  // a pointer pair, cheaper copied than reached through a reference
};
// In place, the engine also relies on the copy: a number's text is found from where the stream
// stood before the number was read.
template <>
struct rapidjson::StreamTraits<goods::detail::InPlaceTextStream> {
    enum { copyOptimization = 1 };
};

// Whitespace is skipped before every value, name, colon and comma: on the stream's own pointer,
// since the engine's copy of the whole stream in and out for each skip cost more than the skip.
// Both texts end in a zero byte, which is no whitespace.
namespace goods::detail {
template <class Stream>
void skipWhitespace(Stream& is) {
    auto p = is.src_;
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    is.src_ = p;
}
}  // namespace goods::detail
template <>
inline void rapidjson::SkipWhitespace<goods::detail::TextStream>(goods::detail::TextStream& is) {
    goods::detail::skipWhitespace(is);
}
template <>
inline void rapidjson::SkipWhitespace<goods::detail::InPlaceTextStream>(goods::detail::InPlaceTextStream& is) {
    goods::detail::skipWhitespace(is);
}

#define GOODS_PLAIN_RUN_COPY(SourceEncoding, gbkText)                                                        \
    template <>                                                                                              \
    template <>                                                                                              \
    inline void rapidjson::GenericReader<SourceEncoding, goods::detail::GbkEncoding, goods::detail::Arena>:: \
        ScanCopyUnescapedString<goods::detail::TextStream,                                                   \
                                rapidjson::GenericReader<SourceEncoding, goods::detail::GbkEncoding,         \
                                                         goods::detail::Arena>::StackStream<char>>(          \
            goods::detail::TextStream & is, StackStream<char> & os) {                                        \
        for (;;) {                                                                                           \
            const std::size_t length = goods::unescapedRun<gbkText>(is.src_, is.end);                        \
            if (length != 0) {                                                                               \
                std::memcpy(os.Push(static_cast<rapidjson::SizeType>(length)), is.src_, length);             \
                is.src_ += length;                                                                           \
            }                                                                                                \
            char bytes[4];                                                                                   \
            const std::size_t count = goods::basicUnicodeEscape(is.src_, is.end, bytes);                     \
            if (count == 0) return;                                                                          \
            std::memcpy(os.Push(static_cast<rapidjson::SizeType>(count)), bytes, count);                     \
            is.src_ += goods::kUnicodeEscapeLength;                                                          \
        }                                                                                                    \
    }
GOODS_PLAIN_RUN_COPY(goods::detail::GbkEncoding, true)
GOODS_PLAIN_RUN_COPY(rapidjson::UTF8<char>, false)
#undef GOODS_PLAIN_RUN_COPY

namespace goods::detail {

// The length of the run at the stream's place that a string copies as it stands (see
// unescapedRun); sawHigh as there. In text written as escapes they mostly follow each other
// (Chinese written as escapes): their empty runs are told here without a call. The text held has a
// zero byte after its end.
template <bool gbkText>
inline std::size_t runInPlace(const InPlaceTextStream& is, bool* sawHigh = nullptr) {
    return *is.src_ == '\\' || *is.src_ == '"' ? 0 : unescapedRun<gbkText>(is.src_, is.end, sawHigh);
}

// Moves the run of length bytes at the stream's place down to where the string is written, if an
// escape has shortened the string before it.
inline void moveRunInPlace(InPlaceTextStream& is, std::size_t length) {
    if (is.dst_ != is.src_) moveDown(is.dst_, is.src_, length);
    is.src_ += length;
}

// In place, a run is left where it stands until an escape has shortened the string; after that it
// moves down over the bytes the escapes freed, and so do the decoded escapes. Inlined into each
// reader of strings even where texts are read both plain and packed: called, it made the reading
// of the strings of small texts a fifth dearer.
template <bool gbkText>
[[gnu::always_inline]] inline void copyRunsInPlace(InPlaceTextStream& is) {
    for (;;) {
        // Text written as escapes throughout is read strictly: there the shortcut pays.
        const std::size_t length = gbkText ? unescapedRun<gbkText>(is.src_, is.end) : runInPlace<gbkText>(is);
        if (length != 0) {
            moveRunInPlace(is, length);
            is.dst_ += length;
        }
        // At most three bytes for six read: the writing stays behind the reading, so all three
        // may be stored (those past the character land on the escape already read).
        char bytes[4] = {};
        const std::size_t count = basicUnicodeEscape(is.src_, is.end, bytes);
        if (count == 0) return;
        std::memcpy(is.dst_, bytes, 3);
        is.src_ += kUnicodeEscapeLength;
        is.dst_ += count;
    }
}

// A strict read whose texts are changed as they are read: each run changed where it lands (a run
// of ASCII is the same in every encoding the texts change to) and each "\u" escape, pairs too,
// written changed at once. A lone low surrogate makes its text refused: strict text has none.
inline void changeRunsInPlace(InPlaceTextStream& is) {
    const JsonDoc::TextShrink shrinkRun = is.shrinkRun;
    const JsonDoc::EscapeShrink shrinkEscape = is.shrinkEscape;
    for (;;) {
        bool high = false;
        const std::size_t length = runInPlace<false>(is, &high);
        if (length != 0) {
            moveRunInPlace(is, length);
            is.dst_ += high ? shrinkRun(is.dst_, length) : length;
        }
        unsigned codePoint = 0;
        const std::size_t read = unicodeEscape(is.src_, is.end, codePoint);
        if (read == kNotUnicodeEscape) return;
        if (read == kLoneLowSurrogate) {
            // The engine takes the escape from here; the text is refused when it ends.
            *is.refusedText = true;
            return;
        }
        // At most four bytes for six or twelve read: the writing stays behind the reading.
        is.dst_ += shrinkEscape(codePoint, is.dst_);
        is.src_ += read;
    }
}

}  // namespace goods::detail

template <>
template <>
inline void rapidjson::GenericReader<goods::detail::GbkEncoding, goods::detail::GbkEncoding, goods::detail::Arena>::
    ScanCopyUnescapedString<goods::detail::InPlaceTextStream, goods::detail::InPlaceTextStream>(
        goods::detail::InPlaceTextStream& is, goods::detail::InPlaceTextStream&) {
    goods::detail::copyRunsInPlace<true>(is);
}

template <>
template <>
inline void rapidjson::GenericReader<rapidjson::UTF8<char>, goods::detail::GbkEncoding, goods::detail::Arena>::
    ScanCopyUnescapedString<goods::detail::InPlaceTextStream, goods::detail::InPlaceTextStream>(
        goods::detail::InPlaceTextStream& is, goods::detail::InPlaceTextStream&) {
    if (is.shrinkEscape != nullptr) {
        goods::detail::changeRunsInPlace(is);
    } else {
        goods::detail::copyRunsInPlace<false>(is);
    }
}
