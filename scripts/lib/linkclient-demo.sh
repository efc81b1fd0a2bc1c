#!/usr/bin/env bash
# scripts/run linkclient [LINKS_FILE]: starts the local service simulator on 127.0.0.1 (a free
# port, a one-off account), then runs the headless linkclient commands against it: submit a few
# sample links (or the links of LINKS_FILE), points, records, and an export of the batch into a
# fresh folder, converted into product records on the way (--convert). The simulator stops when the
# script ends, however it ends.
set -euo pipefail

build=${1:?usage: linkclient-demo.sh BUILD_DIR [LINKS_FILE]}
links_file=${2:-}
client="$build/linkclient/app/linkclient"
if [ ! -x "$client" ]; then
  echo "linkclient-demo: $client is missing; build first (scripts/run builds it)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/linkclient-demo.XXXXXX")
# shellcheck source=scripts/lib/service-sim.sh
. "$(dirname "$0")/service-sim.sh"
start_service_sim "$build" "$work"

if [ -z "$links_file" ]; then
  links_file="$work/links.txt"
  cat >"$links_file" <<'LINKS'
https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=21483647001
https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=21483647002
this line is no goods link and is skipped
https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=21483647003
LINKS
fi

echo "== service simulator on 127.0.0.1:$port"
echo "== linkclient submit $links_file   (500 ms between rows)"
"$client" submit "$links_file" | tee "$work/submit.txt"
batch=$(head -n 1 "$work/submit.txt")
echo "== linkclient points"
"$client" points
echo "== linkclient records"
"$client" records
echo "== linkclient export $batch --to $work/export --convert"
"$client" export "$batch" --to "$work/export" --convert
echo "== the exported files are in $work/export:"
ls -l "$work/export"
records="$work/export/转换成功目录"
echo "== their product records are in $records:"
ls -l "$records"
first=$(find "$records" -maxdepth 1 -type f -name '*.txt' | sort | head -n 1)
if [ -n "$first" ]; then
  echo "== $(basename "$first") (GBK JSON, shown as UTF-8):"
  iconv -f CP936 -t UTF-8 "$first" || cat "$first"
  echo
fi
