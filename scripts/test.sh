#!/usr/bin/env bash
# Builds and runs every test: the normal build in build/, then the tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
(cd build && ctest --output-on-failure -j"$JOBS" --timeout 300)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZENDREL_SANITIZE=ON -DZENDREL_BENCH=OFF \
  -DZENDREL_CONTENT=OFF -DZENDREL_RES_DIR="$PWD/build/res" >/dev/null
cmake --build build-asan -j"$JOBS"
export ASAN_OPTIONS=detect_leaks=0:handle_segv=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$JOBS" --timeout 600)
