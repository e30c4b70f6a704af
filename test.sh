#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build/asan"
# The engine and program folders are compiled as unity sources (sixteen files to one compile): under the
# sanitizers that takes about two fifths of the CPU time of compiling each file on its own. The test
# sources are grouped likewise (up to sixteen a compile, files whose names would clash kept apart).
"$root/tools/setup.sh" "$build" Debug -DORVAN_SANITIZE=ON -DORVAN_BENCH=OFF -DORVAN_UNITY=ON -DORVAN_TEST_UNITY=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
