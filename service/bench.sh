#!/usr/bin/env bash
# Requests a second and latency of "login" and "profile" with 64 concurrent clients on
# loopback, against SQLite and against PostgreSQL. Not a test: it prints figures.
#   bash service/bench.sh [SECONDS]          (10 s a run by default)
# ZENDREL_PWHASH_OPSLIMIT / ZENDREL_PWHASH_MEMLIMIT set the password hash limits (libsodium's
# interactive level, 2 passes over 64 MiB, unless set).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
SECONDS_EACH="${1:-10}"

run() {
  local label="$1"; shift
  PORTS=()
  start_service "$WORK/$label" "$@"
  for call in login profile; do
    printf '%-10s ' "$label"
    "$BUILD/zendrel-service-load" --mode bench --call "$call" --clients 64 --seconds "$SECONDS_EACH" \
      --ports "$(join_ports)" --keys "$WORK/$label/fieldkeys.conf"
  done
}

run sqlite
if start_postgres; then
  run postgres --postgres "$PG_URL"
else
  echo "postgres: skipped, PostgreSQL is not installed"
fi
