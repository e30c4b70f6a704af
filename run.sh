#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the main job on the bundled defaults.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build/release"
"$root/tools/setup.sh" "$build" Release -DORVAN_BENCH=ON
if [ -x "$build/app/OrvanDuvari" ]; then
    exec "$build/app/OrvanDuvari" "$@"
fi
echo "The application program OrvanDuvari is not built yet: running what exists, the engine's own checks."
cd "$build"
ctest --output-on-failure -j "$(nproc)"
