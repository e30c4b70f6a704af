#!/usr/bin/env bash
# Builds the benchmarks (release build with -DORVAN_BENCH=ON, into build/bench of its own), runs
# every benchmark program with repetitions and prints one table:
#     work | ours | peer | ratio (median) | same result?
# Before timing, each comparison checks that ours and the peer produce the same result on the
# benchmark's data; a row whose results differ gets no ratio. The ratio is the peer's median over ours:
# above 1 we are faster (or, for memory rows, leaner). The benchmarks' data live in a temporary folder
# that is removed at the end, whatever happens; each program's full output and the table stay in
# build/bench/bench-results.
#   tools/bench.sh [repetitions]     (5 by default)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
results="$build/bench-results"
reps=${1:-5}
case $reps in '' | *[!0-9]* | 0) echo "usage: tools/bench.sh [repetitions]" >&2; exit 2 ;; esac

echo "Building the benchmarks in release mode into build/bench..."
"$root/tools/setup.sh" "$build" Release -DORVAN_BENCH=ON -DORVAN_HEADER_CHECKS=OFF

programs=()
for p in "$build"/bench/bench_*; do
    [ -x "$p" ] && [ -f "$p" ] && programs+=("$p")
done
if [ ${#programs[@]} -eq 0 ]; then
    echo "No benchmark programs were built: is Google Benchmark (libbenchmark-dev) installed?" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT TERM
export TMPDIR="$tmp"
# Fixtures that take minutes to make (the raster pan's large picture) are kept between runs here.
export ORVAN_BENCH_DATA=${ORVAN_BENCH_DATA:-$build/bench_data}
# Benchmarks that need the datum table and other shipped data read them from the build's data folder.
export ORVAN_DATA_DIR=${ORVAN_DATA_DIR:-$build/data}
# The frame benchmark needs a video driver: without a display, SDL's off-screen one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
fi
mkdir -p "$results"
rows="$tmp/rows.tsv"
: > "$rows"

echo "Running ${#programs[@]} benchmark programs, $reps repetitions each (several minutes each)..."
failed=()
for p in "${programs[@]}"; do
    name=$(basename "$p")
    start=$SECONDS
    printf '  %-28s' "${name#bench_}"
    # A repetition runs for at least a tenth of a second (Google Benchmark's default is half a second):
    # work of microseconds still repeats thousands of times in it, and the spread comes from the
    # repetitions. Benchmarks of whole runs set their own iterations and are not affected.
    if "$p" --benchmark_repetitions="$reps" --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
        --benchmark_display_aggregates_only=true --orvan_table="$rows" > "$results/$name.txt" 2>&1; then
        echo "$((SECONDS - start)) s"
    else
        echo "failed after $((SECONDS - start)) s: see $results/$name.txt"
        failed+=("$name")
    fi
done

# The rows as one aligned table (also kept in bench-results/table.txt).
table() {
    awk -F'\t' '
        { n = NR; for (i = 1; i <= 5; i++) { cell[n, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
        END {
            for (r = 1; r <= n; r++) {
                line = "|"
                for (i = 1; i <= 5; i++) line = line " " sprintf("%-" w[i] "s", cell[r, i]) " |"
                print line
                if (r == 1) {
                    line = "|"
                    for (i = 1; i <= 5; i++) { dashes = ""; for (k = 0; k < w[i] + 2; k++) dashes = dashes "-"; line = line dashes "|" }
                    print line
                }
            }
        }'
}
{
    printf 'work\tours\tpeer\tratio (median of %s)\tsame result?\n' "$reps"
    cat "$rows"
} | table | tee "$results/table.txt"

total=$(wc -l < "$rows")
different=$(awk -F'\t' '$5 != "yes"' "$rows" | wc -l)
echo
echo "$total comparisons; $((total - different)) with the same result on both sides."
if [ ${#failed[@]} -gt 0 ] || [ "$different" -gt 0 ]; then
    [ ${#failed[@]} -gt 0 ] && echo "Programs that failed: ${failed[*]}"
    exit 1
fi
