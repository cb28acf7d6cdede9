#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, ASan and UBSan, and runs each for a given
# time. Each target keeps its growing corpus and any crashing input under OUT/TARGET/.
#   bash scripts/fuzz.sh [-t SECONDS] [-j PARALLEL] [-o OUT] [TARGET...]
# TARGET is a name of fuzz/*_fuzz.cpp without the suffix (reply, target, selector, ...);
# none means all. Exits 1 when any target found a fault.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=600
parallel=3
build="$root/build-fuzz"
out=""
while getopts "t:j:o:h" opt; do
    case "$opt" in
        t) seconds="$OPTARG" ;;
        j) parallel="$OPTARG" ;;
        o) out="$OPTARG" ;;
        *) sed -n '2,6p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[[ "$seconds" =~ ^[0-9]+$ && "$parallel" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: -t and -j take whole numbers" >&2; exit 2; }
out="${out:-$build/runs}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$root"/fuzz/*_fuzz.cpp; do n="$(basename "$f" .cpp)"; targets+=("${n%_fuzz}"); done
fi
for t in "${targets[@]}"; do
    [ -f "$root/fuzz/${t}_fuzz.cpp" ] || { echo "fuzz: no target '$t' in fuzz/" >&2; exit 2; }
done

CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZENDREL_SANITIZE=ON -DZENDREL_LIBFUZZER=ON -DZENDREL_BENCH=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j6 --target content "${targets[@]/#/fuzz_}"

export ZENDREL_RES_DIR="$build/res"
run_one() {
    local t="$1" dir="$out/$1"
    mkdir -p "$dir/corpus" "$dir/crashes"
    # A finding of an earlier run is kept, but this run is judged on its own.
    touch "$dir/started"
    # New inputs go into the first folder; the committed seeds stay as they are.
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$dir/crashes/" "$dir/corpus" "$root/fuzz/corpus/$t" >"$dir/log" 2>&1
}

declare -A pids=()
running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
    echo "fuzz: $t for ${seconds}s (log: $out/$t/log)"
    run_one "$t" &
    pids[$t]=$!
    running=$((running + 1))
done

failed=0
for t in "${targets[@]}"; do
    rc=0
    wait "${pids[$t]}" || rc=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t/log" | tail -1)"
    crashes=$(find "$out/$t/crashes" -type f -newer "$out/$t/started" | wc -l)
    if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
        failed=1
        echo "fuzz: $t FAULT (exit $rc, ${runs:-?} runs); inputs in $out/$t/crashes/, log $out/$t/log"
    else
        echo "fuzz: $t ${runs:-?} runs in ${seconds}s, no finding; corpus $(find "$out/$t/corpus" -type f | wc -l) inputs"
    fi
done
exit "$failed"
