#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
#   ./test.sh            builds, then runs the tests
#   ./test.sh --build    builds only (.ci/run starts the header checks between the build and the tests)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build/asan"
build_only=0
case "${1:-}" in
    "") ;;
    --build) build_only=1 ;;
    *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac
# The engine and program folders are compiled as unity sources (sixteen files to one compile): under the
# sanitizers that takes about two fifths of the CPU time of compiling each file on its own. The test
# sources are grouped likewise (up to sixteen a compile, files whose names would clash kept apart).
"$root/tools/setup.sh" "$build" Debug -DORVAN_SANITIZE=ON -DORVAN_BENCH=OFF -DORVAN_UNITY=ON -DORVAN_TEST_UNITY=ON
[ "$build_only" -eq 1 ] && exit 0
# intercept_tls_get_addr=0: the leak checker does not follow libraries' dynamic thread-local blocks. A test that
# ends its EGL display has Mesa's renderer unloaded, which can leave a stale entry in the main thread's block
# table; the checker's tracer read it at exit and crashed ("Tracer caught signal 11", "DTLS 12 at 0x53d6").
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
# One test more than there are processors: many tests wait (on receivers, timers, the program's window), and
# the end-to-end entries, which hold two processors each, then share them with one other test.
ctest --output-on-failure -j "$(( $(nproc) + 1 ))" --timeout 600
