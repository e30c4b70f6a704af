#!/usr/bin/env bash
# Remakes the OziExplorer calibration fixtures of the map tests from the SRTM tile of Monaco, with GDAL
# (gdal-bin) and PROJ (proj-bin) as the independent peers:
#   monaco.png            a colour relief picture of Monaco cut from the tile (gdal_translate, gdaldem)
#   monaco_ll.map         its calibration by four latitude/longitude points and "MMPLL" corners
#   monaco_utm.map        its calibration by the same four points as UTM zone 32 grid coordinates (cs2cs)
#   *.gdalinfo.txt        what GDAL reads from each file (gdalinfo): the latitude/longitude points fit one
#                         affine transform exactly, which GDAL gives as its origin and pixel size; the UTM
#                         points do not, and GDAL lists them as control points
#   pixels.txt            1,000 pixel positions over the picture
#   ll_expected.txt       those pixels through GDAL's first-order fit of the latitude/longitude points
#                         (gdaltransform -order 1), longitude and latitude in degrees
#   utm_expected.txt      those pixels through the first-order fit of the UTM points, then to degrees (cs2cs)
# Run: tests/data/maps/make_fixtures.sh [path of N43E007.hgt.zip]
set -euo pipefail
cd "$(dirname "$0")"
tile=$(realpath "${1:-../../../../../shared/corpus/maps/N43E007.hgt.zip}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

gdal_translate -q -projwin 7.38 43.76 7.46 43.71 "/vsizip/$tile/N43E007.hgt" "$tmp/monaco.tif"
printf '0 20 60 140\n1 60 140 60\n150 200 200 90\n400 160 100 50\n700 255 255 255\nnv 0 0 0\n' > "$tmp/ramp.txt"
gdaldem color-relief -q -of PNG "$tmp/monaco.tif" "$tmp/ramp.txt" monaco.png
rm -f monaco.png.aux.xml

# The picture's corners from its geotransform: pixel (0, 0) is the north-west corner.
read -r w h x0 dx y0 dy < <(gdalinfo -json "$tmp/monaco.tif" | python3 -c '
import json, sys
j = json.load(sys.stdin)
g = j["geoTransform"]
print(j["size"][0], j["size"][1], repr(g[0]), repr(g[1]), repr(g[3]), repr(g[5]))')
corners="0 0
$w 0
$w $h
0 $h"
ll=$(echo "$corners" | while read -r px py; do
    python3 -c "print($px, $py, repr($x0 + $px * $dx), repr($y0 + $py * $dy))"
done)
utm=$(echo "$ll" | while read -r px py lon lat; do
    echo "$px $py $(echo "$lon $lat" | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +datum=WGS84 | awk '{print $1, $2}')"
done)

map_head() {
    printf 'OziExplorer Map Data File Version 2.2\r\nMonaco relief\r\nmonaco.png\r\n1 ,Map Code,\r\n'
    printf 'WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n'
    printf 'Map Projection,%s,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n' "$1"
}
{
    map_head "Latitude/Longitude"
    i=1
    echo "$ll" | while read -r px py lon lat; do
        python3 -c "
lon, lat = $lon, $lat
print('Point%02d,xy,%5d,%5d,in, deg,%4d,%.10f,N,%4d,%.10f,E, grid,   ,           ,           ,N' % (
    $i, $px, $py, int(lat), (lat - int(lat)) * 60, int(lon), (lon - int(lon)) * 60), end='\r\n')"
        i=$((i + 1))
    done
    printf 'Projection Setup,,,,,,,,,,\r\nMMPNUM,4\r\n'
    echo "$ll" | awk '{printf "MMPXY,%d,%d,%d\r\n", NR, $1, $2}'
    echo "$ll" | awk '{printf "MMPLL,%d,%.10f,%.10f\r\n", NR, $3, $4}'
    printf 'IWH,Map Image Width/Height,%d,%d\r\n' "$w" "$h"
} > monaco_ll.map
{
    map_head "(UTM) Universal Transverse Mercator"
    echo "$utm" | awk '{printf "Point%02d,xy,%5d,%5d,in, deg,,,N,,,E, grid,32,%s,%s,N\r\n", NR, $1, $2, $3, $4}'
    printf 'Projection Setup,,,,,,,,,,\r\nIWH,Map Image Width/Height,%d,%d\r\n' "$w" "$h"
} > monaco_utm.map

gdalinfo monaco_ll.map > monaco_ll.gdalinfo.txt
gdalinfo monaco_utm.map > monaco_utm.gdalinfo.txt

python3 -c "
w, h = $w, $h
for i in range(1000):
    print('%.3f %.3f' % ((i % 40 + 0.25) * w / 40.0, (i // 40 + 0.5) * h / 25.0))" > pixels.txt
gcps_ll=$(echo "$ll" | awk '{printf "-gcp %s %s %s %s ", $1, $2, $3, $4}')
gcps_utm=$(echo "$utm" | awk '{printf "-gcp %s %s %s %s ", $1, $2, $3, $4}')
# shellcheck disable=SC2086
gdaltransform -output_xy -order 1 $gcps_ll < pixels.txt | awk '{printf "%.10f %.10f\n", $1, $2}' > ll_expected.txt
# shellcheck disable=SC2086
gdaltransform -output_xy -order 1 $gcps_utm < pixels.txt |
    cs2cs -f %.10f +proj=utm +zone=32 +datum=WGS84 +to +proj=longlat +datum=WGS84 | awk '{print $1, $2}' > utm_expected.txt
