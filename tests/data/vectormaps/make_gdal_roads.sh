#!/bin/sh
# Rasterizes the road ways of the Monaco extract with GDAL (Debian gdal-bin), for the test that compares
# the roads of our flat drawing with them (tests/engine/vectormaps/monaco_drawing_test.cpp):
#   tests/data/vectormaps/make_gdal_roads.sh
# The view: 800 x 480 pixels of 0.8 m around UTM 32 (373004.36, 4843704.49) on WGS 84, the point
# gdaltransform gives for 7.4230 E 43.7355 N. Output monaco_gdal_roads.png: black road pixels on white.
set -e
here=$(dirname "$0")
osm="/vsigzip/$(cd "$here/../routing" && pwd)/monaco.osm.gz"
layers="$here/../../../tools/vectormap/osm_layers.txt"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
classes=$(awk '$1 == "highway" { printf "%s'\''%s'\''", sep, $2; sep = "," }' "$layers")
ogr2ogr -f GPKG -t_srs EPSG:32632 -where "highway IN ($classes)" "$tmp/roads.gpkg" "$osm" lines
cx=373004.36
cy=4843704.49
gdal_rasterize -q -burn 1 -ot Byte -init 0 -ts 800 480 \
    -te $(echo "$cx $cy" | awk '{ printf "%.2f %.2f %.2f %.2f", $1 - 320, $2 - 192, $1 + 320, $2 + 192 }') "$tmp/roads.gpkg" "$tmp/roads.tif"
gdal_translate -q -of PNG -ot Byte -scale 0 1 255 0 -b 1 -b 1 -b 1 "$tmp/roads.tif" "$here/monaco_gdal_roads.png"
rm -f "$here/monaco_gdal_roads.png.aux.xml"
