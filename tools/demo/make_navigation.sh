#!/bin/sh
# Remakes the navigation demonstration's drive of data/demo (the outputs are committed, so a fresh clone needs
# none of this): a car that waits on the harbour (Quai Albert Ier's junction by the port) for its route, then
# drives the road route our router finds to 6 Avenue des Papalins in Fontvieille, but takes one wrong turn
# about half-way (150 m down a side street), turns round, comes back onto its route and stands at the house. Needs the test build's orvan_demo_route (tools/demo/demo_route.cpp), the
# Monaco map it made (data/maps/monaco.mpvf), python3 and the OpenStreetMap extract the map was made from.
#   sh make_navigation.sh [build folder] [monaco.osm.gz]   (build/asan and the routing fixtures' extract)
# It writes:
#   monaco_navigation.gpx   the drive, one point a second
#   monaco_navigation.nmea  the drive as the receiver's 1 Hz NMEA log (make_nmea.py, altitudes from the SRTM tile)
#   navigation.cjt          the navigation demonstration's start workspace (map, relief, waypoints)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/asan}
osm=${2:-$root/tests/data/routing/monaco.osm.gz}
hgt=${HGT:-/work/shared/corpus/maps/N43E007.hgt.zip}
out=$root/data/demo
tool=$build/tools/demo/orvan_demo_route
map=$build/data/maps/monaco.mpvf
[ -f "$map" ] || map=$root/data/maps/monaco.mpvf
# The start on the harbour and the house of the address (the OpenStreetMap node that carries its number).
start="7.4265070 43.7378865"
house="7.4171877 43.7292829"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export ORVAN_DATA_DIR="$build/data"
# shellcheck disable=SC2086
"$tool" "$map" $start $house > "$tmp/route.txt"
python3 "$here/make_navigation.py" "$tmp/route.txt" "$osm" "$out/monaco_navigation.gpx" "$out/navigation.cjt"
python3 "$here/make_nmea.py" "$out/monaco_navigation.gpx" "$hgt" "$out/monaco_navigation.nmea"
