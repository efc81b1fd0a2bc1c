#!/usr/bin/env bash
# Prints the project's one version, read from the project() line of the top CMakeLists.txt, for
# scripts that package or name what they make (the programs get it from CMake itself).
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)/CMakeLists.txt"
version=$(sed -n 's/^project(GoodsTools VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$top")
if [ -z "$version" ]; then
  echo "version.sh: no 'project(GoodsTools VERSION ...)' line in $top" >&2
  exit 1
fi
echo "$version"
