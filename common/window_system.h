#pragma once
// Whether a program can open its window here: without a windowing system Qt would abort, so the
// programs print their usage instead.

#include <iosfwd>
#include <string>
#include <string_view>

namespace goods {

// Why no window can open ("<program>: no display …" or "<program>: this build has no window …"),
// ending in a line break; empty when it can.
std::string whyNoWindow(std::string_view program, bool buildHasWindows);

// Runs the window program that sits beside the running program (its file name given), with the
// same arguments: a headless program starts without loading any window library, and the person
// who opened it still gets the window. Replaces the running program where the system can;
// otherwise returns the window program's exit status. When it cannot start, says why on err and
// returns the bad-usage status.
int runWindowProgram(std::string_view windowProgram, char** argv, std::ostream& err);

}  // namespace goods
