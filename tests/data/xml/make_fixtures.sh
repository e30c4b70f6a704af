#!/bin/sh
# Rewrites what gpsbabel reads from every GPX and TCX sample of this folder, which the XML document tests
# compare with what the program opens (gpsbabel 1.8, run from this folder):
#   FILE.wpt.unicsv   gpsbabel -w -i FORMAT -f FILE -o unicsv -F FILE.wpt.unicsv     the waypoints
#   FILE.rte.unicsv   gpsbabel -r -i FORMAT -f FILE -o unicsv -F FILE.rte.unicsv     the route points
#   FILE.trk.unicsv   gpsbabel -t -i FORMAT -f FILE -o unicsv -F FILE.trk.unicsv     the track points
#   FILE.lines        gpsbabel -t -r -i FORMAT -f FILE -o gpx -F - | awk -f lines.awk
#                     one line per track segment and per route: the kind, the name and the point count
# FORMAT is gpx for the GPX files and gtrnctr for the TCX files. A file gpsbabel reads nothing of a kind
# from gets an empty fixture of that kind. The samples shared with the exchange tests are kept once, in
# ../exchange; their readings are written here all the same.
set -e
cd "$(dirname "$0")"
shared="24173415.gpx expertgps.gpx gdb-sample.gpx route.gpx bike.tcx course.tcx"
for f in *.gpx *.tcx $shared; do
    src="$f"
    [ -f "$src" ] || src="../exchange/$f"
    [ -f "$src" ] || continue # a pattern that matched nothing
    case "$f" in
    *.tcx) fmt=gtrnctr ;;
    *) fmt=gpx ;;
    esac
    for k in w r t; do
        case $k in
        w) out="$f.wpt.unicsv" ;;
        r) out="$f.rte.unicsv" ;;
        t) out="$f.trk.unicsv" ;;
        esac
        gpsbabel -$k -i $fmt -f "$src" -o unicsv -F "$out" 2>/dev/null || : > "$out"
    done
    gpsbabel -t -r -i $fmt -f "$src" -o gpx -F - 2>/dev/null | awk -f lines.awk > "$f.lines"
done
