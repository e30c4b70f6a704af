#!/bin/sh
# Remakes the areas of the sea as GEOS (shapely) and PROJ make them from an extract's coastline, which the map
# writer's sea is compared with (monaco_vector_map_test.cpp, osm_map_writer_test.cpp):
#   tests/data/vectormaps/make_sea_fixture.sh
# monaco_shapely_sea.txt: Monaco (the routing tests' copy; it has no "bounds", so its box is the box of its
# nodes), UTM 32. cut_coast_town_shapely_sea.txt: the synthetic cut_coast_town.osm (its "bounds"), UTM 35 S.
# Needs osmium-tool, python3-shapely and proj-bin (cs2cs). The conventions are the data's and the writer's:
# land on the left of a coastline way; an open chain's end inside the box within 1000 m of an open chain's
# start inside the box is joined to it, shortest gaps first; an end still inside the box goes straight on to
# one of the box's four sides: of those whose course crosses no coast, the one with the fewest points of
# land features (nodes of buildings, highways, railways, land use; not bridges, piers, breakwaters, basins,
# reservoirs, salt ponds) within a tenth of the box's smaller side in the sector that the course and the
# coast's last course leave at sea; among equals the side whose course turns least from the coast's own
# (longitudes scaled by the cosine of the middle latitude, a degree of latitude taken as 111320 m). The rest is GEOS's: the lines and the box's edge
# are noded and polygonized, and a face is sea when its counter-clockwise boundary runs against a coastline
# segment. The faces are projected by cs2cs (box sides cut in 256) and their areas summed. Output:
# "sea_m2 <area>" and "faces <sea faces>".
set -e
here=$(dirname "$0")

sea() { # extract, box "west,south,east,north", cs2cs zone options, output
    /usr/bin/python3 - "$1" "$2" "$3" > "$4" <<'PY'
import gzip, math, subprocess, sys, xml.etree.ElementTree as ET
from shapely.geometry import LineString, Point, box
from shapely.geometry.polygon import orient
from shapely.ops import polygonize, unary_union

src = sys.argv[1]
root = ET.parse(gzip.open(src) if src.endswith(".gz") else open(src, "rb")).getroot()
x0, y0, x1, y1 = (float(v) for v in sys.argv[2].split(","))
zone = sys.argv[3].split()
k = math.cos(math.radians((y0 + y1) / 2))
nodes = {n.get("id"): (float(n.get("lon")), float(n.get("lat"))) for n in root.iter("node")}
ways, land = [], []
def inside(p):
    return x0 < p[0] < x1 and y0 < p[1] < y1
for w in root.iter("way"):
    tags = {t.get("k"): t.get("v") for t in w.iter("tag")}
    refs = [nd.get("ref") for nd in w.iter("nd")]
    if tags.get("natural") == "coastline":
        ways.append(refs)
    use = tags.get("landuse", "")
    on_land = any(tags.get(t) for t in ("building", "highway", "railway")) or \
        (use and use not in ("basin", "reservoir", "salt_pond"))
    if not on_land or tags.get("bridge", "no") != "no" or tags.get("man_made") in ("pier", "breakwater"):
        continue
    land += [nodes[r] for r in refs if r in nodes and inside(nodes[r])]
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
    closed = len(c) >= 4 and c[0] == c[-1]
    pts = []
    for n in c:
        if n in nodes and (not pts or pts[-1] != nodes[n]):
            pts.append(nodes[n])
    if closed and len(pts) >= 2 and pts[0] == pts[-1]:
        pts.pop()
    if len(pts) >= (3 if closed else 2):
        chains.append([pts, closed])
def dist(a, b):
    return math.hypot((b[0] - a[0]) * k, b[1] - a[1])
# Gaps, shortest first.
gaps = sorted((dist(a[0][-1], b[0][0]), i, j) for i, a in enumerate(chains) for j, b in enumerate(chains)
              if not a[1] and not b[1] and inside(a[0][-1]) and inside(b[0][0]) and dist(a[0][-1], b[0][0]) < 1000 / 111320)
group = list(range(len(chains)))
def root_of(i):
    while group[i] != i:
        i = group[i]
    return i
end_used, start_used = set(), set()
for d, i, j in gaps:
    if i in end_used or j in start_used:
        continue
    end_used.add(i)
    start_used.add(j)
    a, b = root_of(i), root_of(j)
    if a == b:
        chains[a][1] = True
        continue
    chains[a][0] += chains[b][0]
    chains[b][0] = []
    group[b] = a
chains = [c for c in chains if len(c[0]) >= 2]
# The sides of the box for an end inside it.
segs = []
for pts, closed in chains:
    n = len(pts)
    segs += [(pts[i], pts[(i + 1) % n]) for i in range(n if closed else n - 1)]
def turn(o, p, q):
    v = (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0])
    return (v > 0) - (v < 0)
def crosses(a, b):
    return any(turn(a, b, c) * turn(a, b, d) < 0 and turn(c, d, a) * turn(c, d, b) < 0 for c, d in segs)
def heading(a, b):
    return math.atan2(b[1] - a[1], (b[0] - a[0]) * k)
def clockwise(a, b):
    return math.fmod(a - b, 2 * math.pi) % (2 * math.pi)
radius = min((x1 - x0) * k, y1 - y0) / 10
def side_point(p, s):
    return [(p[0], y0), (x1, p[1]), (p[0], y1), (x0, p[1])][s]
def nearest(p):
    d = [p[1] - y0, (x1 - p[0]) * k, y1 - p[1], (p[0] - x0) * k]
    return side_point(p, d.index(min(d)))
def choose(end, neighbour, is_end):
    near = [heading(end, q) for q in land if q != end and dist(end, q) <= radius]
    coast = heading(end, neighbour)
    best = None
    for s in range(4):
        e = side_point(end, s)
        if crosses(end, e):
            continue
        to = heading(end, e)
        a, b = (to, coast) if is_end else (coast, to)
        n = sum(1 for t in near if 0 < clockwise(a, t) < clockwise(a, b))
        key = (n, abs(math.remainder(to - coast - math.pi, 2 * math.pi)))
        if best is None or key < best[0]:
            best = (key, e)
    return nearest(end) if best is None else best[1]
area = box(x0, y0, x1, y1)
lines = []
for pts, closed in chains:
    if closed:
        pts = pts + [pts[0]]
    else:
        first = choose(pts[0], pts[1], False) if inside(pts[0]) else None
        last = choose(pts[-1], pts[-2], True) if inside(pts[-1]) else None
        pts = ([first] if first else []) + pts + ([last] if last else [])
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
    res = subprocess.run(["cs2cs", "-f", "%.4f", "+proj=longlat", "+datum=WGS84", "+to", "+proj=utm"] + zone +
                         ["+datum=WGS84"], input=text, capture_output=True, text=True, check=True).stdout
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
}

osm="$here/../routing/monaco.osm.gz"
sea "$osm" "$(osmium fileinfo -e -g data.bbox "$osm" | tr -d '()')" "+zone=32" "$here/monaco_shapely_sea.txt"
osm="$here/cut_coast_town.osm"
sea "$osm" "$(osmium fileinfo -g header.boxes "$osm" | tr -d '()')" "+zone=35 +south" \
    "$here/cut_coast_town_shapely_sea.txt"
