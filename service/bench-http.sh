#!/usr/bin/env bash
# The HTTP layer's figures on loopback (not a test: it prints them):
#   - "profile" and "myrank" requests a second and latency at 64 and 1,000 clients, SQLite and
#     PostgreSQL;
#   - "profile" at 64 clients while HOLD (10,000) idle and slow connections are held open;
#   - the service's resident memory when idle and at its peak under a header flood (8 clients).
#   bash service/bench-http.sh [SECONDS]    (8 s a run by default)
# BUILD names the service's build (default build/); LOAD the load driver (default
# $BUILD/zendrel-service-load); SERVICE_WRAP runs the service under a command, e.g.
# SERVICE_WRAP="taskset -c 0,1" for two cores; SERVICE_ARGS are added to its options.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
SECONDS_EACH="${1:-8}"
LOAD="${LOAD:-$BUILD/zendrel-service-load}"
HOLD="${HOLD:-10000}"
# The driver's many clients all come from 127.0.0.1.
read -r -a EXTRA <<<"${SERVICE_ARGS:-}"
export ZENDREL_PWHASH_OPSLIMIT="${ZENDREL_PWHASH_OPSLIMIT:-1}" ZENDREL_PWHASH_MEMLIMIT="${ZENDREL_PWHASH_MEMLIMIT:-8192}"
ulimit -n "$(ulimit -Hn)"

rss() { awk -v k="$2" '$1 == k":" {print $2 / 1024 " MB"}' "/proc/$1/status"; }

calls() {
  local label="$1"; shift
  PORTS=()
  start_service "$WORK/$label" "${EXTRA[@]}" "$@"
  for clients in 64 1000; do
    for call in profile myrank; do
      printf '%-9s %4d clients  ' "$label" "$clients"
      "$LOAD" --mode bench --call "$call" --clients "$clients" --seconds "$SECONDS_EACH" \
        --ports "$(join_ports)" --keys "$WORK/$label/fieldkeys.conf" || true
    done
  done
}

calls sqlite
if start_postgres; then
  calls postgres --postgres "$PG_URL"
else
  echo "postgres: skipped, PostgreSQL is not installed"
fi

PORTS=()
start_service "$WORK/hold" "${EXTRA[@]}"
printf 'hold      %5d held    ' "$HOLD"
"$LOAD" --mode bench --call profile --clients 64 --seconds "$SECONDS_EACH" --hold "$HOLD" \
  --ports "$(join_ports)" --keys "$WORK/hold/fieldkeys.conf" || true

PORTS=()
start_service "$WORK/flood" "${EXTRA[@]}"
pid="${STARTED_PIDS[-1]}"
sleep 1
echo "memory    idle: $(rss "$pid" VmRSS)"
"$LOAD" --mode flood --clients 8 --seconds "$SECONDS_EACH" --ports "$(join_ports)" || true
echo "memory    after the flood: $(rss "$pid" VmRSS), peak $(rss "$pid" VmHWM)"
