# Shared by bench.sh and soak.sh: start services and a throwaway PostgreSQL cluster on
# loopback ports, and stop everything they started when the script ends.
BUILD="${BUILD:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"
STARTED_PIDS=()
PG_DIR=""
WORK="$(mktemp -d /tmp/zendrel-load-XXXXXX)"

cleanup() {
  for pid in "${STARTED_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${STARTED_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$PG_DIR" ]; then as_pg "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$WORK" ${PG_DIR:+"$PG_DIR"}
}
trap cleanup EXIT

as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# start_service DATA_DIR [ARGS...]: starts one service on a free port; appends to PORTS.
PORTS=()
start_service() {
  local data="$1"; shift
  mkdir -p "$data"
  # SERVICE_WRAP (e.g. "taskset -c 0,1") runs the service under another command.
  ${SERVICE_WRAP:-} "$BUILD/zendrel-service" --data "$data" --listen 127.0.0.1:0 "$@" >"$data/ready" 2>"$data/service.log" &
  STARTED_PIDS+=($!)
  local port=""
  for _ in $(seq 1 100); do
    # The background shell may not have made the file yet.
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$data/ready" 2>/dev/null || true)"
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then echo "the service did not start:" >&2; cat "$data/service.log" >&2; exit 1; fi
  PORTS+=("$port")
}

# start_postgres: a cluster in a temporary folder; sets PG_URL. Returns 1 when not installed.
start_postgres() {
  [ -x "$PG_BIN/initdb" ] || return 1
  PG_DIR="$(mktemp -d /tmp/zendrel-loadpg-XXXXXX)"
  [ "$(id -u)" = 0 ] && chown postgres: "$PG_DIR"
  as_pg "$PG_BIN/initdb" -D "$PG_DIR/data" -A trust -U postgres -E UTF8 --locale=C --no-sync >"$WORK/initdb.log" 2>&1
  local port; port="$(free_port)"
  as_pg "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -o \
    "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c max_connections=400 -c shared_buffers=128MB" start >/dev/null
  PG_URL="host=127.0.0.1 port=$port user=postgres dbname=postgres"
}

join_ports() { local IFS=,; echo "${PORTS[*]}"; }
