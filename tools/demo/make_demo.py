"""Writes the demonstration's waypoints, drive and start workspace (see make_demo.sh)."""
import json
import math
import sys
import time

pois_path, roads_path, out = sys.argv[1:4]

# Start of the drive (Fontvieille, west end of Boulevard Louis II's harbour side) and the drive's clock.
START = (7.4195, 43.7310)
T0 = 1700000000  # 2023-11-14 22:13:20 UTC
SPEED = 12.0  # m/s
JOIN = 60.0  # metres: a way further than this from the drive's end is not joined


def metres(a, b):
    lat = math.radians((a[1] + b[1]) / 2.0)
    dx = (b[0] - a[0]) * 111320.0 * math.cos(lat)
    dy = (b[1] - a[1]) * 110540.0
    return math.hypot(dx, dy)


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def features(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip().lstrip("\x1e")
            if line:
                yield json.loads(line)


# The waypoint symbol pack's place symbols (tools/symbols/make_symbols.cpp), named after the OpenStreetMap
# values they stand for; a waypoint of another kind takes the plain pin.
SYMBOLS = {"restaurant", "fast_food", "cafe", "bar", "pub", "bank", "shop", "hotel", "bus_station", "fuel",
           "hospital", "pharmacy", "attraction", "viewpoint", "museum", "zoo", "place_of_worship", "townhall",
           "school", "police", "post_office", "information", "parking"}

# Waypoints: named nodes, sorted by name so that the file is stable. The kind becomes the symbol, not a
# description: the map shows the symbol and the name, never the raw tag value.
wpts = []
for ft in features(pois_path):
    g, p = ft["geometry"], ft["properties"]
    if g["type"] != "Point" or not p.get("name"):
        continue
    kind = p.get("tourism") or p.get("amenity") or ""
    wpts.append((p["name"], g["coordinates"][0], g["coordinates"][1], kind))
wpts.sort()
with open(out + "/monaco_pois.gpx", "w", encoding="utf-8", newline="\n") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
    f.write('<gpx version="1.1" creator="tools/demo/make_demo.py" xmlns="http://www.topografix.com/GPX/1/1">\n')
    for name, lon, lat, kind in wpts:
        sym = kind if kind in SYMBOLS else "pin"
        f.write('  <wpt lat="%.7f" lon="%.7f"><name>%s</name><sym>%s</sym></wpt>\n' % (lat, lon, esc(name), sym))
    f.write("</gpx>\n")

# The drive: the road ways chained greedily from the start, each joined at its nearer end.
ways = [ft["geometry"]["coordinates"] for ft in features(roads_path) if ft["geometry"]["type"] == "LineString"]
drive = [START]
while ways:
    best = None
    for i, w in enumerate(ways):
        for rev in (False, True):
            pts = w[::-1] if rev else w
            d = metres(drive[-1], pts[0])
            if best is None or d < best[0]:
                best = (d, i, pts)
    if best[0] > JOIN and len(drive) > 1:
        break
    drive.extend(tuple(p) for p in best[2])
    ways.pop(best[1])

# One point a second along the chain.
track = [drive[0]]
carry = 0.0
for a, b in zip(drive, drive[1:]):
    d = metres(a, b)
    pos = SPEED - carry
    while pos <= d:
        t = pos / d
        track.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
        pos += SPEED
    carry = d - (pos - SPEED)
with open(out + "/monaco_drive.gpx", "w", encoding="utf-8", newline="\n") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
    f.write('<gpx version="1.1" creator="tools/demo/make_demo.py" xmlns="http://www.topografix.com/GPX/1/1">\n')
    f.write("  <trk><name>Monaco drive</name><trkseg>\n")
    for i, (lon, lat) in enumerate(track):
        stamp = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(T0 + i))
        f.write('    <trkpt lat="%.7f" lon="%.7f"><time>%s</time></trkpt>\n' % (lat, lon, stamp))
    f.write("  </trkseg></trk>\n</gpx>\n")

# The start workspace: the names begin with the program folder's macro, where the installed data lies.
with open(out + "/start.cjt", "w", encoding="utf-8", newline="\n") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<XCJT version="10">\n')
    f.write('  <maps><file name="$(Orvandal)/maps/monaco.mpvf"/></maps>\n')
    f.write('  <dems><file name="$(Orvandal)/maps/N43E007.qdem"/></dems>\n')
    f.write('  <trks><file name="$(Orvandal)/demo/monaco_drive.gpx"/></trks>\n')
    f.write('  <wpts><file name="$(Orvandal)/demo/monaco_pois.gpx"/></wpts>\n')
    f.write("</XCJT>\n")
print("%d waypoints, %d track points" % (len(wpts), len(track)))
