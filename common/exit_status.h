#pragma once
// The exit statuses both programs' command lines give, named once so that scripts can rely on them.

namespace goods {

enum class ExitStatus : int {
    done = 0,        // every input converted, every row or file done
    someFailed = 1,  // some input failed, or the service refused or did not answer
    badUsage = 2,    // bad usage, bad settings, or no output folder
};

constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace goods
