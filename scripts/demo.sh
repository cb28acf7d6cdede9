#!/usr/bin/env bash
# The headless demo: starts as a player does (loading screen, then the main menu), then plays a
# few hands at the poker table through the automation interface,
# writes a screenshot of each screen it passes and prints a one-line summary.
#   bash scripts/demo.sh [--data DIR] [FOLDER]
# It plays in the data folder DIR when given (its game goes on from where it was), else in a
# temporary one; the screenshots go to FOLDER (default demo-screenshots/).
set -euo pipefail
cd "$(dirname "$0")/.."
DATA=""
if [ "${1:-}" = "--data" ]; then
  [ -n "${2:-}" ] || { echo "demo: --data needs a folder" >&2; exit 2; }
  DATA="$2"
  shift 2
fi
OUT="${1:-$PWD/demo-screenshots}"
HANDS="${HANDS:-3}"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
if [ -z "$DATA" ]; then
  DATA="$WORK/data"
fi
mkdir -p "$DATA"

# The launch: the loading screen, the main menu after its 2 s check and the buttons' fly-in.
{
  echo "settings"
  echo "step 0.5"
  echo "screenshot $OUT/00-loading.png"
  echo "step 7"
  echo "find type=MenuScene"
  echo "screenshot $OUT/00-menu.png"
  echo "quit"
} > "$WORK/launch.txt"
build/zendrel --headless --data "$DATA" --script "$WORK/launch.txt" > "$WORK/launch-answers.txt" 2> "$OUT/launch.log" || {
  echo "demo: the launch failed; its log ($OUT/launch.log) ends:" >&2
  tail -20 "$OUT/launch.log" >&2
  exit 1
}
if ! grep -q '"count":1' "$WORK/launch-answers.txt"; then
  echo "demo: the launch did not reach the main menu (the log: $OUT/launch.log)" >&2
  exit 1
fi

# The table asks the web service for the device's rank: it is shown once the reply is in.
{
  echo "step 0.5"
  echo "wait 10"
  echo "screenshot $OUT/00-table.png"
  for ((h = 1; h <= HANDS; h++)); do
    echo "tap image=deal.png"
    echo "step 1.5"
    echo "screenshot $OUT/$(printf %02d $h)-dealt.png"
    echo "tap tag=1,type=MenuItemImage"
    echo "tap tag=3,type=MenuItemImage"
    echo "tap image=deal.png"
    echo "step 2"
    echo "screenshot $OUT/$(printf %02d $h)-drawn.png"
  done
  echo "wait 10"
  echo "settings"
  echo "quit"
} > "$WORK/demo.txt"

# The game's log stays beside the screenshots.
LOG="$OUT/game.log"
build/zendrel --headless --data "$DATA" --start table --script "$WORK/demo.txt" > "$WORK/demo-answers.txt" 2> "$LOG" || {
  echo "demo: the game failed; its log ($LOG) ends:" >&2
  tail -20 "$LOG" >&2
  exit 1
}

cat "$WORK/launch-answers.txt" "$WORK/demo-answers.txt" > "$WORK/answers.txt"
shots=$(grep -c '"file":' "$WORK/answers.txt" || true)
failed=$(grep -c '"ok":false' "$WORK/answers.txt" || true)
if [ "$failed" -ne 0 ]; then
  echo "demo: $failed command(s) answered an error:" >&2
  grep -n '"ok":false' "$WORK/answers.txt" >&2
  exit 1
fi
# A screenshot of one colour means nothing was drawn (a missing content pack, say).
blank=$(/usr/bin/python3 - "$OUT" <<'PY'
import sys, glob
from PIL import Image
for f in sorted(glob.glob(sys.argv[1] + '/*.png')):
    if all(lo == hi for lo, hi in Image.open(f).convert('RGB').getextrema()):
        print(f)
PY
)
if [ -n "$blank" ]; then
  echo "demo: blank screenshot(s), nothing was drawn: $blank (the game's log: $LOG)" >&2
  exit 1
fi
# The hands counted in the store before the demo and after it.
setting() { sed -n "s/.*\"$1\":\([-0-9.e+]*\).*/\1/p"; }
games_before=$(grep '"settings":' "$WORK/launch-answers.txt" | head -1 | setting games)
after=$(grep '"settings":' "$WORK/demo-answers.txt" | tail -1)
credits=$(echo "$after" | setting score)
games=$(echo "$after" | setting games)
printf 'demo: played %.0f hands, credits %.0f, %d screenshots in %s (%d commands answered an error)\n' \
  "$(awk -v a="${games:-0}" -v b="${games_before:-0}" 'BEGIN { print a - b }')" "${credits:-0}" "$shots" "$OUT" "$failed"
