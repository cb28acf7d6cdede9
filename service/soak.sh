#!/usr/bin/env bash
# The soak and load test: simulated players sign up, post scores, read ranks and lists, back
# up, restore and post to the forum for a set time, against SQLite (one service) and against
# PostgreSQL (two services sharing the database); then every acknowledged score, backup and
# message is read back. Prints, every S2 seconds, the requests, p50 and p99 latency, the
# services' memory and the database's and its write-ahead log's size; then the whole run's
# figures; fails on any loss.
#   bash service/soak.sh [--seconds S] [--players N] [--every S2]
#   (defaults: 60 s, 200 players a store, figures every 60 s)
# Loopback only; bounded by S and N. Password hashes use libsodium's minimum limits here, so
# the run measures the service rather than Argon2id.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
SECS=60
PLAYERS=200
EVERY=60
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECS="$2"; shift 2 ;;
    --players) PLAYERS="$2"; shift 2 ;;
    --every) EVERY="$2"; shift 2 ;;
    *) echo "usage: soak.sh [--seconds S] [--players N] [--every S2]" >&2; exit 2 ;;
  esac
done
FAST=(--pwhash-ops 1 --pwhash-mem 8192)
# Every simulated player comes from 127.0.0.1: the per-address limits on new devices and
# backups would refuse most of them.
FAST+=(--devkeys-per-hour 0 --backups-per-minute 0)

echo "soak: sqlite, one service, $PLAYERS players, $SECS s"
PORTS=()
start_service "$WORK/sqlite" "${FAST[@]}"
"$BUILD/zendrel-service-load" --mode soak --players "$PLAYERS" --seconds "$SECS" --ports "$(join_ports)" \
  --keys "$WORK/sqlite/fieldkeys.conf" --every "$EVERY" --watch "${STARTED_PIDS[-1]}" \
  --db "$WORK/sqlite/service.db"

if start_postgres; then
  echo "soak: postgres, two services on one database, $PLAYERS players, $SECS s"
  PORTS=()
  start_service "$WORK/pg1" --postgres "$PG_URL" "${FAST[@]}"
  start_service "$WORK/pg2" --postgres "$PG_URL" "${FAST[@]}"
  "$BUILD/zendrel-service-load" --mode soak --players "$PLAYERS" --seconds "$SECS" --ports "$(join_ports)" \
    --keys "$WORK/pg1/fieldkeys.conf" --every "$EVERY" \
    --watch "${STARTED_PIDS[-2]},${STARTED_PIDS[-1]}" --db "$PG_DIR/data"
else
  echo "soak: postgres skipped, PostgreSQL is not installed"
fi
