#!/usr/bin/env bash
# The navigation demonstration of "./run.sh --navigate" (run.sh builds, then hands over to this script with
# its release folder). The program starts on a home of its own (<build>/home-navigation, seeded from
# data/demo with the navigation workspace navigation.cjt: Monaco's map, relief and waypoints) with a navigate-to
# address as its command line: 6 Avenue des Papalins, Fontvieille. The receiver replays
# data/demo/monaco_navigation.nmea (tools/demo/make_navigation.sh made it from our router's road route): the
# car waits on the harbour until the program has its road route (the replayer is then told to go on), drives
# it, takes a wrong turn half-way, turns round, comes back onto its route and stands at the house.
# The navigation start shows its preview page (and the track log's notice, then the data page) before the
# map: with a display the user answers them and the window stays until it is closed. Without one they are
# answered by taps (xdotool) and the drive runs to its end on a virtual screen; a screenshot is taken while the car drives towards its next turn (<build>/run-navigate-screenshot.png)
# and probed for the next-manoeuvre gadget, and the instructions the program spoke are printed from its log
# with the recalculations and the arrival.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
rel=${build#"$root"/}
program="$build/app/OrvanDuvari"
home="$build/home-navigation"
# The destination: the house of the address (its OpenStreetMap node).
address="sarvik://navigateto/?lat=43.7292829&lon=7.4171877&description=6%20Avenue%20des%20Papalins"

mkdir -p "$home/SarvikData/Data" "$home/SarvikData/Maps" "$home/Radars"
[ -f "$home/gps.ini" ] || cp "$build/data/demo/gps.ini" "$home/gps.ini"
# Automatic road routing is a setting of the user profile (gps01.ini), which a first start would make with
# it off: the navigation demonstration's profile starts with it on.
[ -f "$home/gps01.ini" ] || printf '[TiempoReal]\r\nAutoRouting=1\r\n' > "$home/gps01.ini"
cp "$build/data/demo/navigation.cjt" "$home/start.cjt"
[ -f "$home/default.hipcolrs" ] || cp "$build/data/defaults/default.hipcolrs" "$home/default.hipcolrs"
export ORVAN_HOME="$home" ORVAN_DATA_DIR="$build/data"
mkdir -p -m 0700 "$build/runtime-navigation"
export XDG_RUNTIME_DIR="$build/runtime-navigation"

program_log="$home/orvandal_log.txt"
log_start=$(stat -c %s "$program_log" 2>/dev/null || echo 0)
# This run's lines of the program log.
run_lines() { tail -c +"$((log_start + 1))" "$program_log" 2>/dev/null || true; }

replay_log="$build/replay-navigation.log"
replay_pid=""
watch_pid=""
stop_all() {
    for p in "$watch_pid" "$replay_pid"; do
        [ -n "$p" ] || continue
        kill -TERM "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    watch_pid=""
    replay_pid=""
}
trap stop_all EXIT
if ! command -v python3 > /dev/null; then
    echo "python3 is missing: the GPS replayer cannot run the drive" >&2
    exit 1
fi
python3 "$root/tools/demo/replay_nmea.py" "$build/data/demo/monaco_navigation.nmea" "$home/gps-receiver" --once \
    > "$replay_log" 2>&1 &
replay_pid=$!
for _ in $(seq 1 100); do
    [ -L "$home/gps-receiver" ] && break
    kill -0 "$replay_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -L "$home/gps-receiver" ]; then
    echo "The GPS replayer did not start (see $rel/replay-navigation.log)" >&2
    exit 1
fi
# The car goes once the program has taken its road route (or when its wait at the start runs out).
(
    for _ in $(seq 1 1200); do
        if run_lines | grep -a -q "Activando ruta recalculada"; then
            kill -USR2 "$replay_pid" 2>/dev/null || true
            exit 0
        fi
        sleep 0.1
    done
) &
watch_pid=$!

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    status=0
    "$program" "$address" || status=$?
    exit "$status"
fi

log="$build/run-navigate.log"
shot="$build/run-navigate-screenshot.png"
status_file=$(mktemp)
trap 'rm -f "$status_file"; stop_all' EXIT
rm -f "$shot"
# Seconds of the drive (from the replayer's start signal) at which the screenshot is taken: the car heads for
# its first turns, well before the wrong one.
shot_after=${SHOT_SECONDS:-25}
echo "No display: the navigation demonstration on a virtual screen (the whole drive, about five minutes)..."
RUN_LOG="$log" RUN_SHOT="$shot" RUN_STATUS="$status_file" RUN_REPLAY="$replay_pid" RUN_REPLAY_LOG="$replay_log" \
RUN_SHOT_AFTER="$shot_after" RUN_PROGRAM_LOG="$program_log" RUN_LOG_START="$log_start" \
    xvfb-run -a -s "-screen 0 800x480x24" bash -c '
    "$0" "$1" > "$RUN_LOG" 2>&1 &
    pid=$!
    # The navigation start puts its pages in front of the map (with the default settings, before the
    # first frame): they are answered as a user taps them on the 800 x 480 window: the navigation
    # preview with its OK (the right half of its bottom bar), the track log notice with its OK, and the
    # data page the preview leads to is left with the back key.
    notices=0
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        lines=$(tail -c +"$((RUN_LOG_START + 1))" "$RUN_PROGRAM_LOG" 2>/dev/null || true)
        grep -a -q "Root page first frame" <<< "$lines" && break
        seen=$(grep -a -c "ShowMessageBox The track log is recording" <<< "$lines" || true)
        if [ "$seen" -gt "$notices" ]; then
            sleep 1
            xdotool mousemove 400 274 click 1
            notices=$seen
        elif [ "$notices" -gt 0 ]; then
            xdotool key Escape
        elif grep -a -q "Ini_Navegacion" <<< "$lines"; then
            xdotool mousemove 600 460 click 1
        fi
        sleep 1
    done
    # The drive starts (the replayer says so), then the screenshot while it goes on.
    for _ in $(seq 1 1800); do
        grep -q "^started at the epoch" "$RUN_REPLAY_LOG" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    for _ in $(seq 1 "$RUN_SHOT_AFTER"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 1
    done
    import -window root "$RUN_SHOT" 2>/dev/null || true
    # The drive ends when the replayer has played it (it stands at the house for its last epochs).
    while kill -0 "$RUN_REPLAY" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do
        sleep 1
    done
    kill -TERM "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    echo "$status" > "$RUN_STATUS"
' "$program" "$address" || true

stop_all
status=$(cat "$status_file" 2>/dev/null || true)
[ -n "$status" ] || status=1

# The instructions spoken: each list of voice files the sound thread was given, as its words.
spoken=$(run_lines | awk '
    /\*\*\* Ejecuta_WAVs \(salen al reves\):/ { words = ""; inlist = 1; next }
    { sub(/\r$/, "") }
    inlist && /  >>>>>>> / { w = $NF; sub(/\.wav$/, "", w); words = words (words == "" ? "" : " ") w; next }
    inlist && /\*\*\* Ejecuta_WAVs \(salen al reves\) }}}}/ { if (words != "") print "    " words; inlist = 0 }')
recalculated=$(run_lines | grep -a -c "Activando ruta recalculada" || true)

# The next-manoeuvre gadget on the screenshot: the manoeuvre's picture (the navigation pack's yellow arrows)
# in the gadget's box at the left of the bar over the map, and the distance box beside it.
probe_checks=""
probe_failed=""
probe() { # probe <yes|no> <text>
    probe_checks="$probe_checks  $1: $2"$'\n'
    [ "$1" = "yes" ] || probe_failed="yes"
}
if [ ! -f "$shot" ]; then
    probe no "no screenshot to probe"
else
    arrow=$(convert "$shot" -crop 56x44+56+50 +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 >= 200 && $4 >= 140 && $5 <= 110 { n++ } END { print n + 0 }')
    if [ "$arrow" -ge 60 ]; then
        probe yes "the next-manoeuvre gadget shows its arrow ($arrow arrow pixels at the bar's left)"
    else
        probe no "no next-manoeuvre arrow at the bar's left ($arrow arrow pixels)"
    fi
fi
# The arrival: the destination's instruction, "arrive" at the road's end ("offroad" where the house lies off
# the road network), in the last list spoken.
arrived="no (not said)"
last=$(echo "$spoken" | tail -n 1)
case " $last " in
*" arrive "* | *" offroad "*) arrived="yes (said: $last)" ;;
esac

cat <<SUMMARY

Summary
  Program:     $rel/app/OrvanDuvari navigated to 6 Avenue des Papalins on a virtual 800 x 480 screen.
  Drive:       data/demo/monaco_navigation.nmea replayed on $rel/home-navigation/gps-receiver ($rel/replay-navigation.log).
  Screenshot:  $rel/run-navigate-screenshot.png
  Exit status: $status (program output: $rel/run-navigate.log; program log: $rel/home-navigation/orvandal_log.txt)
  Road routes: $recalculated taken over (the first, then one after each recalculation)
  Arrival:     $arrived
  Spoken:
${spoken:-    nothing}
Checks
${probe_checks%$'\n'}
SUMMARY
if [ -n "$probe_failed" ] && [ "$status" = "0" ]; then
    echo "run.sh --navigate: the screenshot shows no next-manoeuvre gadget (see the checks above)" >&2
    exit 1
fi
exit "$status"
