#pragma once
// Whether a program can open its window here: without a windowing system Qt would abort, so the
// programs print their usage instead.

#include <string>
#include <string_view>

namespace goods {

// Why no window can open ("<program>: no display …" or "<program>: this build has no window …"),
// ending in a line break; empty when it can.
std::string whyNoWindow(std::string_view program, bool buildHasWindows);

}  // namespace goods
