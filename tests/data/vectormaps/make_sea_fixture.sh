#!/bin/sh
# Remakes monaco_shapely_sea.txt, the area of Monaco's sea as GEOS (shapely) and PROJ make it from the
# extract's coastline, which the map writer's sea is compared with (monaco_vector_map_test.cpp):
#   tests/data/vectormaps/make_sea_fixture.sh
# Needs osmium-tool, python3-shapely and proj-bin (cs2cs). The extract is the routing tests' copy; its box
# is the box of its nodes (it has no "bounds"). The conventions are the data's and the writer's: land on the
# left of a coastline way; a chain of ways that ends inside the box goes straight on to the nearest point of
# the box's edge (longitudes scaled by the cosine of the middle latitude). The rest is GEOS's: the lines and
# the box's edge are noded and polygonized, and a face is sea when its counter-clockwise boundary runs
# against a coastline segment. The faces are projected by cs2cs (UTM 32 on WGS 84, box sides cut in 256)
# and their areas summed. Output: "sea_m2 <area>" and "faces <sea faces>".
set -e
here=$(dirname "$0")
osm="$here/../routing/monaco.osm.gz"
tmp=$(mktemp -d)
osmium tags-filter -O -f osm "$osm" w/natural=coastline -o "$tmp/coast.osm"
bbox=$(osmium fileinfo -e -g data.bbox "$osm" | tr -d '()')
/usr/bin/python3 - "$tmp/coast.osm" "$bbox" "$tmp" > "$here/monaco_shapely_sea.txt" <<'PY'
import math, subprocess, sys, xml.etree.ElementTree as ET
from shapely.geometry import LineString, Point, Polygon, box
from shapely.geometry.polygon import orient
from shapely.ops import polygonize, unary_union

root = ET.parse(sys.argv[1]).getroot()
x0, y0, x1, y1 = (float(v) for v in sys.argv[2].split(","))
k = math.cos(math.radians((y0 + y1) / 2))
nodes = {n.get("id"): (float(n.get("lon")), float(n.get("lat"))) for n in root.iter("node")}
ways = [[nd.get("ref") for nd in w.iter("nd")] for w in root.iter("way")]
# Chains head to tail.
by_start = {}
for i, w in enumerate(ways):
    by_start.setdefault(w[0], []).append(i)
used = set()
chains = []
for i, w in enumerate(ways):
    if i in used:
        continue
    used.add(i)
    c = list(w)
    while c[0] != c[-1]:
        nxt = [j for j in by_start.get(c[-1], []) if j not in used]
        if not nxt:
            break
        used.add(nxt[0])
        c += ways[nxt[0]][1:]
    while c[0] != c[-1]:
        prev = [j for j, v in enumerate(ways) if j not in used and v[-1] == c[0]]
        if not prev:
            break
        used.add(prev[0])
        c = ways[prev[0]][:-1] + c
    chains.append(c)
def inside(p):
    return x0 < p[0] < x1 and y0 < p[1] < y1
def to_edge(p):
    d = [(p[1] - y0, (p[0], y0)), ((x1 - p[0]) * k, (x1, p[1])), (y1 - p[1], (p[0], y1)), ((p[0] - x0) * k, (x0, p[1]))]
    return min(d, key=lambda e: e[0])[1]
area = box(x0, y0, x1, y1)
lines = []
for c in chains:
    pts = [nodes[n] for n in c if n in nodes]
    if c[0] != c[-1]:
        if inside(pts[0]):
            pts.insert(0, to_edge(pts[0]))
        if inside(pts[-1]):
            pts.append(to_edge(pts[-1]))
    lines.append(LineString(pts))
coast = [g for l in lines for g in getattr(l.intersection(area), "geoms", [l.intersection(area)]) if not g.is_empty]
segments = []
for g in coast:
    cs = list(g.coords)
    segments += [(cs[i], cs[i + 1]) for i in range(len(cs) - 1)]
faces = list(polygonize(unary_union(coast + [area.exterior])))
def is_sea(face):
    ring = list(orient(face, 1.0).exterior.coords)
    votes = 0
    for p, q in zip(ring, ring[1:]):
        m = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        for a, b in segments:
            if LineString([a, b]).distance(Point(m)) < 1e-9:
                votes += 1 if (q[0] - p[0]) * (b[0] - a[0]) + (q[1] - p[1]) * (b[1] - a[1]) < 0 else -1
                break
    return votes > 0
def densified(ring):
    out = []
    for p, q in zip(ring, ring[1:]):
        n = max(1, int(math.ceil(max(abs(q[0] - p[0]) / (x1 - x0), abs(q[1] - p[1]) / (y1 - y0)) * 256)))
        out += [(p[0] + (q[0] - p[0]) * t / n, p[1] + (q[1] - p[1]) * t / n) for t in range(n)]
    return out
def projected(ring):
    text = "".join("%.9f %.9f\n" % p for p in ring)
    res = subprocess.run(["cs2cs", "-f", "%.4f", "+proj=longlat", "+datum=WGS84", "+to", "+proj=utm", "+zone=32",
                          "+datum=WGS84"], input=text, capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in res.splitlines()]
def shoelace(r):
    return sum(r[i][0] * r[(i + 1) % len(r)][1] - r[(i + 1) % len(r)][0] * r[i][1] for i in range(len(r))) / 2
total = 0.0
n = 0
for f in faces:
    if not is_sea(f):
        continue
    n += 1
    total += abs(shoelace(projected(densified(list(f.exterior.coords)))))
    for h in f.interiors:
        total -= abs(shoelace(projected(densified(list(h.coords)))))
print("sea_m2 %.0f" % total)
print("faces %d" % n)
PY
rm -rf "$tmp"
