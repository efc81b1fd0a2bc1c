#include "tests/support/file_size_limit.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace goods::test {

#ifdef _WIN32
// Windows has no limit of the kind: the tests that need one skip.
FileSizeLimit::FileSizeLimit(std::uintmax_t) {}
FileSizeLimit::~FileSizeLimit() = default;
#else
FileSizeLimit::FileSizeLimit(std::uintmax_t limitBytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    previousLimit_ = limit.rlim_cur;
    // Past the limit the system would also end the process with SIGXFSZ; ignored, the write fails.
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(limitBytes);
    works_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    if (works_ && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(previousLimit_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (previousHandler_ != SIG_ERR) ::signal(SIGXFSZ, previousHandler_);
}
#endif

}  // namespace goods::test
