#!/bin/sh
# Rewrites counts.txt: what gpsbabel reads from each sample file of this folder, one line a file:
#   file  waypoints  routes  route-points  tracks  track-points  track-segments
# Commands (gpsbabel 1.8, run from this folder): gpsbabel -i FORMAT -f FILE -o gpx -F -   with FORMAT
# gpx, kml, gtrnctr (TCX) or igc, and the elements of its GPX output counted.
set -e
cd "$(dirname "$0")"
{
    echo "# file waypoints routes route_points tracks track_points track_segments (gpsbabel -o gpx, counted)"
    for f in *.gpx *.kml *.tcx *.igc; do
        case $f in
        *.gpx) i=gpx ;; *.kml) i=kml ;; *.tcx) i=gtrnctr ;; *.igc) i=igc ;;
        esac
        out=$(gpsbabel -i $i -f "$f" -o gpx -F -)
        n() { printf '%s\n' "$out" | grep -c "$1" || true; }
        echo "$f $(n '<wpt ') $(n '<rte>') $(n '<rtept ') $(n '<trk>') $(n '<trkpt ') $(n '<trkseg>')"
    done
} > counts.txt
