#!/usr/bin/env bash
# Writes the bundled example files into a fresh folder and converts each with its own layout.
set -euo pipefail
build=$1
converter="$build/converter/cli/converter"
work=$(mktemp -d "${TMPDIR:-/tmp}/converter-demo.XXXXXX")
"$converter" examples --out "$work/examples"
status=0
for number in 1 2 6 7 10; do
  "$converter" convert --format "$number" --out "$work/records" "$work/examples/格式${number}示例.txt" 2>/dev/null || status=$?
done
echo
echo "source files: $work/examples"
echo "records:      $work/records"
exit $status
