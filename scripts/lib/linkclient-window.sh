#!/usr/bin/env bash
# scripts/run linkclient window: starts the local service simulator on 127.0.0.1 (a free port, a
# one-off account) and opens the link client's window against it, signed in through the
# environment. Copy a few goods links, right-click the list and paste them. The simulator stops
# when the window closes.
set -euo pipefail

build=${1:?usage: linkclient-window.sh BUILD_DIR}
client="$build/linkclient/app/linkclient"
if [ ! -x "$client" ]; then
  echo "linkclient-window: $client is missing; build first (scripts/run builds it)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/linkclient-window.XXXXXX")
# shellcheck source=scripts/lib/service-sim.sh
. "$(dirname "$0")/service-sim.sh"
start_service_sim "$build" "$work"
echo "service simulator on 127.0.0.1:$port; sample links to copy:"
for id in 21483647001 21483647002 21483647003; do
  echo "  https://app.kwaixiaodian.com/page/kwaishop-goods-detail-h5-vue/detail?id=$id"
done
"$client"
