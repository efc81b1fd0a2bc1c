#!/usr/bin/env bash
# scripts/run linkclient [LINKS_FILE]: starts the local service simulator on 127.0.0.1 (a free
# port, a one-off account), then runs the headless linkclient commands against it: submit a few
# sample links (or the links of LINKS_FILE), points, records, and an export of the batch into a
# fresh folder, converted into product records on the way (--convert). The simulator stops when the
# script ends, however it ends.
set -euo pipefail

build=${1:?usage: linkclient-demo.sh BUILD_DIR [LINKS_FILE]}
links_file=${2:-}
simulator="$build/tools/service-sim/service-sim"
client="$build/linkclient/app/linkclient"
for program in "$simulator" "$client"; do
  if [ ! -x "$program" ]; then
    echo "linkclient-demo: $program is missing; build first (scripts/run builds it)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/linkclient-demo.XXXXXX")
simulator_pid=
stop_simulator() {
  if [ -n "$simulator_pid" ]; then
    kill "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
  fi
}
trap stop_simulator EXIT

# A password made for this run alone, handed over in the environment, never on a command line.
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
SERVICE_SIM_USER=demo SERVICE_SIM_PASSWORD="$password" \
  "$simulator" --host 127.0.0.1 --port 0 --port-file "$work/port" >"$work/simulator.log" 2>&1 &
simulator_pid=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  if ! kill -0 "$simulator_pid" 2>/dev/null; then
    echo "linkclient-demo: the simulator did not start:" >&2
    cat "$work/simulator.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$work/port" ]; then
  echo "linkclient-demo: the simulator did not report its port" >&2
  exit 1
fi
port=$(cat "$work/port")

export LINKCLIENT_HOST=127.0.0.1 LINKCLIENT_PORT="$port" LINKCLIENT_USER=demo LINKCLIENT_PASSWORD="$password"
# An empty settings file of its own, so a settings file of the user's cannot point elsewhere.
: >"$work/settings.ini"
export LINKCLIENT_SETTINGS="$work/settings.ini"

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
