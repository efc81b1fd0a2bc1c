// The engine's writer as the JSON layer writes with it: compact JSON into a string through a pooled
// buffer, strings copied in runs with the engine's escapes, GBK characters kept whole.
#pragma once

#include "common/byte_scans.h"
#include "common/gbk.h"
#include "json/detail/value.h"
#include "json/json_text_writer.h"

#include <rapidjson/writer.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace goods::detail {

// A write buffer taken from a shared pool for one document and given back after it, so that
// threads reuse buffers without a thread-local object that needs a destructor (some C++ runtimes
// run those unsoundly when a worker thread ends). The pool holds as many buffers as documents were
// ever written at once.
struct WriteBuffer {
    std::unique_ptr<char[]> data{new char[64 * 1024]};
    std::size_t capacity = 64 * 1024;
};

class WriteBufferPool {
public:
    std::unique_ptr<WriteBuffer> take() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<WriteBuffer> buffer = std::move(free_.back());
                free_.pop_back();
                return buffer;
            }
        }
        return std::make_unique<WriteBuffer>();
    }
    void giveBack(std::unique_ptr<WriteBuffer> buffer) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(buffer));
    }

    // Never destroyed: a document written while the program exits still finds it.
    static WriteBufferPool& shared() {
        static WriteBufferPool* const pool = new WriteBufferPool;
        return *pool;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<WriteBuffer>> free_;
};

// Output stream that collects bytes in a pooled buffer and appends them to the output string in
// large pieces: growing a std::string byte by byte, or zero-filling it ahead, costs more than the
// writing itself.
class StringSink {
public:
    using Ch = char;
    explicit StringSink(std::string& out)
        : out_(&out),
          buffer_(WriteBufferPool::shared().take()),
          data_(buffer_->data.get()),
          capacity_(buffer_->capacity) {}
    // The same with each full buffer handed to pieces instead of appended to a string.
    explicit StringSink(TextPieces& pieces)
        : pieces_(&pieces),
          buffer_(WriteBufferPool::shared().take()),
          data_(buffer_->data.get()),
          capacity_(buffer_->capacity) {}
    ~StringSink() {
        Flush();
        WriteBufferPool::shared().giveBack(std::move(buffer_));
    }
    StringSink(const StringSink&) = delete;
    StringSink& operator=(const StringSink&) = delete;

    void Put(char c) {
        if (size_ == capacity_) Flush();
        data_[size_++] = c;
    }
    void putUnchecked(char c) { data_[size_++] = c; }
    void putRunUnchecked(const char* bytes, std::size_t count) {
        if (count == 0) return;  // an empty text may come without any bytes (a null pointer)
        std::memcpy(data_ + size_, bytes, count);
        size_ += count;
    }
    // The writer announces how much a string may take (six times its length, for escapes that GBK
    // text never needs), then puts without checks. A larger buffer for a long string costs address
    // space, not memory: only the bytes written are touched.
    void reserve(std::size_t count) {
        if (capacity_ - size_ < count) makeRoom(count);
    }
    void Flush() {
        if (pieces_ != nullptr) {
            if (size_ != 0) pieces_->put(std::string_view(data_, size_));
        } else {
            out_->append(data_, size_);
        }
        size_ = 0;
    }

private:
    // Kept out of line, so that the check above is inlined into every string and number.
    [[gnu::noinline]] void makeRoom(std::size_t count) {
        Flush();
        if (capacity_ < count) {
            buffer_->data.reset(new char[count]);
            buffer_->capacity = count;
            data_ = buffer_->data.get();
            capacity_ = count;
        }
    }

    std::string* out_ = nullptr;
    TextPieces* pieces_ = nullptr;
    std::unique_ptr<WriteBuffer> buffer_;
    char* data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// Appends to a string: for a text written on its own, outside any document. The room reserved is
// the string's own, cut back to what was put when the sink goes.
class AppendSink {
public:
    explicit AppendSink(std::string& out) : out_(out), used_(out.size()) {}
    ~AppendSink() { out_.resize(used_); }
    AppendSink(const AppendSink&) = delete;
    AppendSink& operator=(const AppendSink&) = delete;

    void reserve(std::size_t count) {
        if (out_.size() - used_ < count) out_.resize(used_ + count);
    }
    void putUnchecked(char c) { out_[used_++] = c; }
    void putRunUnchecked(const char* bytes, std::size_t count) {
        if (count == 0) return;
        std::memcpy(out_.data() + used_, bytes, count);
        used_ += count;
    }

private:
    std::string& out_;
    std::size_t used_;
};

// The writer reserves room before each string and number, then puts without checks.
inline void PutReserve(StringSink& sink, std::size_t count) { sink.reserve(count); }
inline void PutUnsafe(StringSink& sink, char c) { sink.putUnchecked(c); }

// A string as the writer below writes it, quotes and escapes included, into any sink that can be
// told how much may come (reserve) and then takes bytes without checks.
template <bool gbkText, class Sink>
void writeJsonString(Sink& sink, const char* text, std::size_t length) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    static constexpr char shortEscapes[32] = {'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'b', 't', 'n',
                                              'u', 'f', 'r', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u',
                                              'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u'};
    if (firstEscapeByte(text, text + length) == text + length) {
        // Nothing to escape: the text goes as it stands, GBK or not. (A backslash that is the
        // second byte of a GBK character takes the walk below, which tells it apart.)
        sink.reserve(2 + length);
        sink.putUnchecked('"');
        sink.putRunUnchecked(text, length);
        sink.putUnchecked('"');
        return;
    }
    sink.reserve(2 + length * 6);
    sink.putUnchecked('"');
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < length) {
        // Plain ASCII needs no escape.
        i = static_cast<std::size_t>(skipPlainAscii(text, text + i, text + length) - text);
        if (i == length) break;
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // A run of characters above ASCII (Chinese text) is walked in a loop of its own.
            do {
                i = static_cast<std::size_t>(skipHighRuns<gbkText>(text + i, text + length) - text);
                if (i == length || static_cast<unsigned char>(text[i]) < 0x80) break;
                const std::size_t characterLength = gbkText ? gbk::characterLength(text + i, text + length) : 1;
                if (gbkText && characterLength == 1 && gbk::isLeadByte(static_cast<unsigned char>(text[i])) &&
                    i + 1 < length && needsEscape(static_cast<unsigned char>(text[i + 1]))) {
                    // The escape of the next byte starts with a backslash, which a reader takes
                    // as this lead byte's trail: the lead, no character on its own, is written
                    // as "?".
                    sink.putRunUnchecked(text + runStart, i - runStart);
                    sink.putUnchecked('?');
                    runStart = ++i;
                    break;
                }
                i += characterLength;
            } while (i < length && static_cast<unsigned char>(text[i]) >= 0x80);
            continue;
        }
        if (!needsEscape(byte)) {
            ++i;
            continue;
        }
        sink.putRunUnchecked(text + runStart, i - runStart);
        sink.putUnchecked('\\');
        if (byte >= 0x20) {
            sink.putUnchecked(static_cast<char>(byte));
        } else {
            const char escape = shortEscapes[byte];
            sink.putUnchecked(escape);
            if (escape == 'u') {
                sink.putRunUnchecked("00", 2);
                sink.putUnchecked(hexDigits[byte >> 4]);
                sink.putUnchecked(hexDigits[byte & 0xF]);
            }
        }
        runStart = ++i;
    }
    sink.putRunUnchecked(text + runStart, length - runStart);
    sink.putUnchecked('"');
}

// RapidJSON's writer with strings copied in runs instead of byte by byte; the escapes are the
// same: '"' and '\\' escaped, control bytes as \b \t \n \f \r or \u00XX, nothing else. In GBK
// mode a double-byte character is copied whole, so its second byte is never escaped, and every
// other byte is judged alone (a stray lead byte right before an escape becomes "?", see below);
// in plain mode every byte is judged alone.
template <bool gbkText>
class RecordWriter
    : public rapidjson::Writer<StringSink, GbkEncoding, GbkEncoding, rapidjson::CrtAllocator,
                               gbkText ? rapidjson::kWriteValidateEncodingFlag : rapidjson::kWriteNoFlags> {
    using Base = rapidjson::Writer<StringSink, GbkEncoding, GbkEncoding, rapidjson::CrtAllocator,
                                   gbkText ? rapidjson::kWriteValidateEncodingFlag : rapidjson::kWriteNoFlags>;

public:
    explicit RecordWriter(StringSink& sink) : Base(sink), sink_(sink) {}

    bool String(const char* text, SizeType length, bool = false) {
        Base::Prefix(rapidjson::kStringType);
        writeString(text, length);
        return Base::EndValue(true);
    }
    bool Key(const char* text, SizeType length, bool copy = false) { return String(text, length, copy); }
    // A whole value given as its compact JSON text, copied as it stands. An object or array counts
    // as one level of nesting: the values inside it are not looked at.
    bool Raw(const char* json, std::size_t length, rapidjson::Type type) {
        return Raw(json, length, type, type == rapidjson::kObjectType || type == rapidjson::kArrayType ? 1 : 0);
    }
    // The same for a value whose text opens levels arrays and objects at once, itself included.
    bool Raw(const char* json, std::size_t length, rapidjson::Type type, std::size_t levels) {
        noteLevelsMore(levels);
        Base::Prefix(type);
        sink_.reserve(length);
        sink_.putRunUnchecked(json, length);
        return Base::EndValue(true);
    }
    bool StartObject() {
        noteOneLevelMore();
        return Base::StartObject();
    }
    bool StartArray() {
        noteOneLevelMore();
        return Base::StartArray();
    }
    // The most arrays and objects that were open at once: what a reader of the text needs to
    // nest to (the document layer reads at most JsonDoc::maxNestingDepth).
    std::size_t deepestNesting() const { return deepest_; }

private:
    // One more level than are open now.
    void noteOneLevelMore() { noteLevelsMore(1); }
    void noteLevelsMore(std::size_t more) {
        const std::size_t levels = Base::level_stack_.GetSize() / sizeof(typename Base::Level) + more;
        if (levels > deepest_) deepest_ = levels;
    }

    void writeString(const char* text, std::size_t length) { writeJsonString<gbkText>(sink_, text, length); }

    StringSink& sink_;
    std::size_t deepest_ = 0;
};

}  // namespace goods::detail
