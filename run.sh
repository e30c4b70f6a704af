#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the program OrvanDuvari on the bundled data,
# with a home seeded from data/demo (build/release/home). With a display the program opens its 800 x 480
# window and runs until it is closed. Without one it runs for a few seconds on a virtual screen (xvfb-run),
# the screen is saved to build/release/run-screenshot.png, the program is asked to end (SIGTERM, an
# orderly end) and a short summary follows: the time to the first frame, the screenshot, the exit status.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build/release"
rel=${build#"$root"/}

echo "Building OrvanDuvari in release mode into $rel (a first build takes several minutes)..."
"$root/tools/setup.sh" "$build" Release -DORVAN_BENCH=ON

program="$build/app/OrvanDuvari"
if [ ! -x "$program" ]; then
    echo "The build made no $rel/app/OrvanDuvari: see $rel/build.log" >&2
    exit 1
fi
home="$build/home"
# The data folders a first start would make (and tell the user about): the demonstration starts on the map.
mkdir -p "$home/SarvikData/Data" "$home/SarvikData/Maps" "$home/Radars"
[ -f "$home/gps.ini" ] || cp "$build/data/demo/gps.ini" "$home/gps.ini"
# The demonstration's start workspace: the automatic opening loads it (Monaco's map, relief, drive and waypoints).
[ -f "$home/start.cjt" ] || cp "$build/data/demo/start.cjt" "$home/start.cjt"
export ORVAN_HOME="$home" ORVAN_DATA_DIR="$build/data"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "$@"
fi

# No display: a few seconds on a virtual screen of the window's size.
log="$build/run.log"
shot="$build/run-screenshot.png"
status_file=$(mktemp)
trap 'rm -f "$status_file"' EXIT
rm -f "$shot"
echo "No display: running OrvanDuvari for a few seconds on a virtual screen..."
# Inside the virtual screen: start, wait (bounded) for the root page's first frame, let it settle, save the
# screen, end the program in order and keep its exit status.
RUN_LOG="$log" RUN_SHOT="$shot" RUN_STATUS="$status_file" xvfb-run -a -s "-screen 0 800x480x24" bash -c '
    "$0" "$@" > "$RUN_LOG" 2>&1 &
    pid=$!
    for _ in $(seq 1 150); do
        grep -q "Root page first frame:" "$RUN_LOG" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    sleep 2
    import -window root "$RUN_SHOT" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    echo "$status" > "$RUN_STATUS"
' "$program" "$@" || true

status=$(cat "$status_file" 2>/dev/null || true)
[ -n "$status" ] || status=1
first=$(grep -m1 -o "First frame: [0-9]* ms" "$log" | grep -o "[0-9]* ms" || echo "none")
root_first=$(grep -m1 -o "Root page first frame: [0-9]* ms" "$log" | grep -o "[0-9]* ms" || echo "none")
if [ -f "$shot" ]; then
    screenshot="$rel/run-screenshot.png"
else
    screenshot="none (ImageMagick's import failed)"
fi
cat <<SUMMARY

Summary
  Program:     $rel/app/OrvanDuvari ran on a virtual 800 x 480 screen and was asked to end (SIGTERM).
  First frame: $first after start; the root page's first frame: $root_first.
  Screenshot:  $screenshot
  Exit status: $status (program output: $rel/run.log; program log: $rel/home/orvandal_log.txt)
  Tests:       ./test.sh builds with the sanitizers and runs every test.
SUMMARY
exit "$status"
