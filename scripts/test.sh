#!/usr/bin/env bash
# Builds and runs every test: the Release build with GCC in build/ (the one users build), then
# the tests again with clang 16 under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer in build-asan/, so that neither compiler's build breaks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)

echo "test: Release build with GCC (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$JOBS"
(cd build && ctest --output-on-failure -j"$JOBS" --timeout 300)

echo "test: sanitizer build with clang 16 (build-asan/)"
CC=clang-16 CXX=clang++-16 cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZENDREL_SANITIZE=ON \
  -DZENDREL_BENCH=OFF -DZENDREL_CONTENT=OFF -DZENDREL_RES_DIR="$PWD/build/res" >/dev/null
cmake --build build-asan -j"$JOBS"
# Leaks are checked in every process except those that start a JVM (see engine/jni).
export ASAN_OPTIONS=detect_leaks=1:handle_segv=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$JOBS" --timeout 600)
echo "test: all passed"
