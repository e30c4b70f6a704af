#!/bin/sh
# Remakes the archives of the remote-data tests from the sample files of the other fixture folders
# (../../exchange/route.gpx, ../../waypoints/ozi.wpt, ../../routes/ozi.rte: copies of shared corpus files, see
# COPYING), stored without their folders. Needs zip (Debian package zip) and
# python3 for the archive whose member names climb out of the folder (zip itself refuses to write them).
set -e
cd "$(dirname "$0")"
rm -f bundle.zip climbing.zip
printf 'notes for the bundle\n' > notes.txt
zip -X -q -j bundle.zip ../../exchange/route.gpx ../../waypoints/ozi.wpt ../../routes/ozi.rte notes.txt
rm -f notes.txt
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("climbing.zip", "w") as z:
    z.writestr("../escaped.gpx", "<gpx/>")
    z.writestr("/tmp/absolute.gpx", "<gpx/>")
    z.writestr("a/../../escaped2.gpx", "<gpx/>")
    z.writestr("inside.wpt", "OziExplorer Waypoint File Version 1.1\r\n")
PY
