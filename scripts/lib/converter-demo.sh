#!/usr/bin/env bash
# Writes the bundled example files into a fresh folder and converts them all, each file's layout
# detected automatically. Example 5 is a shape no reader converts; its line says so.
set -uo pipefail
build=$1
converter="$build/converter/app/converter"
work=$(mktemp -d "${TMPDIR:-/tmp}/converter-demo.XXXXXX")
"$converter" examples --out "$work/examples" || exit 1
"$converter" convert --out "$work/records" "$work/examples"
status=$?
echo
echo "source files: $work/examples"
echo "records:      $work/records"
# Status 1 only says that some file did not convert, which example 5 never does.
[ "$status" -le 1 ]
