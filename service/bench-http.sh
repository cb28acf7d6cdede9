#!/usr/bin/env bash
# The HTTP layer's figures on loopback (not a test: it prints them):
#   - "profile" and "myrank" requests a second and latency at 64 and 1,000 clients, SQLite and
#     PostgreSQL;
#   - "profile" at 64 clients while HOLD (10,000) idle and slow connections are held open;
#   - the service's resident memory when idle and at its peak under a header flood (8 clients);
#   - "myrank" on a board of RANK_SCORES (10^6) scores, and beside it, when Debian's
#     redis-server is installed, ZREVRANK on a sorted set of as many members on loopback (its
#     command time from INFO commandstats), and the service's own time of a rank in process
#     (zendrel-service-bench) at 10^3 and 10^6 scores.
#   bash service/bench-http.sh [SECONDS]    (8 s a run by default)
# BUILD names the service's build (default build/); LOAD the load driver (default
# $BUILD/zendrel-service-load); SERVICE_WRAP runs the service under a command, e.g.
# SERVICE_WRAP="taskset -c 0,1" for two cores; SERVICE_ARGS are added to its options.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
SECONDS_EACH="${1:-8}"
LOAD="${LOAD:-$BUILD/zendrel-service-load}"
HOLD="${HOLD:-10000}"
RANK_SCORES="${RANK_SCORES:-1000000}"
SEEDER="$BUILD/zendrel-service-load"
# The driver's many clients all come from 127.0.0.1.
read -r -a EXTRA <<<"${SERVICE_ARGS:-}"
export ZENDREL_PWHASH_OPSLIMIT="${ZENDREL_PWHASH_OPSLIMIT:-1}" ZENDREL_PWHASH_MEMLIMIT="${ZENDREL_PWHASH_MEMLIMIT:-8192}"
ulimit -n "$(ulimit -Hn)"

rss() { awk -v k="$2" '$1 == k":" {print $2 / 1024 " MB"}' "/proc/$1/status"; }

calls() {
  local label="$1"; shift
  PORTS=()
  # The rank board holds RANK_SCORES scores, read into the service's index at its start.
  mkdir -p "$WORK/$label"
  if [ "$label" = postgres ]; then
    "$SEEDER" --mode seed --postgres "$PG_URL" --scores "$RANK_SCORES" >/dev/null
  else
    "$SEEDER" --mode seed --db "$WORK/$label/service.db" --scores "$RANK_SCORES" >/dev/null
  fi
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

if command -v redis-server >/dev/null; then
  rport="$(free_port)"
  redis-server --port "$rport" --bind 127.0.0.1 --save '' --appendonly no >"$WORK/redis.log" 2>&1 &
  STARTED_PIDS+=($!)
  for _ in $(seq 1 50); do redis-cli -p "$rport" ping >/dev/null 2>&1 && break; sleep 0.1; done
  # As many members as the service's board, with credits of the same spread.
  redis-cli -p "$rport" EVAL "math.randomseed(5) for i = 0, tonumber(ARGV[1]) - 1 do
      local g = 0 for j = 1, 12 do g = g + math.random() end
      redis.call('ZADD', KEYS[1], math.floor(math.exp(8 + 1.5 * (g - 6))), string.format('m%012d', i))
    end return redis.call('ZCARD', KEYS[1])" 1 board "$RANK_SCORES" >/dev/null
  redis-cli -p "$rport" CONFIG RESETSTAT >/dev/null
  for clients in 64 1000; do
    printf 'redis     %4d clients  ' "$clients"
    redis-benchmark -p "$rport" -c "$clients" -n $((clients * 400)) -r "$RANK_SCORES" -q \
      ZREVRANK board m__rand_int__ | tr '\r' '\n' | grep 'requests per second' | tail -1 |
      sed 's/^.*: //'
  done
  echo "redis     ZREVRANK command time: $(redis-cli -p "$rport" INFO commandstats | tr -d '\r' |
    sed -n 's/^cmdstat_zrevrank:.*usec_per_call=\([0-9.]*\).*/\1/p') µs a call, $RANK_SCORES members"
else
  echo "redis: skipped, redis-server is not installed"
fi
if [ -x "$BUILD/zendrel-service-bench" ]; then
  echo "myrank in process (the service's request path, no HTTP), 10^3 and 10^6 scores:"
  "$BUILD/zendrel-service-bench" --benchmark_filter='BM_MyRankAt' 2>/dev/null | grep BM_MyRankAt || true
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
