#!/usr/bin/env bash
# Builds the game and its local web service, starts the service on a loopback port kept for
# the data folder (a free one the first time) with SQLite in the player's data folder, and
# starts the game pointed at it, in a window; with no display, runs the headless demo. The
# service stops when the game ends.
set -euo pipefail
cd "$(dirname "$0")/.."

# JOBS: parallel build jobs; by default the cores this process may use.
JOBS="${JOBS:-$(nproc)}"
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "run: JOBS must be a positive number, not '$JOBS'" >&2; exit 2; }
# --verbose: the game's log stays on the terminal; without it, a window's log goes to a file.
VERBOSE=0
game_args=()
for a in "$@"; do
  if [ "$a" = "--verbose" ]; then VERBOSE=1; else game_args+=("$a"); fi
done
set -- ${game_args[@]+"${game_args[@]}"}

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$JOBS" --target zendrel zendrel-service

# The game's data folder: --data DIR when given, else the one the game picks itself.
DATA="${XDG_DATA_HOME:-$HOME/.local/share}/zendrel"
# The headless demo plays in a folder of its own unless --data names one.
demo_args=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = "--data" ] && [ $((i + 1)) -lt ${#args[@]} ]; then
    DATA="${args[$((i + 1))]}"
    demo_args=(--data "$DATA")
  fi
done
SERVICE_DIR="$DATA/service"
# Names, e-mails and password hashes: readable by the user only.
mkdir -p -m 0700 "$SERVICE_DIR" && chmod 0700 "$SERVICE_DIR"

# The service keeps one address for a data folder, written beside its database, so the login
# kept by the game (whose token belongs to that address) holds across runs. Another free port
# is chosen, and said, only when that one is taken.
ADDRESS_FILE="$SERVICE_DIR/service.port"
kept_port="$(sed -n '1s/^\([0-9]\{1,5\}\)$/\1/p' "$ADDRESS_FILE" 2>/dev/null || true)"

ready="$(mktemp)"
service_pid=""
stop_service() {
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -f "$ready"
}
trap stop_service EXIT

# Starts the service on 127.0.0.1:$1 (0: any free port); sets port, empty when it did not start.
start_service() {
  : >"$ready"
  build/zendrel-service --data "$SERVICE_DIR" --listen "127.0.0.1:$1" >"$ready" 2>>"$SERVICE_DIR/service.log" &
  service_pid=$!
  port=""
  for _ in $(seq 1 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$ready")"
    [ -n "$port" ] && return 0
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$service_pid" 2>/dev/null || true
  service_pid=""
  port=""
}

port=""
if [ -n "$kept_port" ]; then
  start_service "$kept_port"
  if [ -z "$port" ]; then
    echo "run: port $kept_port of this data folder is taken; choosing another (log in again there)" >&2
  fi
fi
if [ -z "$port" ]; then
  start_service 0
  if [ -n "$port" ]; then
    (umask 077 && printf '%s\n' "$port" >"$ADDRESS_FILE")
    [ -n "$kept_port" ] && echo "run: the web service now keeps port $port for this data folder"
  fi
fi
if [ -z "$port" ]; then
  echo "run: the web service did not start; its log:" >&2
  tail -5 "$SERVICE_DIR/service.log" >&2
  exit 1
fi
export ZENDREL_SERVICE_URL="http://127.0.0.1:$port"
ZENDREL_CIPHER_MODULUS="$(sed -n 's/^cipher_modulus=//p' "$SERVICE_DIR/fieldkeys.conf")"
ZENDREL_CIPHER_EXPONENT="$(sed -n 's/^cipher_exponent=//p' "$SERVICE_DIR/fieldkeys.conf")"
export ZENDREL_CIPHER_MODULUS ZENDREL_CIPHER_EXPONENT
echo "run: web service at $ZENDREL_SERVICE_URL (data in $SERVICE_DIR)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; running the headless demo instead"
  bash scripts/demo.sh ${demo_args[@]+"${demo_args[@]}"}
elif [ "$VERBOSE" = 1 ]; then
  build/zendrel "$@"
else
  # The log of the last run is kept beside it.
  LOG="$DATA/zendrel.log"
  [ -f "$LOG" ] && mv -f "$LOG" "$LOG.old"
  echo "run: the game's log is in $LOG (--verbose shows it here)"
  rc=0
  (umask 077 && exec build/zendrel "$@" 2>"$LOG") || rc=$?
  if [ "$rc" != 0 ]; then
    echo "run: the game ended with status $rc; the end of its log ($LOG):" >&2
    tail -5 "$LOG" >&2
    exit "$rc"
  fi
fi
