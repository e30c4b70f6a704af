#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the program OrvanDuvari on the bundled data,
# with a home seeded from data/demo (build/release/home) and the demonstration drive replayed as a GPS
# receiver (tools/demo/replay_nmea.py on a pseudo-terminal that the profile's slot 0 reads). With a display
# the program opens its 800 x 480 window and runs until it is closed. Without one it runs for RUN_SECONDS
# (default 30) on a virtual screen (xvfb-run), the screen is saved to build/release/run-screenshot.png, the
# program is asked to end (SIGTERM, an orderly end) and a short summary follows: the time to the first
# frame, the fixes taken and the distance the position moved, the screenshot, the exit status.
# "./run.sh --navigate" is the navigation demonstration instead: the program starts navigating to an address
# of Monaco and a drive to it is replayed, with a wrong turn on the way (see navigate below).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build/release"
rel=${build#"$root"/}
navigate=""
if [ "${1:-}" = "--navigate" ]; then
    navigate=yes
    shift
    if [ $# -gt 0 ]; then
        echo "run.sh --navigate takes no further arguments" >&2
        exit 2
    fi
fi

echo "Building OrvanDuvari in release mode into $rel (a first build takes several minutes)..."
# Only what the program needs: the engine, the program, its data and demonstration home, and the view probe
# of the checks below. Tests build through ./test.sh, benchmarks through tools/bench.sh, the header checks
# in .ci/run. The engine and program folders compile as unity sources, as in the test build.
"$root/tools/setup.sh" "$build" Release -DORVAN_TESTS=OFF -DORVAN_BENCH=OFF -DORVAN_HEADER_CHECKS=OFF -DORVAN_UNITY=ON

program="$build/app/OrvanDuvari"
if [ ! -x "$program" ]; then
    echo "The build made no $rel/app/OrvanDuvari: see $rel/build.log" >&2
    exit 1
fi
[ -z "$navigate" ] || exec "$root/tools/demo/run_navigation.sh" "$build"
home="$build/home"
# The data folders a first start would make (and tell the user about): the demonstration starts on the map.
mkdir -p "$home/SarvikData/Data" "$home/SarvikData/Maps" "$home/Radars"
[ -f "$home/gps.ini" ] || cp "$build/data/demo/gps.ini" "$home/gps.ini"
# The demonstration's start workspace: the automatic opening loads it (Monaco's map, relief, drive and waypoints).
[ -f "$home/start.cjt" ] || cp "$build/data/demo/start.cjt" "$home/start.cjt"
# Automatic road routing is a setting of the user profile (gps01.ini), which a first start would make with it
# off: the demonstration's profile starts with it on, so that a destination chosen on the way is reached by road.
[ -f "$home/gps01.ini" ] || printf '[TiempoReal]\r\nAutoRouting=1\r\n' > "$home/gps01.ini"
# A data root the program does not make itself is not seeded from the installed defaults: the relief's colour
# ramp, which the engine reads from the data root at its start, is put there as a first start would.
[ -f "$home/default.hipcolrs" ] || cp "$build/data/defaults/default.hipcolrs" "$home/default.hipcolrs"
export ORVAN_HOME="$home" ORVAN_DATA_DIR="$build/data"
# The demonstration is an instance of its own: a program the user already runs (or another checkout's
# demonstration) would otherwise take this one's start as a second start and end it.
mkdir -p -m 0700 "$build/runtime"
export XDG_RUNTIME_DIR="$build/runtime"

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
seconds=${RUN_SECONDS:-30}
# Seconds between holding the position and the screenshot: the moving map's smooth pan onto a new fix
# takes three.
settle=4
# The program log grows from run to run: this run's lines start past its present size.
log_start=$(stat -c %s "$home/orvandal_log.txt" 2>/dev/null || echo 0)
run_start=$(date +%s)
echo "No display: running OrvanDuvari for $seconds seconds on a virtual screen..."
# Inside the virtual screen: start, wait (bounded) for the root page's first frame, let the position move
# until RUN_SECONDS have passed since the start (and a few seconds since that frame), hold the replayer's
# position (SIGUSR1: the receiver stands there and goes on talking, so that the screen shows a live one) and
# wait for the moving map to come to rest on it, save the screen, end the program in
# order and keep its exit status. The view the program saves at that end is the one of the screenshot.
RUN_LOG="$log" RUN_SHOT="$shot" RUN_STATUS="$status_file" RUN_SECONDS="$seconds" RUN_REPLAY="$replay_pid" \
RUN_SETTLE="$settle" xvfb-run -a -s "-screen 0 800x480x24" bash -c '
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
    if [ -n "$RUN_REPLAY" ] && kill -USR1 "$RUN_REPLAY" 2>/dev/null; then
        sleep "$RUN_SETTLE"
    fi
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

# Pixel probes of the screenshot, where the view the program saved at its end (the workspace "default.cjt"
# of its home, written after the screenshot with nothing moving in between) puts them: the streets at the
# screen points of known street nodes (tools/demo/street_probes.txt) and the position marker at the last
# fix the replayer sent before it held. tools/view_probe rebuilds that view on the map's projection and
# the map page's frame (the window below the skin's 44-pixel banner at 800 x 480) and prints the pixels.
# Street pixels are the browns of the roads in the night palette (the drive runs at night, 22:13 UTC), which
# neither the relief's greens, the sea nor the town's greys match; the marker's reds are darker than the
# waypoints' pure red crosses. Probes under the banner, the side buttons and the data bar, or under the marker
# and its label, are left out.
probe_tool="$build/tools/view_probe/orvan_view_probe"
workspace="$home/default.cjt"
probe_checks=""
probe_failed=""
# probe_pixels <x> <y> <radius>: "R G B" of every pixel of the square around the point, 8 bits each.
probe_pixels() {
    convert "$shot" -crop "$(($3 * 2 + 1))x$(($3 * 2 + 1))+$(($1 - $3))+$(($2 - $3))" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 { print $3, $4, $5 }'
}
# probe_count <street|marker>: how many of the pixels on standard input have that colour.
probe_count() {
    awk -v kind="$1" '
        kind == "street" && $1 >= 64 && $1 <= 200 && $1 - $3 >= 20 && $2 - $3 >= 10 && $2 <= $1 + 16 { n++ }
        kind == "marker" && $1 >= 180 && $2 <= 80 && $3 <= 80 && !($1 == 255 && $2 == 0 && $3 == 0) { n++ }
        END { print n + 0 }'
}
probe() { # probe <yes|no> <text>
    probe_checks="$probe_checks  $1: $2"$'\n'
    [ "$1" = "yes" ] || probe_failed="yes"
}
held=$(grep -a -m1 -o "held after the epoch of .*" "$replay_log" 2>/dev/null || true)
if [ ! -f "$shot" ]; then
    probe no "no screenshot to probe"
elif [ ! -x "$probe_tool" ]; then
    probe no "the view probe $rel/tools/view_probe/orvan_view_probe was not built"
elif [ ! -f "$workspace" ] || [ "$(stat -c %Y "$workspace")" -lt "$run_start" ]; then
    probe no "the program saved no view at its end ($rel/home/default.cjt): the screenshot cannot be probed"
elif [ -z "$held" ]; then
    probe no "the replayer did not tell where it held the position (see $rel/replay.log): the marker cannot be probed"
else
    fix_lon=$(echo "$held" | awk '{ print $NF }')
    fix_lat=$(echo "$held" | awk '{ print $(NF - 1) }')
    if ! points=$({ grep -Ev '^\s*(#|$)' "$root/tools/demo/street_probes.txt"; echo "last_fix $fix_lon $fix_lat"; } |
        "$probe_tool" "$workspace" 0 44 800 480 2>&1); then
        probe no "the view probe failed: $points"
    else
        read -r _ fx fy < <(echo "$points" | grep "^last_fix ")
        # The map's free part: below the title bar, between the left buttons and data bar and the right
        # buttons, above the bottom row's clock and GPS icon.
        in_free_part() { [ "$1" -ge 80 ] && [ "$1" -le 715 ] && [ "$2" -ge 56 ] && [ "$2" -le 425 ]; }
        if ! in_free_part "$fx" "$fy"; then
            probe no "the last fix ($fix_lat, $fix_lon) is at $fx,$fy, outside the map's free part"
        else
            # At least half the square around the fix: the marker, the car's arrow of a live receiver (the
            # held one stands there and goes on talking), is centred on it and fills most of the square.
            n=$(probe_pixels "$fx" "$fy" 4 | probe_count marker) || n=0
            if [ "$n" -ge 40 ]; then
                probe yes "the position marker is at the last fix ($fix_lat, $fix_lon at $fx,$fy: $n marker pixels)"
            else
                probe no "no position marker at the last fix ($fix_lat, $fix_lon at $fx,$fy: $n marker pixels)"
            fi
        fi
        shown=0
        missing=""
        while read -r label x y; do
            [ "$label" = "last_fix" ] && continue
            in_free_part "$x" "$y" || continue
            # The marker and its label cover the streets around the fix.
            [ $(((x - fx) * (x - fx) + (y - fy) * (y - fy))) -ge 900 ] || continue
            shown=$((shown + 1))
            n=$(probe_pixels "$x" "$y" 3 | probe_count street) || n=0
            [ "$n" -ge 2 ] || missing="$missing ${label%%#*} at $x,$y;"
        done <<< "$points"
        if [ "$shown" -lt 3 ]; then
            probe no "only $shown of the street probes lie in the map's free part: too few to judge the streets"
        elif [ -n "$missing" ]; then
            probe no "no street drawn at$missing (of $shown street probes)"
        else
            probe yes "streets drawn at all $shown street probes in view"
        fi
    fi
fi

# Checks of the run: the exit status, the fixes taken (15 in 20 s, in proportion for other lengths) and
# the distance moved against the log's as gpsbabel reads it. The replayer starts before the program and
# the first fix the program takes is not logged, so the log's distance is taken over every run of as many
# consecutive fixes that starts within the run's seconds, less those the held receiver sent standing before
# the screenshot (one a second, so up to the settling seconds and one more); the check holds when one is
# within 10 %. These
# checks are reported; the exit status stays the program's (a slow machine takes fewer fixes). The pixel
# probes above fail the run.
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
            -v n="$fixes" -v moved="$metres" -v starts="$seconds" -v standing="$((settle + 1))" '
            function rad(d) { return d * 3.14159265358979 / 180 }
            NR > 1 { lat[NR - 1] = $2; lon[NR - 1] = $3 }
            END {
                total = NR - 1
                for (i = 2; i <= total; i++) {
                    a = sin(rad(lat[i] - lat[i - 1]) / 2) ^ 2 + cos(rad(lat[i - 1])) * cos(rad(lat[i])) * sin(rad(lon[i] - lon[i - 1]) / 2) ^ 2
                    leg[i] = 2 * 6371008.8 * atan2(sqrt(a), sqrt(1 - a))
                }
                best = -1
                # The replayer loops: a run of fixes may go past the end of the log and on from its start. The
                # last h fixes may have stood at the held place.
                for (h = 0; h <= standing && h < n; h++)
                    for (k = 1; k <= starts + 1 && k <= total; k++) {
                        d = 0
                        for (j = 1; j < n - h; j++) {
                            i = (k + j - 1) % total + 1
                            if (i > 1) d += leg[i]
                        }
                        if (best < 0 || (moved - d) ^ 2 < (moved - best) ^ 2) { best = d; held = h }
                    }
                ok = best > 0 && (moved - best) ^ 2 <= (0.1 * best) ^ 2
                printf "%s %.0f %d\n", ok ? "yes" : "no", best, held
            }')
        read -r ok log_metres standing_fixes <<< "$verdict"
        within="within"
        [ "$ok" = "yes" ] || within="not within"
        check "$ok" "$metres m moved; the log over $fixes consecutive fixes, the last $standing_fixes standing while held: $log_metres m (gpsbabel), $within 10 %"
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
${probe_checks%$'\n'}
SUMMARY
# A screenshot that does not show the map as it must is a failure of the run, whatever the program's status.
if [ -n "$probe_failed" ] && [ "$status" = "0" ]; then
    echo "run.sh: the screenshot does not show the streets and the position marker where they belong (see the checks above and $screenshot)" >&2
    exit 1
fi
exit "$status"
