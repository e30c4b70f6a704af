#!/bin/sh
# Rewrites what gpsbabel (1.8) reads from the Magellan route files of this folder: FILE.unicsv holds the
# waypoints, FILE.gpx the routes (the unicsv output leaves routes out). gpsbabel reads nothing of
# magexplorist.rte, whose routes name the route before their points; its outputs say so.
#   gpsbabel -w -r -i magellan -f FILE -o unicsv -F FILE.unicsv
#   gpsbabel -r -i magellan -f FILE -o gpx -F FILE.gpx
set -e
cd "$(dirname "$0")"
for f in magellan.rte magexplorist.rte; do
    gpsbabel -w -r -i magellan -f "$f" -o unicsv -F "$f.unicsv"
    gpsbabel -r -i magellan -f "$f" -o gpx -F - | grep -v '<time>' > "$f.gpx"
done
