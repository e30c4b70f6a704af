#!/bin/sh
# Remakes ed50_road_ends_cs2cs.txt: the two end nodes of the hand-made road of the road search tests
# (tests/engine/routing/map_set_routing_test.cpp, MapaCarretera) as an ED50 network holds them, and where
# PROJ's cs2cs puts them on WGS 84 (International 1924 ellipsoid, the usual three-parameter shift of
# European 1950). Each line: "ED50 longitude latitude  WGS 84 longitude latitude". Needs proj-bin.
set -e
here=$(dirname "$0")
{
    echo "# cs2cs -f %.9f +proj=longlat +ellps=intl +towgs84=-87,-98,-121 +to +proj=longlat +datum=WGS84"
    printf '7.41 43.73\n7.44 43.73\n' | while read -r lon lat; do
        echo "$lon $lat $(echo "$lon $lat" | cs2cs -f %.9f +proj=longlat +ellps=intl +towgs84=-87,-98,-121 \
            +to +proj=longlat +datum=WGS84 | awk '{print $1, $2}')"
    done
} > "$here/ed50_road_ends_cs2cs.txt"
