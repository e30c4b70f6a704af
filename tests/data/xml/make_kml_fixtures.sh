#!/bin/sh
# Rewrites the gpsbabel readings of the KML samples of this folder, which the KML reader tests compare
# with what the program reads: <file>.wpt.unicsv holds the waypoints, <file>.trk.unicsv the track points
# (number, latitude, longitude, name, altitude, date and time as gpsbabel gives them). Commands
# (gpsbabel 1.8, run from this folder):
#   gpsbabel -i kml -f FILE -o unicsv -F FILE.wpt.unicsv       the waypoints
#   gpsbabel -t -i kml -f FILE -o unicsv -F FILE.trk.unicsv    the tracks
set -e
cd "$(dirname "$0")"
# gx-multitrack.kml is gpsbabel's KML of the hand-made GPX gx-multitrack.gpx.in: a gx:Track with its times
# (milliseconds included) and a MultiGeometry of the two segments as LineStrings.
gpsbabel -i gpx -f gx-multitrack.gpx.in -o kml,points=0,track=1 -F gx-multitrack.kml
# Placemark-Track-1.kml and kml-points.kml are kept once, in ../exchange.
for f in *.kml Placemark-Track-1.kml kml-points.kml; do
    src="$f"
    [ -f "$src" ] || src="../exchange/$f"
    gpsbabel -i kml -f "$src" -o unicsv -F "$f.wpt.unicsv"
    gpsbabel -t -i kml -f "$src" -o unicsv -F "$f.trk.unicsv"
done
