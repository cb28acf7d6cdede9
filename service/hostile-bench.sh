#!/usr/bin/env bash
# The service under the attacks it must survive (not a test: it prints figures). One service
# with its defaults (--data DIR and nothing else) meets each attack in turn while a probe asks
# GET /healthz every 20 ms on a kept-alive connection; the probe's latency and the service's
# memory are printed for each:
#   - chunk: 8 clients, each sending chunked bodies whose first chunk line is 1.1 MB long;
#   - slow:  300 clients from 10 loopback addresses, a header line every 1.5 s for 12 s (past
#            the 10 s header timeout), then closing;
#   - login: 16 and 64 clients of the load driver logging in without pause (Argon2id at its
#            default cost).
#   bash service/hostile-bench.sh [SECONDS]    (12 s an attack by default)
# BUILD names the build (default build/); SERVICE_WRAP runs the service under a command, e.g.
# SERVICE_WRAP="taskset -c 0,1" for two cores.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
SECS="${1:-12}"
ulimit -n "$(ulimit -Hn)"

rss() { awk -v k="$2" '$1 == k":" {printf "%.1f MB", $2 / 1024}' "/proc/$1/status"; }

# attack.py MODE PORT SECONDS: runs the attack and the probe together; prints the probe's figures.
cat >"$WORK/attack.py" <<'EOF'
import socket, sys, threading, time
mode, port, secs = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
end = time.monotonic() + secs
stop = threading.Event()

def conn(src="127.0.0.1"):
    s = socket.socket()
    s.bind((src, 0))
    s.settimeout(30)
    s.connect(("127.0.0.1", port))
    return s

def chunk_attacker():
    head = (b"POST /users.svc/Rest/profile1 HTTP/1.1\r\nHost: x\r\n"
            b"Transfer-Encoding: chunked\r\n\r\n1;")
    line = b"a" * 1_100_000
    while not stop.is_set():
        try:
            s = conn()
            s.sendall(head + line)
            s.recv(4096)
            s.close()
        except OSError:
            pass

def slow_attacker(i):
    try:
        s = conn("127.0.0.%d" % (1 + i % 10))
        s.sendall(b"POST /users.svc/Rest/profile1 HTTP/1.1\r\n")
        t0 = time.monotonic()
        n = 0
        while time.monotonic() - t0 < 12 and not stop.is_set():
            time.sleep(1.5)
            s.sendall(b"X-Slow-%d: 1\r\n" % n)
            n += 1
        s.close()
    except OSError:
        pass

def slow_wave():
    while not stop.is_set():
        ts = [threading.Thread(target=slow_attacker, args=(i,)) for i in range(300)]
        for t in ts: t.start()
        for t in ts: t.join()

lat, failed = [], 0
def probe():
    global failed
    s = None
    while time.monotonic() < end:
        t0 = time.monotonic()
        try:
            if s is None:
                s = conn("127.0.0.200")  # another client than the attackers
            s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
            got = b""
            while b"\r\n\r\n" not in got or not got.endswith(b"}"):
                b = s.recv(4096)
                if not b: raise OSError("closed")
                got += b
            if not got.startswith(b"HTTP/1.1 200"): failed += 1
            lat.append((time.monotonic() - t0) * 1000)
        except OSError:
            failed += 1
            s = None
        time.sleep(0.02)

attackers = []
if mode == "chunk":
    attackers = [threading.Thread(target=chunk_attacker, daemon=True) for _ in range(8)]
elif mode == "slow":
    attackers = [threading.Thread(target=slow_wave, daemon=True)]
for t in attackers: t.start()
time.sleep(0.5)
probe()
stop.set()
lat.sort()
pct = lambda p: lat[min(len(lat) - 1, int(p * len(lat)))] if lat else 0
print("probe %d answers, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d failed"
      % (len(lat), pct(0.5), pct(0.99), lat[-1] if lat else 0, failed))
EOF

PORTS=()
start_service "$WORK/svc"
pid="${STARTED_PIDS[-1]}"
port="${PORTS[0]}"
sleep 1
echo "idle         memory $(rss "$pid" VmRSS)"
printf 'none         '; python3 "$WORK/attack.py" none "$port" 3
for mode in chunk slow; do
  printf '%-12s ' "$mode"
  python3 "$WORK/attack.py" "$mode" "$port" "$SECS"
  echo "             memory $(rss "$pid" VmRSS), peak $(rss "$pid" VmHWM)"
done
for clients in 16 64; do
  "$BUILD/zendrel-service-load" --mode bench --call login --clients "$clients" --seconds "$SECS" \
    --ports "$port" --keys "$WORK/svc/fieldkeys.conf" >"$WORK/login.out" 2>&1 &
  load=$!
  sleep 2
  printf 'login %-6s ' "$clients"
  python3 "$WORK/attack.py" none "$port" "$((SECS - 2))"
  wait "$load" || true
  echo "             $(tail -1 "$WORK/login.out")"
  echo "             memory $(rss "$pid" VmRSS), peak $(rss "$pid" VmHWM)"
done
kill -TERM "$pid"
wait "$pid" && echo "SIGTERM: exit 0" || echo "SIGTERM: exit $?"
