#!/usr/bin/env bash
# Builds and runs every test: the Release build with GCC in build/ (the one users build), then
# the tests again with clang 16 under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer in build-asan/, so that neither compiler's build breaks.
# It prints one line a test program, every failure in full and ctest's closing lines; the whole
# output of every step is kept in build/test.log. JOBS=N sets the parallel jobs (default: the
# cores this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "test: JOBS must be a positive number, not '$JOBS'" >&2; exit 2; }
mkdir -p build
LOG="$PWD/build/test.log"
: >"$LOG"
echo "test: $JOBS jobs; the whole log is in $LOG"
bash scripts/install-deps.sh 2>&1 | tee -a "$LOG"

STEP_OUT="$(mktemp)"
trap 'rm -f "$STEP_OUT"' EXIT

# step WHAT COMMAND...: runs a configure or build step into the log; on failure shows its output
# without the progress lines, and stops.
step() {
  local what="$1"; shift
  echo "==== $what: $*" >>"$LOG"
  if "$@" >"$STEP_OUT" 2>&1; then
    cat "$STEP_OUT" >>"$LOG"
    return 0
  fi
  cat "$STEP_OUT" >>"$LOG"
  echo "test: $what FAILED:" >&2
  grep -Ev '^\[ *[0-9]+%\] |^gmake\[[0-9]+\]: (Entering|Leaving) ' "$STEP_OUT" >&2 || true
  echo "test: the whole log is in $LOG" >&2
  exit 1
}

# run_tests DIR TIMEOUT: ctest in DIR, summed up; returns ctest's status.
run_tests() {
  local dir="$1" timeout="$2" rc=0
  echo "==== ctest in $dir" >>"$LOG"
  (cd "$dir" && ctest --show-only=json-v1 >ctest-tests.json) || return 1
  (cd "$dir" && ctest --output-on-failure -j"$JOBS" --timeout "$timeout" \
    --output-junit ctest-junit.xml) >"$STEP_OUT" 2>&1 || rc=$?
  cat "$STEP_OUT" >>"$LOG"
  if [ -f "$dir/ctest-junit.xml" ]; then
    /usr/bin/python3 scripts/ctest-summary.py "$dir/ctest-tests.json" "$dir/ctest-junit.xml" "$STEP_OUT"
  else
    cat "$STEP_OUT"  # ctest ran nothing: what it said is the failure
  fi
  # ctest's own closing lines: the count, the failed tests, the time.
  sed -n -e '/^[0-9]*% tests passed/p' -e '/^The following tests FAILED:/,/^[^[:space:]]/{/^The following/p;/^[[:space:]]/p}' \
    -e '/^Total Test time/p' "$STEP_OUT"
  return "$rc"
}

echo "test: Release build with GCC (build/)"
step "configure build/" cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
step "build build/" cmake --build build -j"$JOBS"
rm -f build/ctest-junit.xml
release_rc=0
run_tests build 300 || release_rc=$?

echo "test: sanitizer build with clang 16 (build-asan/)"
step "configure build-asan/" env CC=clang-16 CXX=clang++-16 cmake -S . -B build-asan \
  -DCMAKE_BUILD_TYPE=Debug -DZENDREL_SANITIZE=ON -DZENDREL_BENCH=OFF -DZENDREL_CONTENT=OFF \
  -DZENDREL_RES_DIR="$PWD/build/res"
step "build build-asan/" cmake --build build-asan -j"$JOBS"
# Leaks are checked in every process except those that start a JVM (see engine/jni).
export ASAN_OPTIONS=detect_leaks=1:handle_segv=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
rm -f build-asan/ctest-junit.xml
asan_rc=0
run_tests build-asan 600 || asan_rc=$?

if [ "$release_rc" != 0 ] || [ "$asan_rc" != 0 ]; then
  echo "test: FAILED (the whole log is in $LOG)"
  exit 1
fi
echo "test: all passed"
