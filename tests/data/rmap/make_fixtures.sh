#!/usr/bin/env bash
# Remakes the raster map fixtures of the writer tests (tests/engine/maps/raster_writer_test.cpp):
#   photo_djpeg.png   IMG_2065.JPG (a 256 x 192 photo of the shared test corpus, GPL-2: see COPYING) decoded
#                     by djpeg (libjpeg-turbo-progs), the independent reference, stored losslessly as a PNG
#                     by ImageMagick's convert
#   photo.rmap        that picture written by our writer (make_rmap, tools/raster) as JPEG cells (kind 7)
#                     of 64 pixels, version 10, with an empty calibration text
# The script checks with ImageMagick's compare that the PNG holds djpeg's pixels exactly (AE 0).
# Run: tests/data/rmap/make_fixtures.sh BUILD_DIR [path of IMG_2065.JPG]
set -euo pipefail
cd "$(dirname "$0")"
build=$(realpath "$1")
photo=$(realpath "${2:-../../../../../shared/corpus/exchange/IMG_2065.JPG}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

djpeg -ppm "$photo" > "$tmp/photo.ppm"
convert "$tmp/photo.ppm" PNG24:photo_djpeg.png
ae=$(compare -metric AE "$tmp/photo.ppm" photo_djpeg.png null: 2>&1 || true)
[ "$ae" = "0" ] || { echo "photo_djpeg.png differs from djpeg's output: AE $ae" >&2; exit 1; }
: > "$tmp/empty.imp"
ASAN_OPTIONS=detect_leaks=0 "$build/tools/raster/make_rmap" photo_djpeg.png "$tmp/empty.imp" photo.rmap 64 jpeg
