#!/usr/bin/env bash
# Remakes the image fixtures of tests/engine/maps/image_format_test.cpp and
# tests/engine/graphics/gif_decoder_test.cpp with ImageMagick (convert), libjpeg-turbo's djpeg and
# librsvg's rsvg-convert, and writes reference.tsv: for every PNG and JPEG fixture the MD5 of the
# pixels the peer decodes (PNG: `convert F -depth 8 rgba:-`, 16-bit files through `-depth 16` and
# round(v / 257); JPEG: the samples of `djpeg -pnm`, header dropped).
# The GIF fixtures are checked against giflib's DGifSlurp at test time.
set -euo pipefail
cd "$(dirname "$0")"
export MAGICK_SEED=1 # plasma and noise are repeatable

# ---- GIF: 2, 16 and 256 colours, interlaced, transparent, animated, local colour tables
convert -size 37x13 gradient:black-white -colors 2 +dither gif/c2.gif
convert -size 41x23 gradient:red-blue -colors 16 +dither gif/c16.gif
convert -size 64x48 plasma:fractal -colors 256 gif/c256.gif
convert -size 7x5 gradient:navy-yellow -colors 5 +dither -interlace GIF gif/interlaced5.gif
convert -size 120x90 plasma:fractal -colors 200 -interlace GIF gif/interlaced.gif
convert -size 33x21 gradient:green-orange -colors 16 +dither -transparent "$(convert -size 33x21 gradient:green-orange -colors 16 +dither -format '%[pixel:p{0,0}]' info:)" gif/transparent16.gif
convert -delay 10 -size 30x20 xc:red xc:blue \( -size 30x20 gradient:white-black \) -colors 8 gif/animated.gif
convert -delay 10 \( -size 25x15 gradient:red-yellow -colors 8 +dither \) \( -size 25x15 gradient:blue-cyan -colors 8 +dither \) gif/local_tables.gif

# ---- PNG: palette (with and without transparency), grey (8 and 2 bits), grey and alpha, RGB, RGBA,
# 16 bits per channel, interlaced
convert -size 23x17 plasma:fractal -colors 12 png8:png/palette.png
convert png/palette.png -transparent "$(convert png/palette.png -format '%[pixel:p{0,0}]' info:)" png8:png/palette_trns.png
convert -size 29x11 gradient: -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 png/grey.png
convert -size 29x11 gradient: -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 png/grey2.png
convert -size 29x11 gradient: -colorspace Gray \( -size 29x11 gradient:white-black \) -alpha off -compose CopyOpacity -composite -define png:color-type=4 png/grey_alpha.png
convert -size 31x19 plasma:fractal png24:png/rgb.png
convert -size 31x19 plasma:fractal \( -size 31x19 radial-gradient: \) -alpha off -compose CopyOpacity -composite png32:png/rgba.png
convert -size 31x19 plasma:fractal -depth 16 png48:png/rgb16.png
convert -size 31x19 plasma:fractal \( -size 31x19 radial-gradient: \) -alpha off -compose CopyOpacity -composite -depth 16 png64:png/rgba16.png
convert -size 45x33 plasma:fractal -interlace PNG png24:png/interlaced.png

# ---- JPEG: baseline, progressive, grey
convert -size 67x45 plasma:fractal -quality 85 jpeg/baseline.jpg
convert -size 67x45 plasma:fractal -quality 85 -interlace JPEG jpeg/progressive.jpg
convert -size 67x45 plasma:fractal -colorspace Gray -quality 85 jpeg/grey.jpg
# An inverted (Adobe) CMYK file taller than a batch of decoded rows, and djpeg's RGB of it.
convert -size 37x41 gradient:red-blue -colorspace CMYK -quality 95 jpeg/cmyk.jpg
djpeg -pnm jpeg/cmyk.jpg > jpeg/cmyk.ppm

# ---- SVG: a symbol drawn in the template colour #FF00FF, its rendering by rsvg-convert after the
# colour is replaced by the default #69A8D9, and a document that names a file beside it
sed 's/#FF00FF/#69A8D9/g' svg/symbol.svg > /tmp/symbol_default.svg
rsvg-convert -w 64 -h 64 /tmp/symbol_default.svg -o svg/symbol_64.png
rm -f /tmp/symbol_default.svg
convert -size 8x8 xc:red svg/red.png

# ---- Reference pixels
{
    printf 'file\twidth\theight\tsamples\tmd5\n'
    for f in png/*.png; do
        if [ "$(identify -format '%[bit-depth]' "$f")" = 16 ]; then
            # ImageMagick's own 8-bit output of 16-bit samples with alpha does not round each sample on
            # its own: its 16-bit samples are scaled here, round(v / 257) each.
            md5=$(convert "$f" -depth 16 -endian LSB rgba:- | python3 -c '
import sys, struct
b = sys.stdin.buffer.read()
v = struct.unpack("<%dH" % (len(b) // 2), b)
sys.stdout.buffer.write(bytes((x * 255 + 32895) >> 16 for x in v))' | md5sum | cut -d' ' -f1)
        else
            md5=$(convert "$f" -depth 8 rgba:- | md5sum | cut -d' ' -f1)
        fi
        printf '%s\t%s\t%s\trgba\t%s\n' "$f" "$(identify -format '%w' "$f")" "$(identify -format '%h' "$f")" "$md5"
    done
    for f in jpeg/baseline.jpg jpeg/progressive.jpg jpeg/grey.jpg ../bitmaps/IMG_2065.JPG ../bitmaps/kodak-dc210.jpg ../bitmaps/ricoh-rdc5300.jpg; do
        if [ "$(identify -format '%[channels]' "$f")" = gray ]; then kind=gray; else kind=rgb; fi
        w=$(identify -format '%w' "$f"); h=$(identify -format '%h' "$f")
        [ "$kind" = gray ] && n=$((w * h)) || n=$((w * h * 3))
        printf '%s\t%s\t%s\t%s\t%s\n' "$f" "$w" "$h" "$kind" "$(djpeg -pnm "$f" | tail -c "$n" | md5sum | cut -d' ' -f1)"
    done
} > reference.tsv
