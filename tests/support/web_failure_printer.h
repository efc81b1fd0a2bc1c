// Test messages name a WebFailure instead of showing its bytes.
#pragma once

#include <ostream>

#include "linkclient/http/web_request.h"

namespace goods::linkclient {

inline void PrintTo(WebFailure failure, std::ostream* out) {
    switch (failure) {
        case WebFailure::None:
            *out << "None";
            return;
        case WebFailure::SchemeRefused:
            *out << "SchemeRefused";
            return;
        case WebFailure::TooLarge:
            *out << "TooLarge";
            return;
        case WebFailure::Stopped:
            *out << "Stopped";
            return;
        case WebFailure::DeadlinePassed:
            *out << "DeadlinePassed";
            return;
        case WebFailure::Transport:
            *out << "Transport";
            return;
    }
    *out << "WebFailure(" << static_cast<int>(failure) << ")";
}

}  // namespace goods::linkclient
