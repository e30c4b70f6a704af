"""The demonstration's navigation drive (see make_navigation.sh).

  make_navigation.py <route.txt> <extract.osm.gz> <out.gpx> <out.cjt>

From the road route between the two addresses (orvan_demo_route's output) and the OpenStreetMap extract the map
was made from, chooses the wrong turn: a junction of the route about half-way where a street open to cars
leaves it at a clear angle. The drive follows the route to that junction, goes 150 m down the street, turns
round, comes back to the junction and follows the route on to the destination; one point a second: the car
waits at the start for its route, drives at a town speed, slows into the turns and stands at the
destination. Writes the track and the navigation demonstration's start workspace.
"""
import gzip
import math
import sys
import time
import xml.etree.ElementTree as ET

T0 = 1700000000  # 2023-11-14 22:13:20 UTC: the demonstration's night, as the first drive's
SPEED = 11.0  # m/s on the straight
TURN_SPEED = 5.0  # m/s through a turn of 90 degrees or more
WAIT = 60  # epochs standing at the start (the replayer's SIGUSR2 cuts them short)
TAIL = 20  # epochs standing at the destination
DETOUR = 150.0  # metres driven down the wrong street
PULL_IN = 8.0  # metres driven past the destination's point
# Streets a car may take (OpenStreetMap highway values).
CAR = {"primary", "secondary", "tertiary", "unclassified", "residential", "primary_link", "secondary_link",
       "tertiary_link", "living_street"}


def metres(a, b):
    lat = math.radians((a[1] + b[1]) / 2.0)
    dx = (b[0] - a[0]) * 111320.0 * math.cos(lat)
    dy = (b[1] - a[1]) * 110540.0
    return math.hypot(dx, dy)


def bearing(a, b):
    lat = math.radians((a[1] + b[1]) / 2.0)
    return math.degrees(math.atan2((b[0] - a[0]) * math.cos(lat), b[1] - a[1])) % 360.0


def turn(a, b, c):
    """The turn at b from a to c, degrees 0..180."""
    d = abs(bearing(b, c) - bearing(a, b)) % 360.0
    return 360.0 - d if d > 180.0 else d


def read_points(path):
    pts = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                lon, lat = line.split()
                pts.append((float(lon), float(lat)))
    return pts


def read_osm(path):
    nodes, ways = {}, []
    with gzip.open(path) as f:
        for _, e in ET.iterparse(f):
            if e.tag == "node":
                nodes[e.get("id")] = (float(e.get("lon")), float(e.get("lat")))
                e.clear()
            elif e.tag == "way":
                tags = {t.get("k"): t.get("v") for t in e.iterfind("tag")}
                if tags.get("highway") in CAR and tags.get("access") not in ("no", "private"):
                    ways.append(([n.get("ref") for n in e.iterfind("nd")], tags))
                e.clear()
    return nodes, ways


def detour(route, osm_path):
    nodes, ways = read_osm(osm_path)
    along = [0.0]
    for a, b in zip(route, route[1:]):
        along.append(along[-1] + metres(a, b))
    total = along[-1]
    # The OpenStreetMap node of each route point (the network keeps them within a metre or two).
    grid = {}
    for nid, p in nodes.items():
        grid.setdefault((round(p[0], 3), round(p[1], 3)), []).append(nid)

    def osm_node(p):
        best = None
        for dx in (-0.001, 0, 0.001):
            for dy in (-0.001, 0, 0.001):
                for nid in grid.get((round(p[0] + dx, 3), round(p[1] + dy, 3)), []):
                    d = metres(p, nodes[nid])
                    if d < 2.0 and (best is None or d < best[0]):
                        best = (d, nid)
        return best[1] if best else None

    on_route = {osm_node(p) for p in route}
    best = None
    for k in range(1, len(route) - 1):
        if not 0.3 * total <= along[k] <= 0.6 * total:
            continue
        j = osm_node(route[k])
        if j is None:
            continue
        for refs, tags in ways:
            for at in [i for i, r in enumerate(refs) if r == j]:
                oneway = tags.get("oneway") in ("yes", "1", "true")
                for step in (1, -1):
                    if oneway and step < 0:
                        continue
                    nxt = at + step
                    if not 0 <= nxt < len(refs) or refs[nxt] in on_route:
                        continue
                    # Down the street for DETOUR metres (the street must be that long).
                    path, run, i = [nodes[j]], 0.0, nxt
                    while 0 <= i < len(refs) and run < DETOUR:
                        q = nodes[refs[i]]
                        run += metres(path[-1], q)
                        path.append(q)
                        i += step
                    if run < DETOUR:
                        continue
                    angle = turn(route[k - 1], route[k], path[1])
                    # A clear turn, neither straight on nor back.
                    if not 50.0 <= angle <= 130.0:
                        continue
                    # The street's nodes up to DETOUR metres down it, the last one cut there.
                    over = run - DETOUR
                    a, b = path[-2], path[-1]
                    f = 1.0 - over / max(metres(a, b), 1e-6)
                    path[-1] = (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f)
                    score = abs(along[k] - 0.45 * total)
                    if best is None or score < best[0]:
                        best = (score, k, path, tags.get("name", "?"), angle, along[k])
    if best is None:
        raise SystemExit("no junction of the route has a street for the wrong turn")
    _, k, street, name, angle, at = best
    print("wrong turn %.0f m along the %.0f m route: %.0f m into %s, %.0f degrees, and back"
          % (at, total, DETOUR, name, angle), file=sys.stderr)
    # Along the route to the junction, down the street and back (a U-turn), then on along the route.
    return route[:k + 1] + street[1:] + street[-2::-1] + route[k + 1:]


def drive(route_path, osm_path, gpx_path, cjt_path):
    pts = detour(read_points(route_path), osm_path)
    # Drop repeated points (legs meet at a shared point).
    path = [pts[0]]
    for p in pts[1:]:
        if metres(path[-1], p) > 0.5:
            path.append(p)
    # The car pulls in a few metres past the house's point, as a driver stops at the door: the navigation
    # takes the destination as reached once it is passed.
    a, b = path[-2], path[-1]
    f = PULL_IN / max(metres(a, b), 1e-6)
    path.append((b[0] + (b[0] - a[0]) * f, b[1] + (b[1] - a[1]) * f))
    along = [0.0]
    for a, b in zip(path, path[1:]):
        along.append(along[-1] + metres(a, b))
    # The speed limit at each point: slower into sharper turns (a U-turn at walking pace).
    limit = [SPEED] * len(path)
    for k in range(1, len(path) - 1):
        a = turn(path[k - 1], path[k], path[k + 1])
        if a > 30.0:
            limit[k] = max(2.0, SPEED - (SPEED - TURN_SPEED) * min(a, 180.0) / 90.0)
    limit[0] = limit[-1] = 2.0

    def speed_at(s):
        # Braking and accelerating at 1.5 m/s^2 towards each point's limit.
        v = SPEED
        for k, at in enumerate(along):
            v = min(v, math.sqrt(limit[k] ** 2 + 3.0 * abs(at - s)))
        return max(v, 2.0)

    def point_at(s):
        k = 0
        while k + 1 < len(along) - 1 and along[k + 1] < s:
            k += 1
        a, b = path[k], path[k + 1]
        seg = max(along[k + 1] - along[k], 1e-6)
        f = min(max((s - along[k]) / seg, 0.0), 1.0)
        return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f)

    track = [path[0]] * WAIT
    s = 0.0
    while s < along[-1]:
        track.append(point_at(s))
        s += speed_at(s)
    track += [path[-1]] * TAIL
    with open(gpx_path, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<gpx version="1.1" creator="tools/demo/make_navigation.py" xmlns="http://www.topografix.com/GPX/1/1">\n')
        f.write("  <trk><name>Monaco navigation drive</name><trkseg>\n")
        for i, (lon, lat) in enumerate(track):
            stamp = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(T0 + i))
            f.write('    <trkpt lat="%.7f" lon="%.7f"><time>%s</time></trkpt>\n' % (lat, lon, stamp))
        f.write("  </trkseg></trk>\n</gpx>\n")
    # The navigation demonstration opens the map, its relief and the waypoints; the route is the program's.
    with open(cjt_path, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<XCJT version="10">\n')
        f.write('  <maps><file name="$(Orvandal)/maps/monaco.mpvf"/></maps>\n')
        f.write('  <dems><file name="$(Orvandal)/maps/N43E007.qdem"/></dems>\n')
        f.write('  <wpts><file name="$(Orvandal)/demo/monaco_pois.gpx"/></wpts>\n')
        f.write("</XCJT>\n")
    print("%d epochs: %d standing at the start, %.0f m driven, %d standing at the destination"
          % (len(track), WAIT, along[-1], TAIL))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    drive(*sys.argv[1:5])
