// What the other files of the JSON layer take from json_paths.cpp: a slash path followed for
// reading, checked for a store, and walked for a store that creates what is missing.
#pragma once

#include "json/detail/arena.h"
#include "json/detail/value.h"

#include <string_view>

namespace goods::detail {

// Follows a path for reading. Segments that cannot be followed give nullptr.
const Value* resolve(const Value* start, std::string_view path, bool emptyPathIsStart);

// The value of the first member of object named key exactly (a path segment without escapes
// finds the same); nullptr when there is none.
const Value* memberNamed(const Value& object, std::string_view key);

// A store path must have no empty segment and only "~0"/"~1" escapes.
bool validStorePath(std::string_view path);

// Walks a store path from current, creating what is missing (in values); nullptr when nothing can
// be stored (the path was checked beforehand).
Value* walkForStore(Value* current, std::string_view path, Arena& values);

}  // namespace goods::detail
