#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the program OrvanDuvari on the bundled data,
# with a home seeded from data/demo (build/release/home) and the demonstration drive replayed as a GPS
# receiver (tools/demo/replay_nmea.py on a pseudo-terminal that the profile's slot 0 reads). With a display
# the program opens its 800 x 480 window and runs until it is closed. Without one it runs for RUN_SECONDS
# (default 20) on a virtual screen (xvfb-run), the screen is saved to build/release/run-screenshot.png, the
# program is asked to end (SIGTERM, an orderly end) and a short summary follows: the time to the first
# frame, the fixes taken and the distance the position moved, the screenshot, the exit status.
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

# The receiver: the drive's NMEA log played on a pseudo-terminal linked at the home's "gps-receiver", the
# device the profile's port table gives slot 0. Started before the program, ended after it.
replay_log="$build/replay.log"
replay_pid=""
stop_replay() {
    if [ -n "$replay_pid" ]; then
        kill -TERM "$replay_pid" 2>/dev/null || true
        wait "$replay_pid" 2>/dev/null || true
        replay_pid=""
    fi
}
trap stop_replay EXIT
if command -v python3 > /dev/null; then
    python3 "$root/tools/demo/replay_nmea.py" "$build/data/demo/monaco_drive.nmea" "$home/gps-receiver" \
        > "$replay_log" 2>&1 &
    replay_pid=$!
    for _ in $(seq 1 100); do
        [ -L "$home/gps-receiver" ] && break
        kill -0 "$replay_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -L "$home/gps-receiver" ] || echo "The GPS replayer did not start (see $rel/replay.log): the position will not move" >&2
else
    echo "python3 is missing: the GPS replayer does not run and the position will not move" >&2
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    status=0
    "$program" "$@" || status=$?
    exit "$status"
fi

# No display: a few seconds on a virtual screen of the window's size.
log="$build/run.log"
shot="$build/run-screenshot.png"
status_file=$(mktemp)
trap 'rm -f "$status_file"; stop_replay' EXIT
rm -f "$shot"
seconds=${RUN_SECONDS:-20}
# The program log grows from run to run: this run's lines start past its present size.
log_start=$(stat -c %s "$home/orvandal_log.txt" 2>/dev/null || echo 0)
echo "No display: running OrvanDuvari for $seconds seconds on a virtual screen..."
# Inside the virtual screen: start, wait (bounded) for the root page's first frame, let the position move
# until RUN_SECONDS have passed since the start (and a few seconds since that frame), save the screen, end
# the program in order and keep its exit status.
RUN_LOG="$log" RUN_SHOT="$shot" RUN_STATUS="$status_file" RUN_SECONDS="$seconds" xvfb-run -a -s "-screen 0 800x480x24" bash -c '
    "$0" "$@" > "$RUN_LOG" 2>&1 &
    pid=$!
    start=$SECONDS
    for _ in $(seq 1 150); do
        grep -q "Root page first frame:" "$RUN_LOG" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    # At least a few seconds after the first frame, for the map to be painted on a slow machine.
    settled=$((SECONDS + 3))
    while { [ $((SECONDS - start)) -lt "$RUN_SECONDS" ] || [ "$SECONDS" -lt "$settled" ]; } && kill -0 "$pid" 2>/dev/null; do
        sleep 1
    done
    import -window root "$RUN_SHOT" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    echo "$status" > "$RUN_STATUS"
' "$program" "$@" || true

stop_replay
status=$(cat "$status_file" 2>/dev/null || true)
[ -n "$status" ] || status=1
first=$(grep -m1 -o "First frame: [0-9]* ms" "$log" | grep -o "[0-9]* ms" || echo "none")
root_first=$(grep -m1 -o "Root page first frame: [0-9]* ms" "$log" | grep -o "[0-9]* ms" || echo "none")
# The reader of the GPS slot logs, when it is stopped, the fixes it handed on and the path they draw.
moved=$(tail -c +"$((log_start + 1))" "$home/orvandal_log.txt" 2>/dev/null |
    grep -a -o "MovingMap thread: [0-9]* fixes taken, [0-9]* m moved" | tail -n 1 | sed 's/MovingMap thread: //' || true)
[ -n "$moved" ] || moved="none (the GPS slot did not read; see $rel/replay.log and the program log)"
if [ -f "$shot" ]; then
    screenshot="$rel/run-screenshot.png"
else
    screenshot="none (ImageMagick's import failed)"
fi

# Checks of the run: the exit status, the fixes taken (15 in 20 s, in proportion for other lengths) and
# the distance moved against the log's as gpsbabel reads it. The replayer starts before the program and
# the first fix the program takes is not logged, so the log's distance is taken over every run of as many
# consecutive fixes that starts within the run's seconds; the check holds when one is within 10 %. The
# checks are reported; the exit status stays the program's (a slow machine takes fewer fixes).
check() { # check <yes|no> <text>
    echo "  $1: $2"
}
checks=$(
    [ "$status" = "0" ] && check yes "the program ended in order (exit status 0)" ||
        check no "the program ended with exit status $status"
    fixes=$(echo "$moved" | grep -o "^[0-9]* fixes" | grep -o "[0-9]*" || echo 0)
    metres=$(echo "$moved" | grep -o "[0-9]* m moved" | grep -o "[0-9]*" || echo 0)
    least=$((15 * seconds / 20))
    [ "$fixes" -ge "$least" ] && check yes "$fixes fixes taken (at least $least in $seconds s)" ||
        check no "$fixes fixes taken, fewer than $least in $seconds s"
    if ! command -v gpsbabel > /dev/null; then
        check no "gpsbabel is missing: the distance moved is not compared with the log's"
    elif [ "$fixes" -lt 2 ]; then
        check no "too few fixes to compare the distance moved with the log's"
    else
        verdict=$(gpsbabel -t -i nmea -f "$build/data/demo/monaco_drive.nmea" -o unicsv -F - | awk -F, \
            -v n="$fixes" -v moved="$metres" -v starts="$seconds" '
            function rad(d) { return d * 3.14159265358979 / 180 }
            NR > 1 { lat[NR - 1] = $2; lon[NR - 1] = $3 }
            END {
                total = NR - 1
                for (i = 2; i <= total; i++) {
                    a = sin(rad(lat[i] - lat[i - 1]) / 2) ^ 2 + cos(rad(lat[i - 1])) * cos(rad(lat[i])) * sin(rad(lon[i] - lon[i - 1]) / 2) ^ 2
                    leg[i] = 2 * 6371008.8 * atan2(sqrt(a), sqrt(1 - a))
                }
                best = -1
                # The replayer loops: a run of fixes may go past the end of the log and on from its start.
                for (k = 1; k <= starts + 1 && k <= total; k++) {
                    d = 0
                    for (j = 1; j < n; j++) {
                        i = (k + j - 1) % total + 1
                        if (i > 1) d += leg[i]
                    }
                    if (best < 0 || (moved - d) ^ 2 < (moved - best) ^ 2) best = d
                }
                ok = best > 0 && (moved - best) ^ 2 <= (0.1 * best) ^ 2
                printf "%s %.0f\n", ok ? "yes" : "no", best
            }')
        within="within"
        [ "${verdict%% *}" = "yes" ] || within="not within"
        check "${verdict%% *}" "$metres m moved; the log over $fixes consecutive fixes: ${verdict#* } m (gpsbabel), $within 10 %"
    fi
)
cat <<SUMMARY

Summary
  Program:     $rel/app/OrvanDuvari ran on a virtual 800 x 480 screen and was asked to end (SIGTERM).
  First frame: $first after start; the root page's first frame: $root_first.
  Position:    $moved (the demonstration drive replayed on $rel/home/gps-receiver).
  Screenshot:  $screenshot
  Exit status: $status (program output: $rel/run.log; program log: $rel/home/orvandal_log.txt)
  Tests:       ./test.sh builds with the sanitizers and runs every test.
Checks
$checks
SUMMARY
exit "$status"
