# Sourced by the link client demos: starts the local service simulator on 127.0.0.1 (a free port,
# a one-off account) and points the link client at it through its environment variables. The
# simulator stops when the sourcing script ends, however it ends.
#   start_service_sim BUILD_DIR WORK_DIR     sets $port and exports LINKCLIENT_*

simulator_pid=
stop_service_sim() {
  if [ -n "$simulator_pid" ]; then
    kill "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
  fi
}

start_service_sim() {
  local build=$1 work=$2
  local simulator="$build/tools/service-sim/service-sim"
  if [ ! -x "$simulator" ]; then
    echo "service-sim: $simulator is missing; build first (scripts/run builds it)" >&2
    exit 1
  fi
  trap stop_service_sim EXIT
  # A password made for this run alone, handed over in the environment, never on a command line.
  local password
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  SERVICE_SIM_USER=demo SERVICE_SIM_PASSWORD="$password" \
    "$simulator" --host 127.0.0.1 --port 0 --port-file "$work/port" >"$work/simulator.log" 2>&1 &
  simulator_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    if ! kill -0 "$simulator_pid" 2>/dev/null; then
      echo "service-sim: the simulator did not start:" >&2
      cat "$work/simulator.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$work/port" ]; then
    echo "service-sim: the simulator did not report its port" >&2
    exit 1
  fi
  port=$(cat "$work/port")
  export LINKCLIENT_HOST=127.0.0.1 LINKCLIENT_PORT="$port" LINKCLIENT_USER=demo LINKCLIENT_PASSWORD="$password"
  # An empty settings file of its own, so a settings file of the user's cannot point elsewhere.
  : >"$work/settings.ini"
  export LINKCLIENT_SETTINGS="$work/settings.ini"
}
