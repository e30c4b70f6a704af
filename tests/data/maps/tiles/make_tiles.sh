#!/bin/sh
# Cuts ../monaco.png (the Monaco relief picture of the map tests) into the 3 x 3 tiles of monaco.rmapt
# with ImageMagick: t<column>_<row>.png, 32 x 20 pixels each, 24-bit RGB.
set -e
cd "$(dirname "$0")"
for r in 0 1 2; do for c in 0 1 2; do
    convert ../monaco.png -crop 32x20+$((c * 32))+$((r * 20)) +repage "PNG24:$(printf 't%03d_%03d.png' $c $r)"
done; done
