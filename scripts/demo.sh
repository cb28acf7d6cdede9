#!/usr/bin/env bash
# The headless demo: starts as a player does (loading screen, then the main menu), then plays a
# few hands at the poker table through the automation interface,
# writes a screenshot of each screen it passes and prints a one-line summary.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-$PWD/demo-screenshots}"
HANDS="${HANDS:-3}"
mkdir -p "$OUT"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT

# The launch: the loading screen, the main menu after its 2 s check and the buttons' fly-in.
{
  echo "step 0.5"
  echo "screenshot $OUT/00-loading.png"
  echo "step 7"
  echo "find type=MenuScene"
  echo "screenshot $OUT/00-menu.png"
  echo "quit"
} > "$DATA/launch.txt"
build/zendrel --headless --data "$DATA" --script "$DATA/launch.txt" > "$DATA/launch-answers.txt" 2> "$OUT/launch.log" || {
  echo "demo: the launch failed; its log ($OUT/launch.log) ends:" >&2
  tail -20 "$OUT/launch.log" >&2
  exit 1
}
if ! grep -q '"count":1' "$DATA/launch-answers.txt"; then
  echo "demo: the launch did not reach the main menu (the log: $OUT/launch.log)" >&2
  exit 1
fi

{
  echo "step 0.5"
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
  echo "settings"
  echo "quit"
} > "$DATA/demo.txt"

# The game's log stays beside the screenshots.
LOG="$OUT/game.log"
build/zendrel --headless --data "$DATA" --start table --script "$DATA/demo.txt" > "$DATA/answers.txt" 2> "$LOG" || {
  echo "demo: the game failed; its log ($LOG) ends:" >&2
  tail -20 "$LOG" >&2
  exit 1
}

cat "$DATA/launch-answers.txt" >> "$DATA/answers.txt"
shots=$(grep -c '"file":' "$DATA/answers.txt" || true)
failed=$(grep -c '"ok":false' "$DATA/answers.txt" || true)
if [ "$failed" -ne 0 ]; then
  echo "demo: $failed command(s) answered an error:" >&2
  grep -n '"ok":false' "$DATA/answers.txt" >&2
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
settings=$(grep '"settings":' "$DATA/answers.txt" | tail -1)
credits=$(echo "$settings" | sed -n 's/.*"score":\([-0-9.e+]*\).*/\1/p')
games=$(echo "$settings" | sed -n 's/.*"games":\([-0-9.e+]*\).*/\1/p')
printf 'demo: played %.0f hands, credits %.0f, %d screenshots in %s (%d commands answered an error)\n' \
  "${games:-0}" "${credits:-0}" "$shots" "$OUT" "$failed"
