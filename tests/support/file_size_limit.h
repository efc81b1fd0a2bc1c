// Makes writes fail the way a full disk fails them, for tests of what a failed write leaves behind.
#pragma once

#include <cstdint>

namespace goods::test {

// While it lives, every write that would take any file of this process past limitBytes fails (as
// a write to a full disk does: the bytes before it were written, the call reports an error), where
// the system offers such a limit (POSIX's RLIMIT_FSIZE); elsewhere it changes nothing and works()
// is false. One at a time: it holds the whole process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t limitBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool works() const { return works_; }

private:
    bool works_ = false;
    std::uintmax_t previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace goods::test
