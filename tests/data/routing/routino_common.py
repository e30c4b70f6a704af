# What the routino fixtures share: the options both sides drive with (every highway preference 100 %, every
# property 50 %, the writer's car speeds rounded to 5 km/h, from tools/roadnet/osm_road_network.h), the
# junctions of the car roads osmium selected (monaco_osmium_highways.txt, less the ways the writer closes to
# cars), routino's database of monaco.osm.gz made with its own tagging (so that both sides read the same
# access and maxspeed tags), and one route through routino-router.
# Needs routino (planetsplitter, routino-router).
import atexit, gzip, math, os, shutil, subprocess, tempfile
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
SPEEDS = {"motorway": 110, "trunk": 95, "primary": 95, "secondary": 90, "tertiary": 80,
          "unclassified": 65, "residential": 50, "service": 30, "track": 15}
# The highway values of car roads (osm_road_network.h) and the access values that close a way to cars.
CAR_ROADS = {"motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link", "secondary",
             "secondary_link", "tertiary", "tertiary_link", "unclassified", "residential", "service",
             "living_street", "road"}
CLOSED = {"no", "private", "agricultural", "forestry"}
HIGHWAYS = list(SPEEDS) + ["cycleway", "path", "steps", "ferry"]
PROPERTIES = ["paved", "multilane", "bridge", "tunnel", "footroute", "bicycleroute"]


def ways():
    """The nodes of the extract (id -> (lon, lat)) and its ways osmium selected (id -> (tags, node ids))."""
    selected = set()
    with open(os.path.join(here, "monaco_osmium_highways.txt")) as f:
        for line in f:
            if not line.startswith("#") and line.strip():
                selected.add(int(line))
    nodes, found = {}, {}
    with gzip.open(os.path.join(here, "monaco.osm.gz")) as f:
        for _, el in ET.iterparse(f):
            if el.tag == "node":
                nodes[int(el.get("id"))] = (float(el.get("lon")), float(el.get("lat")))
            elif el.tag == "way":
                if int(el.get("id")) in selected:
                    tags = {t.get("k"): t.get("v") for t in el.findall("tag")}
                    found[int(el.get("id"))] = (tags, [int(n.get("ref")) for n in el.findall("nd")])
                el.clear()
    return nodes, found


def car_road(tags):
    """Whether the writer lets cars drive a way (its type and access tags, the most specific key winning)."""
    car = tags.get("highway") in CAR_ROADS
    for key in ("access", "vehicle", "motor_vehicle", "motorcar"):
        v = tags.get(key)
        if v in CLOSED:
            car = False
        elif v in ("yes", "designated", "permissive", "destination") and key != "access":
            car = True
    return car


def junctions():
    """The nodes of the extract (id -> (lon, lat)) and the junctions: nodes shared by two car roads."""
    nodes, found = ways()
    uses = {}
    for tags, refs in found.values():
        if car_road(tags):
            for nd in set(refs):
                uses[nd] = uses.get(nd, 0) + 1
    return nodes, [n for n, c in uses.items() if c >= 2 and n in nodes]


def metres_along(points):
    """The length in metres of a line of (lat, lon) points in degrees, segment by segment on the WGS84
    ellipsoid (meridian and prime-vertical radii at each segment's middle; exact enough for segments of a
    town)."""
    a, e2 = 6378137.0, 0.00669437999014
    total = 0.0
    for (lat1, lon1), (lat2, lon2) in zip(points, points[1:]):
        phi = math.radians((lat1 + lat2) / 2)
        w = 1 - e2 * math.sin(phi) ** 2
        north = math.radians(lat2 - lat1) * a * (1 - e2) / w ** 1.5
        east = math.radians(lon2 - lon1) * a / math.sqrt(w) * math.cos(phi)
        total += math.hypot(north, east)
    return total


def haversine(lon1, lat1, lon2, lat2):
    """The writer's distance in metres (tools/roadnet/osm_road_network.cpp): haversine on the mean radius."""
    r = math.pi / 180.0
    h = (math.sin((lat2 - lat1) * r / 2) ** 2 +
         math.cos(lat1 * r) * math.cos(lat2 * r) * math.sin((lon2 - lon1) * r / 2) ** 2)
    return 2 * 6371008.8 * math.asin(min(1.0, math.sqrt(h)))


class Router:
    """routino's database of the extract in a temporary folder (removed at exit), and routes over it.
    With open_access, the ways' and nodes' access tags are left out of the database (both sides then drive
    every road)."""

    def __init__(self, open_access=False):
        self.open_access = open_access
        work = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, work, True)
        osm = os.path.join(work, "monaco.osm")
        with gzip.open(os.path.join(here, "monaco.osm.gz")) as src, open(osm, "wb") as dst:
            for line in src:
                if not (open_access and b'<tag k="access"' in line):
                    dst.write(line)
        subprocess.run(["planetsplitter", "--dir=" + work, "--tagging=/usr/share/routino/tagging.xml",
                        "--prune-none", osm], check=True, capture_output=True)
        self.options = ["--dir=" + work, "--transport=motorcar", "--exact-nodes-only", "--output-text-all",
                        "--output-stdout"]
        self.options += ["--highway-%s=100" % h for h in HIGHWAYS]
        self.options += ["--property-%s=50" % p for p in PROPERTIES]
        self.options += ["--speed-%s=%d" % (h, v) for h, v in SPEEDS.items()]

    def route(self, start, end, mode):
        """(km, minutes, metres along, minutes along, error) of routino's route from start to end ((lon, lat)
        each) in mode ("--shortest", "--quickest"); with no route, (None, ..., error) with routino's message.
        km sums routino's own segment lengths, whole metres each, rounded down, so it runs short of the
        route, the more so the shorter its segments; metres along measures the route's points as ours are
        measured, and minutes along drives each segment of the route at routino's speed over the writer's
        length of it (haversine on the mean radius)."""
        (lon1, lat1), (lon2, lat2) = start, end
        cmd = ["routino-router", mode] + self.options + ["--lon1=%.7f" % lon1, "--lat1=%.7f" % lat1,
                                                        "--lon2=%.7f" % lon2, "--lat2=%.7f" % lat2]
        out = subprocess.run(cmd, capture_output=True, text=True)
        if out.returncode != 0:
            return None, None, None, None, " ".join(out.stderr.split())
        km = minutes = along = 0.0
        points = []
        for line in out.stdout.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            cols = line.split("\t")
            km += float(cols[4])
            minutes += float(cols[5])
            here_ = (float(cols[1]), float(cols[0]))
            if points and cols[8].strip():
                kmh = min(float(cols[8]), self.limit(points[-1], here_))
                along += haversine(*points[-1], *here_) / 1000.0 / kmh * 60.0
            points.append(here_)
        return km, minutes, metres_along([(lat, lon) for lon, lat in points]), along, ""

    def limit(self, a, b):
        """The maxspeed (km/h) of the way that joins two points of a route ((lon, lat) as routino prints them,
        to 6 decimals, each within 2e-6 degrees of its node); infinity when it has none. routino drives a
        segment at its way's limit when that is lower than the profile's speed, but prints the profile's
        speed."""
        if not hasattr(self, "limits"):
            nodes, found = ways()
            self.cells, self.limits = {}, {}
            for n, (lon, lat) in nodes.items():
                self.cells.setdefault((round(lon * 1e4), round(lat * 1e4)), []).append((lon, lat, n))
            for tags, refs in found.values():
                v = tags.get("maxspeed", "")
                kmh = float(v) if v.replace(".", "", 1).isdigit() else float("inf")
                for p, q in zip(refs, refs[1:]):
                    self.limits[frozenset((p, q))] = kmh

        def node(lon, lat):
            x, y = round(lon * 1e4), round(lat * 1e4)
            for i in (x - 1, x, x + 1):
                for j in (y - 1, y, y + 1):
                    for lo, la, n in self.cells.get((i, j), []):
                        if abs(lo - lon) <= 2e-6 and abs(la - lat) <= 2e-6:
                            return n
            return None

        return self.limits.get(frozenset((node(*a), node(*b))), float("inf"))

    def header(self, script):
        """The first two comment lines of a fixture: the script, routino's version and the options."""
        version = subprocess.run(["routino-router", "--version"], capture_output=True, text=True).stderr
        tags = " (access tags left out)" if self.open_access else ""
        return "# made by %s with routino %s%s; routino-router options:\n# %s\n" % (
            script, " ".join(version.split()[:3]), tags, " ".join(self.options[2:]))
