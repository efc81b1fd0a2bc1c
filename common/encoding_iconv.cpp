// The encoding seam's GBK mapping from iconv (glibc and other POSIX systems), asked one character
// at a time for the shared tables; and the text-at-a-time iconv conversion the tables are checked
// against.
#include "common/encoding_conversion.h"
#include "common/gbk.h"
#include "common/utf8_bytes.h"

#include <iconv.h>
#include <pthread.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace goods::encoding_detail {
namespace {

// Owns one iconv descriptor.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) noexcept : descriptor_(iconv_open(to, from)) {}
    ~IconvHandle() noexcept {
        if (valid()) iconv_close(descriptor_);
    }
    IconvHandle(IconvHandle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, invalidDescriptor())) {}
    IconvHandle& operator=(IconvHandle&& other) noexcept {
        if (this != &other) {
            if (valid()) iconv_close(descriptor_);
            descriptor_ = std::exchange(other.descriptor_, invalidDescriptor());
        }
        return *this;
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const noexcept { return descriptor_ != invalidDescriptor(); }
    iconv_t get() const noexcept { return descriptor_; }

private:
    static iconv_t invalidDescriptor() noexcept { return reinterpret_cast<iconv_t>(-1); }
    iconv_t descriptor_;
};

constexpr std::array<std::pair<const char*, const char*>, 4> kNames{{
    {"CP936", "UTF-8"},
    {"UTF-8", "CP936"},
    {"CP936", "UTF-16LE"},
    {"CP936", "UTF-16BE"},
}};

// One descriptor per direction and thread, opened on first use: iconv_open is far dearer than a
// conversion of a short text, and a descriptor must not be shared between threads.
struct ThreadDescriptors {
    std::array<std::optional<IconvHandle>, 4> handles;
};

// The calling thread's descriptors. A plain pointer, so that the thread-local itself has no
// destructor (some C++ runtimes run those unsoundly at thread exit); the thread-specific key
// closes the descriptors when the thread ends.
thread_local ThreadDescriptors* threadDescriptors = nullptr;

void closeThreadDescriptors(void* descriptors) {
    delete static_cast<ThreadDescriptors*>(descriptors);
    threadDescriptors = nullptr;
}

ThreadDescriptors* descriptorsOfThisThread() {
    if (threadDescriptors != nullptr) return threadDescriptors;
    static const std::optional<pthread_key_t> key = []() -> std::optional<pthread_key_t> {
        pthread_key_t created;
        if (pthread_key_create(&created, &closeThreadDescriptors) != 0) return std::nullopt;
        return created;
    }();
    if (!key) return nullptr;
    auto* descriptors = new (std::nothrow) ThreadDescriptors;
    if (descriptors == nullptr) return nullptr;
    if (pthread_setspecific(*key, descriptors) != 0) {
        delete descriptors;
        return nullptr;
    }
    threadDescriptors = descriptors;
    return descriptors;
}

IconvHandle* handleFor(Direction direction) {
    ThreadDescriptors* descriptors = descriptorsOfThisThread();
    if (descriptors == nullptr) return nullptr;
    const auto index = static_cast<std::size_t>(direction);
    auto& handle = descriptors->handles[index];
    if (!handle) handle.emplace(kNames[index].first, kNames[index].second);
    return handle->valid() ? &*handle : nullptr;
}

}  // namespace

std::string convertWithIconv(Direction direction, std::string_view input) {
    if (input.empty()) return {};
    IconvHandle* handle = handleFor(direction);
    if (handle == nullptr) return {};
    iconv_t descriptor = handle->get();
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // back to the initial state

    // GBK to UTF-8 grows by half at most (two bytes to three); the other directions shrink or keep
    // the size. Growing on E2BIG covers anything else.
    std::string output(input.size() + input.size() / 2 + 16, '\0');
    std::size_t written = 0;
    const auto grow = [&] { output.resize(output.size() * 2); };

    char* in = const_cast<char*>(input.data());  // iconv does not write through it
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        written = output.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) break;
        if (error == E2BIG) {
            grow();
            continue;
        }
        if (error != EILSEQ && error != EINVAL) break;
        // An unconvertible character, a broken sequence, or (EINVAL) an incomplete one at the end.
        if (written == output.size()) grow();
        output[written++] = '?';
        const std::size_t skip = error == EINVAL ? inLeft : inputCharacterLength(direction, in, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
    output.resize(written);
    return output;
}

namespace {

// What iconv makes of one whole input character, or nothing when it fails or leaves input over.
std::optional<std::string> convertOne(iconv_t descriptor, std::string_view character) {
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char output[16];
    char* in = const_cast<char*>(character.data());  // iconv does not write through it
    std::size_t inLeft = character.size();
    char* out = output;
    std::size_t outLeft = sizeof output;
    if (iconv(descriptor, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    // Flush any shift state, so nothing is left pending.
    if (iconv(descriptor, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    return std::string(output, static_cast<std::size_t>(out - output));
}

// The code point of text that is exactly one UTF-8 character of the Basic Multilingual Plane, else 0.
std::uint16_t soleCodePoint(const std::string& utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 1 && bytes[0] < 0x80) return bytes[0];
    if (utf8.size() == 2 && (bytes[0] & 0xE0) == 0xC0) {
        return static_cast<std::uint16_t>((bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F));
    }
    if (utf8.size() == 3 && (bytes[0] & 0xF0) == 0xE0) {
        return static_cast<std::uint16_t>((bytes[0] & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F));
    }
    return 0;
}

// The thread's descriptor of a direction in its initial state, or null when the system has none.
iconv_t freshDescriptor(Direction direction) {
    IconvHandle* handle = handleFor(direction);
    if (handle == nullptr) return nullptr;
    iconv(handle->get(), nullptr, nullptr, nullptr, nullptr);
    return handle->get();
}

}  // namespace

// Both directions are asked separately: iconv encodes some code points that decoding never
// produces, and where several code points share a pair, only the encoder tells which one it takes.
std::uint16_t systemGbkOf(unsigned codePoint) {
    if (codePoint == 0 || codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    IconvHandle* handle = handleFor(Direction::Utf8ToLocal);
    if (handle == nullptr) return 0;
    const auto gbk = convertOne(handle->get(), utf8OfCodePoint(codePoint));
    if (!gbk) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(gbk->data());
    if (gbk->size() == 1) return bytes[0];
    if (gbk->size() == 2 && bytes[0] != 0) return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    return 0;
}

// The block as one text for one iconv call, its output cut into characters again (CP936 has no
// shift state and gives each character one or two bytes: a lead byte and its trail, or one byte),
// one per code point in order. A character iconv refuses stops the call; it is missing, and the
// call goes on after it. Output that does not cut into exactly one character per code point sends
// the whole block through systemGbkOf one by one: a miscount leaves no answer before it sure.
void systemGbkOfBlock(unsigned first, std::size_t count, std::uint16_t* gbk) {
    std::string text;
    std::vector<unsigned> codePoints;  // those the text holds, in order
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned codePoint = first + static_cast<unsigned>(i);
        gbk[i] = 0;
        if (codePoint == 0 || codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) continue;
        codePoints.push_back(codePoint);
        char sequence[4];
        text.append(sequence, putUtf8(codePoint, sequence));
    }
    const iconv_t descriptor = freshDescriptor(Direction::Utf8ToLocal);
    if (descriptor == nullptr) return;
    std::string output(codePoints.size() * 2 + 16, '\0');
    char* in = text.data();
    std::size_t inLeft = text.size();
    std::size_t next = 0;  // the code point the next output character belongs to
    const auto oneByOne = [&] {
        for (const unsigned codePoint : codePoints) gbk[codePoint - first] = systemGbkOf(codePoint);
    };
    while (next < codePoints.size()) {
        char* out = output.data();
        std::size_t outLeft = output.size();
        const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        const auto* bytes = reinterpret_cast<const unsigned char*>(output.data());
        const std::size_t produced = output.size() - outLeft;
        for (std::size_t at = 0; at < produced; ++next) {
            if (next == codePoints.size()) return oneByOne();  // more characters than code points
            const bool pair = gbk::isLeadByte(bytes[at]);
            if (bytes[at] == 0 || (pair && at + 1 == produced)) return oneByOne();
            gbk[codePoints[next] - first] =
                pair ? static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]) : bytes[at];
            at += pair ? 2 : 1;
        }
        if (result != static_cast<std::size_t>(-1)) {
            // All read: every code point must have had its character.
            if (inLeft != 0 || next != codePoints.size()) oneByOne();
            return;
        }
        if (error != EILSEQ || next == codePoints.size()) return oneByOne();
        // The refused character is the next code point's: it stays missing.
        char sequence[4];
        const std::size_t length = putUtf8(codePoints[next], sequence);
        if (inLeft < length) return oneByOne();
        in += length;
        inLeft -= length;
        ++next;
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
}

std::uint16_t systemCodePointOf(std::string_view gbkCharacter) {
    IconvHandle* handle = handleFor(Direction::LocalToUtf8);
    if (handle == nullptr) return 0;
    const auto utf8 = convertOne(handle->get(), gbkCharacter);
    return utf8 ? soleCodePoint(*utf8) : 0;
}

// The row as one text of all its pairs for one iconv call, the UTF-8 output cut into characters
// again, one per pair read (each call's count of characters must match the pairs it read). A pair
// iconv refuses stops the call; it is missing, and the call goes on after it. Anything else (a
// count that does not match, a character cut short, another error) sends the whole row through
// systemCodePointOf one by one.
void systemCodePointsOfLead(unsigned char lead, std::uint16_t* codePoints) {
    std::string text;
    std::vector<unsigned> trails;  // those the text holds, in order
    for (unsigned trail = kFirstTrailByte; trail <= 0xFE; ++trail) {
        codePoints[trail - kFirstTrailByte] = 0;
        if (!gbk::isTrailByte(static_cast<unsigned char>(trail))) continue;
        trails.push_back(trail);
        text += static_cast<char>(lead);
        text += static_cast<char>(trail);
    }
    const auto oneByOne = [&] {
        for (const unsigned trail : trails) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            codePoints[trail - kFirstTrailByte] = systemCodePointOf(std::string_view(pair, 2));
        }
    };
    const iconv_t descriptor = freshDescriptor(Direction::LocalToUtf8);
    if (descriptor == nullptr) return;
    std::string output(trails.size() * 4 + 16, '\0');
    char* in = text.data();
    std::size_t inLeft = text.size();
    std::size_t next = 0;  // the pair the next output character belongs to
    while (next < trails.size()) {
        char* out = output.data();
        std::size_t outLeft = output.size();
        const std::size_t inLeftBefore = inLeft;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        const std::size_t pairsRead = (inLeftBefore - inLeft) / 2;
        if ((inLeftBefore - inLeft) % 2 != 0) return oneByOne();
        const std::size_t produced = output.size() - outLeft;
        std::size_t characters = 0;
        for (std::size_t at = 0; at < produced; ++characters) {
            const auto first = static_cast<unsigned char>(output[at]);
            const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
            if (at + length > produced || next + characters >= trails.size()) return oneByOne();
            codePoints[trails[next + characters] - kFirstTrailByte] = soleCodePoint(output.substr(at, length));
            at += length;
        }
        if (characters != pairsRead) return oneByOne();
        next += pairsRead;
        if (result != static_cast<std::size_t>(-1)) {
            if (inLeft != 0 || next != trails.size()) oneByOne();
            return;
        }
        if (error != EILSEQ || inLeft < 2 || next == trails.size()) return oneByOne();
        // The refused pair is the next one: it stays missing.
        in += 2;
        inLeft -= 2;
        ++next;
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace goods::encoding_detail
