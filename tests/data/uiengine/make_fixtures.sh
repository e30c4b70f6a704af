#!/bin/sh
# Remakes the skin bitmaps of the background tests (ImageMagick 6). 24-bit BMP, since the resource cache
# reads BMP files for now. Pure colours, so that they come through RGB565 unchanged; no magenta, which is
# the skin's transparent colour.
set -e
cd "$(dirname "$0")"
# 20 x 20 in four 10-pixel quadrants: red, green / blue, yellow.
convert -size 20x20 xc:'#ff0000' -fill '#00ff00' -draw 'rectangle 10,0,19,9' -fill '#0000ff' \
    -draw 'rectangle 0,10,9,19' -fill '#ffff00' -draw 'rectangle 10,10,19,19' -type truecolor BMP3:nine20.bmp
# 64 x 64: blue edges, a yellow centre from 16 to 47 and red 16-pixel corners.
convert -size 64x64 xc:'#0000ff' -fill '#ffff00' -draw 'rectangle 16,16,47,47' -fill '#ff0000' \
    -draw 'rectangle 0,0,15,15' -draw 'rectangle 48,0,63,15' -draw 'rectangle 0,48,15,63' \
    -draw 'rectangle 48,48,63,63' -type truecolor BMP3:nine64.bmp
# 60 x 20 strip: columns 0-47 green, 48-53 blue, 54-59 red.
convert -size 60x20 xc:'#00ff00' -fill '#0000ff' -draw 'rectangle 48,0,53,19' -fill '#ff0000' \
    -draw 'rectangle 54,0,59,19' -type truecolor BMP3:strip60.bmp
# 640 x 64 long-press animation strip: ten 64-pixel cells, each one colour (cell 0 red ... cell 9 grey).
convert -size 640x64 xc:'#ff0000' -fill '#00ff00' -draw 'rectangle 64,0,127,63' -fill '#0000ff' \
    -draw 'rectangle 128,0,191,63' -fill '#ffff00' -draw 'rectangle 192,0,255,63' -fill '#00ffff' \
    -draw 'rectangle 256,0,319,63' -fill '#ffffff' -draw 'rectangle 320,0,383,63' -fill '#000000' \
    -draw 'rectangle 384,0,447,63' -fill '#800000' -draw 'rectangle 448,0,511,63' -fill '#008000' \
    -draw 'rectangle 512,0,575,63' -fill '#808080' -draw 'rectangle 576,0,639,63' \
    -type truecolor BMP3:commonContextMenuAnimation.bmp
