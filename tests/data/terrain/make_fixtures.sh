#!/bin/sh
# Remakes the terrain fixtures from the SRTM tile N43E007 (public domain) with gdal-bin; the committed
# outputs let a fresh clone test without gdal. Run from this folder:
#   sh make_fixtures.sh /path/to/N43E007.hgt.zip
set -eu
zip=${1:-../../../../shared/corpus/maps/N43E007.hgt.zip}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unzip -q -o "$zip" -d "$tmp"
hgt=$tmp/N43E007.hgt

# The Monaco window: columns 420..660, rows 240..420 of the tile (7.35-7.55 E, 43.65-43.80 N), as an
# ESRI grid (little-endian 16-bit rows, header with ULXMAP/ULYMAP at the first sample's centre).
gdal_translate -q -of EHdr -srcwin 420 240 241 181 "$hgt" "$tmp/monaco.bil"
cp "$tmp/monaco.bil" monaco.bil
grep -v '^$' "$tmp/monaco.hdr" > monaco.hdr

# 1000 points a quarter cell past a grid node (south-east), where the nearest sample and the cell's own
# sample agree: gdal's value at each.
python3 - "$tmp/points.txt" <<'PY'
import random, sys
random.seed(1201)
with open(sys.argv[1], "w") as f:
    for _ in range(1000):
        c = random.randint(0, 239); r = random.randint(0, 179)
        lon = 7.35 + (c + 0.25) / 1200.0
        lat = 43.80 - (r + 0.25) / 1200.0
        f.write("%.9f %.9f\n" % (lon, lat))
PY
gdallocationinfo -valonly -wgs84 "$hgt" < "$tmp/points.txt" > "$tmp/values.txt"
paste -d ' ' "$tmp/points.txt" "$tmp/values.txt" > monaco_samples.txt

# 1000 random points inside the window with the bilinear value of the four samples around each, read
# from the grid's own bytes (an independent reading: Python's struct over the .bil).
python3 - monaco.bil monaco_bilinear.txt <<'PY'
import random, struct, sys
w, h = 241, 181
data = open(sys.argv[1], "rb").read()
z = struct.unpack("<%dh" % (w * h), data)
random.seed(4326)
with open(sys.argv[2], "w") as f:
    for _ in range(1000):
        x = random.uniform(0, w - 1.001); y = random.uniform(0, h - 1.001)
        c0, r0 = int(x), int(y); fx, fy = x - c0, y - r0
        e = lambda c, r: z[r * w + c]
        top = e(c0, r0) * (1 - fx) + e(c0 + 1, r0) * fx
        bot = e(c0, r0 + 1) * (1 - fx) + e(c0 + 1, r0 + 1) * fx
        v = top * (1 - fy) + bot * fy
        lon = 7.35 + x / 1200.0; lat = 43.80 - y / 1200.0
        f.write("%.9f %.9f %.4f\n" % (lon, lat, v))
PY

# The tint table (range 0-4000) as a gdaldem colour file, and gdaldem's colour relief of the window
# (three 8-bit bands, band after band) with exact interpolation between the entries.
cat > tint_table.txt <<'T'
-10000 0 0 0
-5000 0 0 119
-10 0 0 255
1 0 0 255
1.001 0 255 0
1000 255 255 0
2000 128 64 0
3000 255 255 255
4000 0 255 255
T
gdaldem color-relief -q -of ENVI -co INTERLEAVE=BSQ monaco.bil tint_table.txt "$tmp/color.raw"
cp "$tmp/color.raw" monaco_color_relief.rgb

# gdaldem's hill shading of the window (8-bit, 241 x 181; edges computed), for the correlation check.
gdaldem hillshade -q -of ENVI -compute_edges -s 111120 monaco.bil "$tmp/shade.raw"
cp "$tmp/shade.raw" monaco_hillshade.gray
# The same with the light from the north (azimuth 0), the side our shading takes its light from.
gdaldem hillshade -q -of ENVI -compute_edges -s 111120 -az 0 monaco.bil "$tmp/shade_north.raw"
cp "$tmp/shade_north.raw" monaco_hillshade_north.gray

# 30 points of the whole tile for the point altitude: on samples (the tile's corners and edges, and the
# steepest of many random samples, where the sample above or to the left differs most), past a sample to
# the south-east by more than half a cell each way (where the nearest sample is not the one north-west of
# the point), and anywhere; voids kept away from every point. Each line: longitude, latitude, gdal's
# nearest sample (gdallocationinfo) and its bilinear value (gdalwarp -r bilinear onto one pixel of
# 1e-7 degrees centred on the point).
python3 - "$hgt" > "$tmp/tile_points.txt" <<'PY'
import random, struct, sys
w = 1201
z = struct.unpack(">%dh" % (w * w), open(sys.argv[1], "rb").read())
e = lambda c, r: z[r * w + c]
random.seed(167)
def near(c, r):
    return [(c + dc, r + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1) if 0 <= c + dc < w and 0 <= r + dr < w]
def clear(c, r):
    return all(e(*p) != -32768 for p in near(c, r))
def steep(c, r):
    return max(abs(e(c, r) - e(*p)) for p in near(c, r))
pts = [(0, 0), (1200, 1200), (1200, 37), (811, 1200)]
cand = [(random.randint(1, 1199), random.randint(1, 1199)) for _ in range(4000)]
cand = [p for p in cand if clear(*p)]
cand.sort(key=lambda p: -steep(*p))
pts += cand[:8]
cand = [(random.randint(0, 1199) + random.uniform(0.55, 0.95), random.randint(0, 1199) + random.uniform(0.55, 0.95))
        for _ in range(4000)]
cand = [p for p in cand if clear(int(p[0]), int(p[1])) and clear(int(p[0]) + 1, int(p[1]) + 1)]
cand.sort(key=lambda p: -steep(int(p[0]), int(p[1])))
pts += cand[:10]
n = 0
while n < 8:
    c, r = random.uniform(0, 1199.999), random.uniform(0, 1199.999)
    if not (clear(int(c), int(r)) and clear(int(c) + 1, int(r) + 1)):
        continue
    if e(int(c), int(r)) <= 0 and n >= 2:
        continue
    pts.append((c, r))
    n += 1
for c, r in pts:
    print("%.12f %.12f" % (7.0 + c / 1200.0, 44.0 - r / 1200.0))
PY
gdallocationinfo -valonly -wgs84 "$hgt" < "$tmp/tile_points.txt" > "$tmp/tile_nearest.txt"
while read -r lon lat; do
    box=$(python3 -c "import sys; x, y = float(sys.argv[1]), float(sys.argv[2]); h = 5e-8; print(x - h, y - h, x + h, y + h)" "$lon" "$lat")
    # shellcheck disable=SC2086
    gdalwarp -q -overwrite -r bilinear -ot Float64 -te $box -ts 1 1 -of AAIGrid "$hgt" "$tmp/point.asc"
    tail -n 1 "$tmp/point.asc" | tr -d ' '
done < "$tmp/tile_points.txt" > "$tmp/tile_bilinear.txt"
{
    echo "# longitude latitude nearest-sample bilinear: gdal over the SRTM tile N43E007 (make_fixtures.sh)"
    paste -d ' ' "$tmp/tile_points.txt" "$tmp/tile_nearest.txt" "$tmp/tile_bilinear.txt"
} > tile_points.txt

# A second window with other traits: the mountains in the tile's north-west corner (columns 0..200, rows
# 60..180: 7.000-7.167 E, 43.850-43.950 N, 150 to 1500 m, steep, with voids), gdaldem's hill shading of it
# with the light from the north-west and from the north. The tests read the samples from the tile itself.
gdal_translate -q -of EHdr -srcwin 0 60 201 121 "$hgt" "$tmp/alps.bil"
gdaldem hillshade -q -of ENVI -compute_edges -s 111120 "$tmp/alps.bil" "$tmp/alps_shade.raw"
cp "$tmp/alps_shade.raw" alps_hillshade.gray
gdaldem hillshade -q -of ENVI -compute_edges -s 111120 -az 0 "$tmp/alps.bil" "$tmp/alps_shade_north.raw"
cp "$tmp/alps_shade_north.raw" alps_hillshade_north.gray
