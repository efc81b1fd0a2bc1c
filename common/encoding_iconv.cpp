// The encoding seam's conversions on iconv (glibc and other POSIX systems).
#include "common/encoding_conversion.h"

#include <iconv.h>
#include <pthread.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <new>
#include <optional>
#include <utility>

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

std::string convert(Direction direction, std::string_view input) {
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

}  // namespace goods::encoding_detail
