#!/usr/bin/env bash
# Builds the game and starts it in a window; with no display, runs the headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zendrel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; running the headless demo instead"
  exec bash scripts/demo.sh
fi
exec build/zendrel "$@"
