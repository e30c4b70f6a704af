#!/bin/sh
# Makes utm.txt: UTM coordinates of a few WGS 84 points by PROJ's series transverse Mercator
# (cct from Debian proj-bin, PROJ 9.1.1), for the tests of the UTM conversions.
# Each line: lon lat zone south(0/1) easting northing. Latitude 0 is band M, a southern band.
set -e
while read lon lat zone south; do
    if [ "$south" = 1 ]; then s=" +south"; else s=""; fi
    out=$(echo "$lon $lat 0 0" | cct -d 4 +proj=utm +zone=$zone$s +ellps=WGS84 +approx)
    set -- $out
    echo "$lon $lat $zone $south $1 $2"
done <<'POINTS'
-3.7038 40.4168 30 0
-5.9 43.5 30 0
2.35 48.85 31 0
151.2093 -33.8688 56 1
-58.38 -34.6 21 1
-120.0 34.0 11 0
18.96 69.65 34 0
-78.4678 -0.1807 17 1
0.0 0.0 31 1
POINTS
