#!/bin/sh
# Remakes the road network block of Monaco with our writer (tools/roadnet), from a build folder:
#   tests/data/routing/make_fixtures.sh build/asan
# monaco_v59.roadnet: network version 59, series form, 0.01-degree cells, fine grid, zlib names.
set -e
here=$(dirname "$0")
"$1/tools/roadnet/roadnet" --version 59 "$here/monaco.osm.gz" "$here/monaco_v59.roadnet"
# monaco_osmium_highways.txt: the ways osmium-tool selects for the highway values of the writer's
# table (tools/roadnet/osm_road_network.h; the test checks the list in the first line against it).
types=motorway,motorway_link,trunk,trunk_link,primary,primary_link,secondary,secondary_link,tertiary,tertiary_link,unclassified,residential,service,track,pedestrian,footway,path,cycleway,bridleway,steps,living_street,road
{
    echo "# osmium tags-filter -f osm monaco.osm.gz w/highway=$types: the ids of the ways selected"
    osmium tags-filter -O -f osm -o - "$here/monaco.osm.gz" "w/highway=$types" |
        grep -o '<way id="[0-9]*"' | grep -o '[0-9]*' | sort -n
} > "$here/monaco_osmium_highways.txt"
