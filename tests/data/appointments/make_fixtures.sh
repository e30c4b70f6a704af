#!/bin/sh
# Makes the fixtures of the appointment and expense form tests:
#   igc_positions.txt     lat lon and the position of the B record gpsbabel 1.8.0 writes for a track point
#                         there ("gpsbabel -i gpx -f points.gpx -o igc -F points.igc": characters 8-24 of
#                         each B record); points chosen with whole thousandths of a minute.
#   receipt_2400x1600.jpg a receipt photo larger than the form keeps (ImageMagick: convert, ImageMagick 6).
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
    echo '<?xml version="1.0"?><gpx version="1.1" creator="x" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>'
    s=0
    while read lat lon; do
        s=$((s + 1))
        printf '<trkpt lat="%s" lon="%s"><ele>100</ele><time>2026-12-14T10:00:%02dZ</time></trkpt>\n' "$lat" "$lon" "$s"
    done <<'POINTS'
41.38255 2.17605
-33.86880 151.20930
40.41680 -3.70380
-0.18070 -78.46780
POINTS
    echo '</trkseg></trk></gpx>'
} > "$tmp/points.gpx"
gpsbabel -i gpx -f "$tmp/points.gpx" -o igc -F "$tmp/points.igc"
grep '^B' "$tmp/points.igc" | cut -c8-24 > "$tmp/pos.txt"
grep -o 'lat="[^"]*" lon="[^"]*"' "$tmp/points.gpx" | sed 's/lat="\([^"]*\)" lon="\([^"]*\)"/\1 \2/' > "$tmp/ll.txt"
paste -d' ' "$tmp/ll.txt" "$tmp/pos.txt" > igc_positions.txt
convert -size 2400x1600 xc:'#c08040' -quality 80 receipt_2400x1600.jpg
