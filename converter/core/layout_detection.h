#pragma once
// Telling a source's layout from its top-level members, for "自动识别" and `--format auto`.

#include "json/json_doc.h"

namespace goods::converter {

// The drop-down index of the layout the parsed source fits, judged by a table of member tests
// tried in order; -1 when it fits none.
int detectLayout(const JsonDoc& source);

}  // namespace goods::converter
