// JsonDoc's slash paths: segments split at '/' with "~0" and "~1" undone, members found by name and
// elements by index, for reading and for the stores that create what is missing.
#include "json/detail/paths.h"

#include "common/byte_scans.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace goods::detail {
namespace {

// Largest array index a store may create, so a wild index cannot exhaust memory.
constexpr std::uint64_t maxCreatedIndex = 1u << 24;

// Where the first '/' or '~' at or after from stands in text, or npos.
std::size_t findSlashOrTilde(std::string_view text, std::size_t from) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // The walk starts at from: a '~' before it would borrow into the bytes after it.
    const char* const found = firstMarkedByte(
        begin + from, begin + from, end, [](std::uint64_t word) { return byteMask(word, '/') | byteMask(word, '~'); },
        [](unsigned char byte) { return byte == '/' || byte == '~'; });
    return found == end ? std::string_view::npos : static_cast<std::size_t>(found - begin);
}

// Reads the segments of a path one by one: "a/b" gives "a" and "b", "" gives one empty segment,
// "a/" gives "a" and "". escaped tells whether the segment holds a '~'.
class SegmentReader {
public:
    explicit SegmentReader(std::string_view path) : rest_(path) {}
    bool next(std::string_view& segment, bool& escaped) {
        if (done_) return false;
        escaped = false;
        std::size_t slash = findSlashOrTilde(rest_, 0);
        while (slash != std::string_view::npos && rest_[slash] == '~') {
            escaped = true;
            slash = findSlashOrTilde(rest_, slash + 1);
        }
        if (slash == std::string_view::npos) {
            segment = rest_;
            done_ = true;
        } else {
            segment = rest_.substr(0, slash);
            rest_.remove_prefix(slash + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

// Undoes "~0" and "~1"; false for any other use of "~".
bool unescapeSegment(std::string_view segment, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '~') {
            out.push_back(segment[i]);
            continue;
        }
        if (i + 1 >= segment.size()) return false;
        const char next = segment[++i];
        if (next == '0') {
            out.push_back('~');
        } else if (next == '1') {
            out.push_back('/');
        } else {
            return false;
        }
    }
    return true;
}

// "0", or digits not starting with 0.
bool decimalIndex(std::string_view segment, std::uint64_t& index) {
    if (segment.empty() || segment.size() > 19) return false;
    if (segment[0] == '0' && segment.size() > 1) return false;
    std::uint64_t result = 0;
    for (const char c : segment) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
    }
    index = result;
    return true;
}

// Whether name's first key.size() bytes are key's. Names of the same length mostly differ in their
// first byte, and most are short: those are compared in at most two word loads each, without a
// call to the library.
inline bool sameBytes(const char* name, std::string_view key) {
    const std::size_t size = key.size();
    if (size == 0) return true;
    if (name[0] != key[0]) return false;
    if (size >= 8 && size <= 16) {
        std::uint64_t a, b, c, d;
        std::memcpy(&a, name, 8);
        std::memcpy(&b, key.data(), 8);
        std::memcpy(&c, name + size - 8, 8);
        std::memcpy(&d, key.data() + size - 8, 8);
        return a == b && c == d;
    }
    if (size >= 4 && size < 8) {
        std::uint32_t a, b, c, d;
        std::memcpy(&a, name, 4);
        std::memcpy(&b, key.data(), 4);
        std::memcpy(&c, name + size - 4, 4);
        std::memcpy(&d, key.data() + size - 4, 4);
        return a == b && c == d;
    }
    return std::memcmp(name, key.data(), size) == 0;
}

Value* findMember(Value& object, std::string_view key) {
    // By position: the engine's iterator comparisons are ambiguous to C++20 compilers.
    const SizeType count = object.MemberCount();
    for (SizeType i = 0; i < count; ++i) {
        auto& member = *(object.MemberBegin() + i);
        if (member.name.GetStringLength() == key.size() && sameBytes(member.name.GetString(), key)) {
            return &member.value;
        }
    }
    return nullptr;
}

// Appends a member named key, null, to object: its value.
inline Value* addMember(Value& object, std::string_view key, Arena& values) {
    Value name(key.data(), static_cast<SizeType>(key.size()), values);
    object.AddMember(name, Value(), values);
    return &(object.MemberEnd() - 1)->value;
}

}  // namespace

const Value* memberNamed(const Value& object, std::string_view key) {
    return findMember(const_cast<Value&>(object), key);
}

const Value* resolve(const Value* start, std::string_view path, bool emptyPathIsStart) {
    if (start == nullptr) return nullptr;
    if (path.empty() && emptyPathIsStart) return start;
    std::string unescaped;
    const Value* current = start;
    SegmentReader segments(path);
    std::string_view segment;
    bool escaped = false;
    while (segments.next(segment, escaped)) {
        if (escaped) {
            if (!unescapeSegment(segment, unescaped)) return nullptr;
            segment = unescaped;
        }
        if (current->IsObject()) {
            current = findMember(const_cast<Value&>(*current), segment);
        } else if (current->IsArray()) {
            std::uint64_t index = 0;
            if (!decimalIndex(segment, index) || index >= current->Size()) return nullptr;
            current = &(*current)[static_cast<SizeType>(index)];
        } else {
            return nullptr;
        }
        if (current == nullptr) return nullptr;
    }
    return current;
}

bool validStorePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/' && path[i + 1] == '/') return false;
        if (path[i] == '~' && (i + 1 == path.size() || (path[i + 1] != '0' && path[i + 1] != '1'))) return false;
    }
    return true;
}

Value* walkForStore(Value* current, std::string_view path, Arena& values) {
    std::string unescaped;
    SegmentReader segments(path);
    std::string_view segment;
    bool escaped = false;
    while (segments.next(segment, escaped)) {
        if (escaped) {
            unescapeSegment(segment, unescaped);
            segment = unescaped;
        }
        if (current->IsObject()) {
            Value* member = findMember(*current, segment);
            current = member != nullptr ? member : addMember(*current, segment, values);
            continue;
        }
        std::uint64_t index = 0;
        if (current->IsArray() && segment == "-") {
            current->PushBack(Value(), values);
            current = &(*current)[current->Size() - 1];
        } else if (decimalIndex(segment, index)) {
            if (index >= maxCreatedIndex) return nullptr;
            if (!current->IsArray()) current->SetArray();
            while (current->Size() <= index) current->PushBack(Value(), values);
            current = &(*current)[static_cast<SizeType>(index)];
        } else {
            current->SetObject();
            current = addMember(*current, segment, values);
        }
    }
    return current;
}

}  // namespace goods::detail
