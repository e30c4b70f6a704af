#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz as libFuzzer programs with clang, ASan and UBSan (build/fuzz) and
# runs every target (or the ones named) for the given seconds each, at most four at once. Each run
# starts from a scratch copy of the target's seeds, so the committed seeds never grow; the corpora,
# logs and findings stay under build/fuzz/runs/<time>/. Prints the runs of every target and the
# findings, and exits non-zero when any target found a crash, leak, timeout or memory blow-up.
#   tools/fuzz.sh [seconds] [target...]        e.g. tools/fuzz.sh 60, tools/fuzz.sh 300 xml_file ini
#   ORVAN_FUZZ_JOBS=2 tools/fuzz.sh            fewer targets at once on a busy machine
#   ORVAN_JOBS=3 tools/fuzz.sh 600 kmz         fewer parallel compiles (setup.sh)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
jobs=${ORVAN_FUZZ_JOBS:-4}
build="$root/build/fuzz"

# Targets named: only they are built, with the data they read (orvan_data); none named: all of them.
targets=("$@")
build_targets=""
if [ ${#targets[@]} -eq 0 ]; then
    for d in "$root"/tests/fuzz/seeds/*/; do
        targets+=("$(basename "$d")")
    done
else
    build_targets="orvan_data$(printf ' fuzz_%s' "${targets[@]}")"
fi
# The engine and program folders compile as unity sources, as in the test build: a fifth of the compiles of
# one file each, which on a busy machine is the difference between an hour and a quarter of one
# (ORVAN_FUZZ_UNITY=OFF compiles every file on its own, which also shows a file that lacks an include).
CC=clang CXX=clang++ ORVAN_BUILD_TARGETS="$build_targets" "$root/tools/setup.sh" "$build" RelWithDebInfo \
    -DORVAN_FUZZ=ON -DORVAN_TESTS=OFF -DORVAN_BENCH=OFF -DORVAN_UNITY="${ORVAN_FUZZ_UNITY:-ON}"

run="$build/runs/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run"
export ORVAN_DATA_DIR="$build/data"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The files the targets write on every input go to memory when the machine has a tmpfs: syncing them
# (the ini manager and the buffered files sync what they replace) then costs nothing.
scratch_root=$(mktemp -d "$([ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo "$run")/orvan_fuzz.XXXXXX")
trap 'rm -rf "$scratch_root"' EXIT

# One target: its corpus, findings, log and status in run/<target>, its temporary folder in memory.
fuzz_one() {
    local t=$1 dir="$run/$1"
    mkdir -p "$dir/corpus" "$dir/findings" "$scratch_root/$t"
    cp -r "$root/tests/fuzz/seeds/$t/." "$dir/corpus/"
    local status=0
    TMPDIR="$scratch_root/$t" "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1 ||
        status=$?
    echo "$status" >"$dir/status"
}
export -f fuzz_one
export run root build seconds scratch_root

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at once; output in $run"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'

failed=0
printf '\n%-16s %12s %10s  %s\n' target runs corpus result
for t in "${targets[@]}"; do
    dir="$run/$t"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' | tail -1 || true)
    corpus=$(find "$dir/corpus" -type f | wc -l)
    findings=$(find "$dir/findings" -type f | wc -l)
    status=$(cat "$dir/status" 2>/dev/null || echo 1)
    result=ok
    if [ "$status" != 0 ] || [ "$findings" != 0 ]; then
        result="FINDING (exit $status, $findings saved in $dir/findings)"
        failed=1
    fi
    printf '%-16s %12s %10s  %s\n' "$t" "${runs:-?}" "$corpus" "$result"
done
if [ "$failed" != 0 ]; then
    echo
    for t in "${targets[@]}"; do
        dir="$run/$t"
        if [ "$(cat "$dir/status" 2>/dev/null || echo 1)" != 0 ]; then
            echo "---- $t: $dir/log"
            grep -E 'ERROR|FUZZ CHECK|SUMMARY|runtime error|Test unit written' "$dir/log" | head -20 || true
        fi
    done
fi
exit "$failed"
