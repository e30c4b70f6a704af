#!/bin/sh
# Remakes the gpsbabel views of the exchange samples (tests/data/exchange, licence there) that the track
# recording tests compare with: every track point's latitude and longitude as gpsbabel 1.8 reads them,
# taken from its GPX output for the full precision (unicsv rounds to 6 decimals, which adds metres of
# jitter to a slow track). IGC logs hold a pressure and a GNSS altitude track of the same fixes; the
# GNSS one is taken.
set -e
cd "$(dirname "$0")"
src=../exchange
puntos() {
    out=$1
    shift
    { echo "Latitude,Longitude"; gpsbabel -t "$@" -o gpx -F - | sed -n 's/.*<trkpt lat="\([^"]*\)" lon="\([^"]*\)".*/\1,\2/p'; } >"$out"
}
puntos 24173415.gpx.csv -i gpx -f $src/24173415.gpx
puntos expertgps.gpx.csv -i gpx -f $src/expertgps.gpx
puntos bike.tcx.csv -i gtrnctr -f $src/bike.tcx
puntos course.tcx.csv -i gtrnctr -f $src/course.tcx
puntos 27GLQKF3.igc.csv -i igc -f $src/27GLQKF3.igc -x track,name=GNSSALTTRK
puntos igc2.igc.csv -i igc -f $src/igc2.igc -x track,name=GNSSALTTRK
# The declared task of a hand-written log (task.igc, C records as the IGC format gives them) as gpsbabel
# reads it: a route whose points carry our point names as their descriptions.
gpsbabel -r -i igc -f task.igc -o unicsv -F task.igc.route.csv
# Every point with its altitude and UTC time, for the track field tests (unicsv, six decimals).
gpsbabel -t -i gpx -f $src/24173415.gpx -o unicsv -F 24173415.gpx.unicsv
gpsbabel -t -i gtrnctr -f $src/bike.tcx -o unicsv -F bike.tcx.unicsv
