#!/usr/bin/env bash
# Runs the bare floor (read, RapidJSON parse, compact write of each file), the converter with
# --jobs 1 and --jobs 2 and one `jq -c .` process side by side on generated corpora and prints one
# table: median wall time and CPU time (user + system: the figure to compare while other work
# loads the machine), their ratios against the floor, median peak memory, and for the converter
# the peak above a tiny run over the set's largest input. Then UTF-8 records and UTF-8 sources
# against GBK on the mixed set, and the start of a headless command against a plain C++ program.
# Asserts nothing.
#
#   bench/compare-floor.sh [BUILD_DIR=build]
# Environment: RUNS (default 5) runs per row; STARTS (default 100) starts timed for the start row; CONVERTER, another converter binary to measure (the
# default is BUILD_DIR's); CORPUS, a folder to keep the generated corpus in between runs; SETS, the
# corpora to run (default "small mixed large").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
sets=${SETS:-small mixed large}
converter=$(realpath "${CONVERTER:-$build/converter/app/converter}")
floor=$(realpath "$build/bench/floor/bare_floor")
hello=$(realpath "$build/bench/floor/hello")
for tool in /usr/bin/time jq; do
  command -v "$tool" >/dev/null || { echo "compare-floor: $tool is missing (scripts/install-deps installs it)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=${CORPUS:-$work/corpus}
if [ ! -d "$corpus/mixed" ]; then
  mkdir -p "$corpus"
  "$build/bench/floor/floor_corpus" "$corpus"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure COMMAND... : RUNS runs, each writing into a fresh OUT folder (the word OUT in the
# command is replaced); prints "wall_seconds cpu_seconds peak_kib" as medians.
# One timed run of a command ("OUT" in its arguments names a fresh output folder): prints
# "wall-seconds cpu-seconds peak-KiB".
run_once() {
  local out="$work/out" args=() a
  rm -rf "$out"
  for a in "$@"; do args+=("${a//OUT/$out}"); done
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S %M' -o "$work/peak" "${args[@]}" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  local user system peak
  read -r user system peak < <(tail -n 1 "$work/peak")
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", (e - s) / 1e9 }') $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $peak"
}

# Medians of each column of the lines in a file: "wall cpu peak".
medians() {
  local column values=()
  for column in 1 2 3; do values+=("$(awk -v c="$column" '{ print $c }' "$1" | median)"); done
  echo "${values[*]}"
}

measure() {
  local i
  : > "$work/runs"
  for ((i = 0; i < runs; i++)); do run_once "$@" >> "$work/runs"; done
  medians "$work/runs"
}

largest_mib() { find "$1" -type f -printf '%s\n' | sort -g | tail -n 1 | awk '{ printf "%.2f", $1 / 1048576 }'; }

read -r _ _ tiny_kib < <(measure "$converter" convert --format auto --jobs 1 --out OUT "$corpus/tiny")
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $runs runs per row, medians"
echo "converter: $converter (tiny run peak $((tiny_kib / 1024)) MiB)"
echo
scaling=()
printf '%-6s %-20s %8s %8s %8s %8s %9s %14s\n' set program 'wall s' 'x floor' 'cpu s' 'x floor' 'peak MiB' 'above tiny/in'
for set in $sets; do
  dir="$corpus/$set"
  largest=$(largest_mib "$dir")
  # The programs take turns run by run, so that a slow spell of a shared machine falls on all of
  # them alike; each row is the median of its runs.
  programs=(floor floor2 jobs1 jobs2 jq)
  for program in "${programs[@]}"; do : > "$work/runs-$program"; done
  # The floor as two processes side by side, each on every other file, writing into one folder:
  # what this machine gives the same work shape on two cores, the yardstick for --jobs 2.
  mapfile -t files < <(find "$dir" -maxdepth 1 -name '*.txt' | sort)
  halves=("" "")
  for ((f = 0; f < ${#files[@]}; f++)); do halves[f % 2]+="${files[f]}"$'\n'; done
  printf '%s' "${halves[0]}" > "$work/half-0"
  printf '%s' "${halves[1]}" > "$work/half-1"
  for ((i = 0; i < runs; i++)); do
    run_once "$floor" OUT "$dir" >> "$work/runs-floor"
    run_once bash -c 'mkdir -p "$2"; xargs -d "\n" -a "$3" "$1" "$2" & xargs -d "\n" -a "$4" "$1" "$2"; wait' \
      _ "$floor" OUT "$work/half-0" "$work/half-1" >> "$work/runs-floor2"
    run_once "$converter" convert --format auto --jobs 1 --out OUT "$dir" >> "$work/runs-jobs1"
    run_once "$converter" convert --format auto --jobs 2 --out OUT "$dir" >> "$work/runs-jobs2"
    run_once sh -c "exec jq -c . \"$dir\"/*.txt" >> "$work/runs-jq"
  done
  read -r floor_s floor_cpu floor_kib < <(medians "$work/runs-floor")
  row() {
    local name=$1 seconds=$2 cpu=$3 kib=$4 above=$5
    printf '%-6s %-20s %8.3f %8.2f %8.3f %8.2f %9.1f %14s\n' "$set" "$name" "$seconds" \
      "$(awk -v a="$seconds" -v b="$floor_s" 'BEGIN { print a / b }')" "$cpu" \
      "$(awk -v a="$cpu" -v b="$floor_cpu" 'BEGIN { print (b > 0) ? a / b : 0 }')" \
      "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$above"
  }
  row bare-floor "$floor_s" "$floor_cpu" "$floor_kib" -
  read -r floor2_s cpu kib < <(medians "$work/runs-floor2")
  row "bare-floor, 2 procs" "$floor2_s" "$cpu" "$kib" -
  for jobs in 1 2; do
    read -r s cpu kib < <(medians "$work/runs-jobs$jobs")
    declare "jobs${jobs}_s=$s"
    row "converter --jobs $jobs" "$s" "$cpu" "$kib" \
      "$(awk -v k="$kib" -v t="$tiny_kib" -v l="$largest" 'BEGIN { if (l >= 1) printf "%.2f", (k - t) / 1024 / l; else print "-" }')"
  done
  read -r s cpu kib < <(medians "$work/runs-jq")
  row "jq -c . (1 process)" "$s" "$cpu" "$kib" -
  # One file (the large set) gives a second worker nothing to do.
  [ "${#files[@]}" -gt 1 ] && scaling+=("$(printf '%-6s converter --jobs 2 over --jobs 1: %.2fx; two floor processes over one: %.2fx' "$set" \
    "$(awk -v a="$jobs1_s" -v b="$jobs2_s" 'BEGIN { print a / b }')" \
    "$(awk -v a="$floor_s" -v b="$floor2_s" 'BEGIN { print a / b }')")")
done
if [ "${#scaling[@]}" -gt 0 ]; then
  echo
  printf '%s\n' "${scaling[@]}"
fi

# Peak memory of one large file (the corpus's 40 MB pdd格式2 source) with the default --jobs, as a
# user runs it: the peak above the tiny run over the file's size.
if [ -d "$corpus/peak" ]; then
  read -r _ _ peak_kib < <(measure "$converter" convert --format auto --out OUT "$corpus/peak")
  echo
  awk -v k="$peak_kib" -v t="$tiny_kib" -v l="$(largest_mib "$corpus/peak")" 'BEGIN {
    printf "peak   one %.0f MB file, default --jobs: %.1f MiB, %.1f MiB above the tiny run, %.2fx the file\n", l, k / 1024, (k - t) / 1024, (k - t) / 1024 / l }'
fi

# UTF-8 against GBK on the mixed set: records written as UTF-8, and the same sources converted to
# UTF-8 first (a file iconv cannot read as GBK is copied as it is), each against GBK in and out.
if [ -d "$corpus/mixed" ]; then
  mkdir -p "$work/mixed-utf8"
  for file in "$corpus"/mixed/*.txt; do
    iconv -f GBK -t UTF-8 "$file" > "$work/mixed-utf8/${file##*/}" 2>/dev/null || cp "$file" "$work/mixed-utf8/"
  done
  for program in gbk utf8out utf8in; do : > "$work/runs-$program"; done
  for ((i = 0; i < runs; i++)); do
    run_once "$converter" convert --format auto --jobs 1 --encoding gbk --out OUT "$corpus/mixed" >> "$work/runs-gbk"
    run_once "$converter" convert --format auto --jobs 1 --encoding utf8 --out OUT "$corpus/mixed" >> "$work/runs-utf8out"
    run_once "$converter" convert --format auto --jobs 1 --encoding gbk --out OUT "$work/mixed-utf8" >> "$work/runs-utf8in"
  done
  read -r gbk_s gbk_cpu _ < <(medians "$work/runs-gbk")
  read -r out_s out_cpu _ < <(medians "$work/runs-utf8out")
  read -r in_s in_cpu _ < <(medians "$work/runs-utf8in")
  echo
  awk -v g="$gbk_s" -v gc="$gbk_cpu" -v o="$out_s" -v oc="$out_cpu" -v i="$in_s" -v ic="$in_cpu" 'BEGIN {
    printf "mixed  UTF-8 records over GBK records: %.2fx wall, %.2fx cpu; UTF-8 sources over GBK sources: %.2fx wall, %.2fx cpu\n",
      o / g, (gc > 0) ? oc / gc : 0, i / g, (gc > 0) ? ic / gc : 0 }'
fi

starts=${STARTS:-100}
start_ms() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < starts; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v n="$starts" 'BEGIN { printf "%.2f", (e - s) / 1e6 / n }'
}
hello_ms=$(start_ms "$hello")
version_ms=$(start_ms "$converter" --version)
echo
echo "start (mean of $starts): plain C++ program $hello_ms ms, converter --version $version_ms ms," \
  "$(awk -v a="$version_ms" -v b="$hello_ms" 'BEGIN { printf "%.2f", a / b }')x"
echo "converter --version loads $(ldd "$converter" | wc -l) libraries"
