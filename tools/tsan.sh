#!/usr/bin/env bash
# ThreadSanitizer run of the test programs whose code runs threads: online services (download thread,
# friends), GPS (reader threads, Garmin jobs), the facade (single-instance socket, slow processes) and
# routing (routing threads). Built in a tree of its own (TSan cannot be combined with ASan), outside .ci/run,
# which has no time for a third build.
#   tools/tsan.sh [build-dir] [ctest -R regex]   (ORVAN_JOBS limits parallel compiles; default build/tsan)
# The failed tests and the count of reports go to the terminal; the whole log to <build-dir>/tsan-ctest.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builddir=${1:-build/tsan}
mkdir -p "$builddir"
builddir=$(cd "$builddir" && pwd)
regex=${2:-}
jobs=${ORVAN_JOBS:-$(nproc)}
programs=(test_online test_gps test_facade test_routing)

if [ ! -f "$builddir/build.ninja" ]; then
    cmake -S "$root" -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVAN_TSAN=ON \
        -DORVAN_BENCH=OFF -DORVAN_UNITY=ON -DORVAN_TEST_UNITY=ON > "$builddir.configure.log" 2>&1 ||
        { tail -n 40 "$builddir.configure.log" >&2; exit 1; }
fi
# The relief and golden tests need the tint table the ALL target makes.
cmake --build "$builddir" -j"$jobs" --target "${programs[@]}" orvan_tint_table > "$builddir/tsan-build.log" 2>&1 ||
    { tail -n 60 "$builddir/tsan-build.log" >&2; exit 1; }

# Through ctest, so that every test has the environment and the process of its own that the suite lists give it;
# a ThreadSanitizer report fails its test (exit code 66). ctest's entries are named after the suites they run, not
# after their program, so each program's tests are those of its own build folder.
log="$builddir/tsan-ctest.log"
: > "$log"
# FileDownloadInstance.AForkedChildDownloadsThroughAnInstanceOfItsOwn fails here and nowhere else: its forked
# child starts a thread, which ThreadSanitizer does not support after a fork of a process with threads (with
# die_after_fork=0 it fails on its thread ids instead). A limit of the tool, not a race. So is
# EngineStart.FullStartLogsItsStagesAndTheEndLeavesNothing, which counts its forked child's threads after the
# engine's end: ThreadSanitizer starts a second background thread of its own in that child (gdb shows two
# __tsan::BackgroundThread), one more than the count before the start.
export TSAN_OPTIONS="suppressions=$root/tools/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1"
status=0
ran=0
for program in "${programs[@]}"; do
    folder="$builddir/tests/engine/${program#test_}"
    part="$builddir/tsan-ctest-$program.log"
    (cd "$folder" && ctest ${regex:+-R "$regex"} -j"$jobs" --timeout 3600 --output-on-failure -O "$part") > /dev/null 2>&1 ||
        status=1
    count=$(grep -cE '^\s*[0-9]+/[0-9]+ Test +#' "$part" || true)
    ran=$((ran + count))
    echo "$program: $(grep -E 'tests passed|No tests were found' "$part" || echo 'no result')"
    grep -E '^\s+[0-9]+ - ' "$part" || true
    cat "$part" >> "$log"
    rm -f "$part"
done
races=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
echo "Test entries run: $ran; ThreadSanitizer reports: $races (full log: $log)"
# A run that found nothing to run proves nothing.
[ "$ran" -gt 0 ] || status=1
exit $status
