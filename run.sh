#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the main job on the bundled defaults. Until
# the program OrvanDuvari exists, the main job is the engine's own tests. Quiet while all goes well;
# a short summary at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build/release"
rel=${build#"$root"/}

echo "Building OrvanDuvari in release mode into $rel (a first build takes several minutes)..."
"$root/tools/setup.sh" "$build" Release -DORVAN_BENCH=ON
if [ -x "$build/app/OrvanDuvari" ]; then
    exec "$build/app/OrvanDuvari" "$@"
fi

echo "Running the engine's tests..."
log="$build/ctest.log"
status=0
(cd "$build" && ctest -j "$(nproc)" --output-on-failure > "$log" 2>&1) || status=$?
summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "the tests did not run to the end")
if [ $status -ne 0 ]; then
    sed -n '/^The following tests FAILED:/,$p' "$log"
fi

tests=$(find "$build/tests" -maxdepth 3 -type f -name 'test_*' -perm -u+x | wc -l)
benches=$(find "$build/bench" -maxdepth 1 -type f -name 'bench_*' -perm -u+x 2>/dev/null | wc -l)
cat <<EOF

Summary
  Built:      the engine library $rel/engine/libOrvanDuvariEngine.so, $tests test programs ($rel/tests)
              and $benches benchmark programs ($rel/bench).
  Tests:      $summary (full output: $rel/ctest.log).
  Program:    OrvanDuvari itself is not built yet (app/ is still to come), so the engine's tests ran
              in its place.
  Benchmarks: tools/bench.sh runs each against its peer library or tool and prints one table.
EOF
exit $status
