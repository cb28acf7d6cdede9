#!/usr/bin/env bash
# The AppStream metadata's screenshots, taken from the game's own screens: the built program,
# headless and without its host, plays into a throwaway data folder and writes each screen.
# usage: make-screenshots.sh PROGRAM OUT_DIR
set -euo pipefail
PROGRAM="$1"
OUT="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

# START and the commands that bring the screen to the state shown, then its screenshot.
shoot() {
  local name="$1" start="$2" commands="$3"
  printf '%s\nscreenshot %s\nquit\n' "$commands" "$WORK/$name.png" |
    "$PROGRAM" --headless --no-host --data "$WORK/data" --start "$start" >"$WORK/$name.out" 2>"$WORK/$name.log" ||
    { cat "$WORK/$name.log" >&2; echo "make-screenshots: the game failed at $name" >&2; exit 1; }
  if grep -qv '^{"ok":true' "$WORK/$name.out"; then
    cat "$WORK/$name.out" >&2
    echo "make-screenshots: the game refused a command at $name" >&2
    exit 1
  fi
  mv -f "$WORK/$name.png" "$OUT/$name.png"
}

# A dealt hand with the paytable band, once the fly-in effects are over.
shoot table table $'step 6\nrandom 4 17 5 33 13\ntap image=deal.png\nstep 2'
# The machines, card backs, themes and table settings before play.
shoot options options 'step 6'
# The coach's statistics over the table.
shoot statistics statistics 'step 1'
