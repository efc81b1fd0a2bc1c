// Exports in tests run without the pause the window makes between files so that its progress bar
// moves visibly.
#pragma once

#include "linkclient/core/export_writer.h"

#include <chrono>

namespace goods::test {

inline const linkclient::ExportSettings kNoPause{std::chrono::milliseconds(0)};

}  // namespace goods::test
