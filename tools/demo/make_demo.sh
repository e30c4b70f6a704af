#!/bin/sh
# Remakes the demonstration data set of data/demo from the OpenStreetMap extract of Monaco and the SRTM
# excerpt of the terrain fixtures, with osmium-tool and python3 (the outputs are committed, so a fresh clone
# needs neither). Run from this folder:
#   sh make_demo.sh [monaco.osm.gz]
# It writes:
#   monaco_pois.gpx    waypoints: the tourism and amenity nodes of the extract that have a name
#   monaco_drive.gpx   the demonstration drive: a track along the harbour and the coast roads, one point a second
#   start.cjt          the start workspace naming them with the Monaco vector map (data/maps/monaco.mpvf)
#                      and the relief of Monaco (maps/N43E007.qdem, which the build makes: tools/terrain)
# The drive's NMEA log (monaco_drive.nmea) is made from monaco_drive.gpx by make_nmea.sh: run it after this.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
osm=${1:-$root/tests/data/routing/monaco.osm.gz}
out=$root/data/demo
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

osmium tags-filter -O -o "$tmp/pois.osm.pbf" "$osm" n/tourism n/amenity
osmium export -O -f geojsonseq -o "$tmp/pois.geojsonseq" "$tmp/pois.osm.pbf"
osmium tags-filter -O -o "$tmp/roads.osm.pbf" "$osm" \
    "w/name=Boulevard Louis II,Avenue Princesse Grace,Boulevard Albert Ier,Quai Albert Ier,Avenue d'Ostende"
osmium export -O -f geojsonseq -o "$tmp/roads.geojsonseq" "$tmp/roads.osm.pbf"
python3 "$here/make_demo.py" "$tmp/pois.geojsonseq" "$tmp/roads.geojsonseq" "$out"
