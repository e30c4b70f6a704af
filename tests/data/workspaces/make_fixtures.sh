#!/bin/sh
# Remakes utm_corners.txt: view corners of workspaces as latitude, longitude and GeographicLib's UTM answer
# (zone with band letter from the MGRS form, easting and northing to the metre). Needs geographiclib-tools.
set -e
cd "$(dirname "$0")"
points="40.4168 -3.7038
-33.8688 151.2093
64.1466 -21.9426
-22.9068 -43.1729
51.5 0.1
-54.8019 -68.303"
echo "$points" | while read -r lat lon; do
    utm=$(echo "$lat $lon" | GeoConvert -u -p 0)
    band=$(echo "$lat $lon" | GeoConvert -m -p 0 | cut -c1-3)
    echo "$lat $lon $band $(echo "$utm" | cut -d' ' -f2-3)"
done > utm_corners.txt
