#!/bin/sh
# Makes the fixtures of the attachment, photo and online page tests:
#   edge64.png, edge65.png       64 x 64 and 65 x 64 pictures (ImageMagick), the banner's limit and one past it
#   large3000.jpg                a 3000 x 2000 gradient photo (ImageMagick, quality 60)
#   marked.jpg                   the corpus photo tests/data/bitmaps/IMG_2065.JPG with the mark point (40, 30)
#                                written by exiftool into tag 0x9D11 of the Exif directory (exiftool.config)
# marked.jpg with that one tag deleted by exiftool comes back byte for byte as IMG_2065.JPG, which the tests
# read as exiftool's removal (checked below, not kept twice).
#   drawing.svg, drawing.png     a drawing and its picture as rsvg-convert draws it at 120 x 80
#   beep.wav                     0.2 s of a 440 Hz tone, 8 kHz mono 16-bit (sox)
#   note.txt                     a plain text attachment
# Tools: ImageMagick 6.9, exiftool 12.57, rsvg-convert 2.54, sox 14.4.
set -e
cd "$(dirname "$0")"
convert -size 64x64 xc:'#3366CC' edge64.png
convert -size 65x64 xc:'#CC6633' edge65.png
convert -size 3000x2000 gradient:'#204060-#E0C080' -quality 60 large3000.jpg
cp ../bitmaps/IMG_2065.JPG marked.jpg
exiftool -config exiftool.config -q -overwrite_original -ExifIFD:MarkPoint='40 30' marked.jpg
cp marked.jpg unmarked.jpg
exiftool -config exiftool.config -q -overwrite_original -ExifIFD:MarkPoint= unmarked.jpg
cmp unmarked.jpg ../bitmaps/IMG_2065.JPG
rm unmarked.jpg
cat > drawing.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80" viewBox="0 0 120 80">
  <rect x="0" y="0" width="120" height="80" fill="#FFFFFF"/>
  <circle cx="40" cy="40" r="30" fill="#3366CC"/>
  <rect x="70" y="15" width="40" height="50" fill="#CC6633"/>
</svg>
SVG
rsvg-convert -w 120 -h 80 drawing.svg -o drawing.png
sox -n -r 8000 -c 1 -b 16 beep.wav synth 0.2 sine 440
printf 'A text attachment.\nSecond line.\n' > note.txt
# The golden frames tests/data/raster/online_*_480x272.png are remade by the OnlineFrames suite with
# ORVAN_REGEN_GOLDEN=1 (ctest -R OnlineFrames).
