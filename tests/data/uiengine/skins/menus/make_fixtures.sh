#!/bin/sh
# Remakes the skin of the command-menu builder's tests (ImageMagick 6): 24-bit BMP icons of 4 x 4 pixels in
# pure colours, one per name the builder looks up, and the 16 x 16 icon strip "toolbar_orvan_sv" of eight
# cells (cell i in its own colour), so that cells from 8 on are missing.
set -e
cd "$(dirname "$0")"
icon() { convert -size 4x4 "xc:$2" -type truecolor "BMP3:$1.bmp"; }
icon commonCommand123 '#ff0000'
icon commonCommand123Pressed '#00ff00'
icon commonCommand123Disabled '#0000ff'
icon commonCommand269Pressed '#ffff00'
icon commonCommand269Pressed2 '#00ffff'
icon commonCommand292 '#800000'
icon commonCommand292Pressed2 '#008000'
icon commonCheckBoxSmall '#000080'
icon tools/commonCommand123 '#808000'
icon tools/commonAttachments '#008080'
convert -size 128x16 xc:'#ff0000' -fill '#00ff00' -draw 'rectangle 16,0,31,15' -fill '#0000ff' \
    -draw 'rectangle 32,0,47,15' -fill '#ffff00' -draw 'rectangle 48,0,63,15' -fill '#00ffff' \
    -draw 'rectangle 64,0,79,15' -fill '#ffffff' -draw 'rectangle 80,0,95,15' -fill '#000000' \
    -draw 'rectangle 96,0,111,15' -fill '#808080' -draw 'rectangle 112,0,127,15' \
    -type truecolor BMP3:toolbar_orvan_sv.bmp
