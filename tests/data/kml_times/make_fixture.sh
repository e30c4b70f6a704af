#!/bin/sh
# Remakes gpsbabel's reading of when.kml (written by hand): one line per waypoint and per track point, in
# the file's order, with its name (a track point takes its track's) and its UTC time as gpsbabel 1.8
# writes it in GPX, or nothing where gpsbabel keeps no time. The KML time tests compare ours with it.
set -e
cd "$(dirname "$0")"
gpsbabel -i kml -f when.kml -o gpx -F - | awk '
    /<wpt /          { kind = "wpt"; t = "" }
    /<trk>/          { kind = "trk" }
    /<trkpt /        { t = "" }
    /<time>/ && kind { s = $0; sub(/.*<time>/, "", s); sub(/<\/time>.*/, "", s); t = s }
    /<name>/         { s = $0; sub(/.*<name>/, "", s); sub(/<\/name>.*/, "", s); name = s }
    /<\/wpt>/        { print name "," t; kind = "" }
    /<\/trkpt>/      { print name "," t }
' > when.gpsbabel.csv
