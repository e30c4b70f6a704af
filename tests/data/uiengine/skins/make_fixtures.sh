#!/bin/sh
# Remakes the skin family of the resource cache, theme and filter tests (ImageMagick 6.9, rsvg-convert
# 2.54). Pure colours, so that they come through RGB565 unchanged. Run from anywhere; the pack
# "test.qskin" is not made here: the build packs the folder "test" with tools/packfile.
set -e
cd "$(dirname "$0")"
rm -rf base default test filters v439 v441 noversion
mkdir -p base default test/buttons filters v439 v441 noversion

# 4 x 4 squares of one colour each: "name:colour".
square() { convert -size 4x4 "xc:$2" -type truecolor "PNG24:$1"; }
square base/onlybase.png '#0000ff'
square base/shared.png '#ffffff'
square default/onlydefault.png '#00ff00'
square default/shared.png '#00ff00'
square default/default.png '#ffff00'
square test/shared.png '#ff0000'
square test/arrowleft.png '#ff0000'
square test/arrow.png '#ff0000'
square test/commonoffpressed.png '#ff0000'
square test/off.png '#ff0000'
square test/buttons/ok.png '#ffff00'
square test/banner.png '#ff0000'
square test/bannerLandscape.png '#0000ff'
square test/btn.png '#ff0000'
square test/btnLandscape.png '#ff0000'
# A BMP beside the PNG of another name, for the skin's bitmapExtension.
convert -size 4x4 xc:'#00ffff' -type truecolor BMP3:test/cyan.bmp
# 72 x 24 strips of three 24-pixel cells: red, green, blue in "test", white, black, white in "default".
convert -size 72x24 xc:'#ff0000' -fill '#00ff00' -draw 'rectangle 24,0,47,23' -fill '#0000ff' \
    -draw 'rectangle 48,0,71,23' -type truecolor PNG24:test/icons.png
convert -size 72x24 xc:'#ffffff' -fill '#000000' -draw 'rectangle 24,0,47,23' \
    -type truecolor PNG24:default/icons.png
# An SVG image, and a PNG rendered from another SVG that the skin does not keep.
cat > test/star.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#00ff00"/></svg>
SVG
printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="6" height="6"><rect width="6" height="6" fill="#0000ff"/></svg>' |
    rsvg-convert -o test/logo.png
# Damaged images: a PNG cut after 40 bytes, and a QBMP whose header promises far more than it holds.
head -c 40 test/shared.png > test/broken.png
# QBMP: the 20-byte mark, version 1, 4 x 4 pixels of 16 bits, no plane, zlib; 32 pixel bytes said to be
# packed in 1 MiB, with two bytes left in the file.
printf 'Orvandal Bitmap file\001\000\004\000\000\000\004\000\000\000\020\000\000\000\000\000\000\000\220\002\001\000\040\000\000\000\000\000\020\000xx' \
    > test/lying.qbmp

# Text files: each holds its own folder and name, so a test sees which candidate opened.
text() { printf '%s' "$1" > "$1"; }
for f in test/aLandscape.txt test/a.txt test/b.txt default/bLandscape.txt default/c.txt default/cLandscape.txt \
    default/d.txt base/dLandscape.txt base/e.txt base/eLandscape.txt base/f.txt test/g.txt base/gLandscape.txt; do
    text "$f"
done
# Compiled pages (their content is opaque to the lookup).
for f in test/main.qpage test/mainLandscape.qpage default/other.qpage default/otherLandscape.qpage \
    base/basepage.qpage; do
    text "$f"
done

# Skin descriptions and style sheets of the skin loader's tests. "test" inherits its themes from
# "default"; each sheet styles labels with a value naming its skin.
cat > test/skin.xml <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<!-- The skin of the loader tests. -->
<skin version="440" author="Orvan tests" title="Test skin" description="Fixture of the skin loader">
    <defaultSkinName value="default"/>
    <fontName value="Test Sans"/>
    <fontSizeIncrement value="2"/>
    <fontSizeIncrementRTL value="-1"/>
    <soundClick value="testclick"/>
    <carMapPosition value="40;70"/>
    <carMapPosition3D/>
    <themes inheritsFromDefaultSkin="true">
        <theme name="night" title="Night">
            <themerule type="image" image="testnight" filters="negate"/>
            <themerule type="stockcolor" name="which" color="#000080"/>
        </theme>
        <theme name="day">
            <themerule type="image" image="testday" filters="negate"/>
            <themerule type="stockcolor" name="which" color="#008000"/>
        </theme>
    </themes>
</skin>
XML
cat > default/skin.xml <<'XML'
<skin version="440" author="Orvan tests" title="Default skin">
    <themes>
        <theme name="night" title="Night">
            <themerule type="image" image="defaultnight" filters="negate"/>
        </theme>
        <theme name="day" title="Day">
            <themerule type="image" image="defaultday" filters="negate"/>
        </theme>
    </themes>
</skin>
XML
printf '%s\n' 'label { fromBase:base; v:base; }' > base/styles.css
printf '%s\n' 'label { fromDefault:default; v:default; }' > default/styles.css
printf '%s\n' '/* Variables first. */' '$mine: test;' 'label { fromTest:$mine; v:$mine; }' > test/styles.css
# Skins of other versions than the 440 the program needs, and one without a version.
printf '%s\n' '<skin version="439" title="Old"/>' > v439/skin.xml
printf '%s\n' '<skin version="441" title="New"/>' > v441/skin.xml
printf '%s\n' '<skin title="Unversioned"/>' > noversion/skin.xml

# The filters' peer images: a 7 x 5 opaque picture whose channels are already RGB565 steps (red and blue
# multiples of 8, green of 4), and what ImageMagick makes of it.
{
    echo 'P3 7 5 255'
    for y in 0 1 2 3 4; do
        for x in 0 1 2 3 4 5 6; do
            echo "$(( (x * 37 + y * 11) % 32 * 8 )) $(( (x * 13 + y * 29) % 64 * 4 )) $(( (x * 5 + y * 41) % 32 * 8 ))"
        done
    done
} > filters/source.ppm
convert filters/source.ppm -type truecolor PNG24:filters/source.png
convert filters/source.png -flop -type truecolor PNG24:filters/flop.png
convert filters/source.png -negate -type truecolor PNG24:filters/negate.png
convert filters/source.png -fx '(r+g+b)/3' -type truecolor PNG24:filters/gray.png
rm filters/source.ppm
