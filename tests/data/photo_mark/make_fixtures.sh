#!/bin/sh
# Makes the photos of the photo mark tests from the corpus photo tests/data/bitmaps/IMG_2065.JPG
# (256 x 192, orientation 1) with the Exif orientation set by exiftool 12.57:
#   turned6.jpg  orientation 6 (turned 90 degrees clockwise to show)
#   turned8.jpg  orientation 8 (turned 90 degrees counter-clockwise to show)
set -e
cd "$(dirname "$0")"
for o in 6 8; do
    cp ../bitmaps/IMG_2065.JPG turned$o.jpg
    exiftool -q -overwrite_original -Orientation#=$o turned$o.jpg
done
