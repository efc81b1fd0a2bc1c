// The terminal, for the headless commands: questions without echo.
// One source file per platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace goods::linkclient::terminal {

// Asks on the controlling terminal (not stdin, which may carry the links) and reads one line,
// without echo when secret. None when there is no terminal or the answer was cut off. UTF-8.
std::optional<std::string> ask(std::string_view prompt, bool secret);

}  // namespace goods::linkclient::terminal
