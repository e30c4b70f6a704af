#!/bin/sh
# Makes route_legs.txt: the legs of a test route (lat1 lon1 lat2 lon2 as degrees of WGS84) with the
# geodesic distance s12 in metres from GeographicLib's GeodSolve (Debian package geographiclib-tools):
#   lat1 lon1 lat2 lon2 s12
set -e
cd "$(dirname "$0")"
points="41.38790 2.16992
41.40360 2.17435
41.41190 2.21970
41.50000 2.30000
42.10000 2.90000
45.00000 6.00000
45.00100 6.00100
-33.85000 151.20000
-33.86000 151.21000"
prev=""
echo "$points" | while read lat lon; do
    if [ -n "$prev" ]; then
        s=$(echo "$prev $lat $lon" | GeodSolve -i -p 3 | awk '{print $3}')
        echo "$prev $lat $lon $s"
    fi
    prev="$lat $lon"
done > route_legs.txt
