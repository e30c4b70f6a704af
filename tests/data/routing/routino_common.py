# What make_routino_pairs.py and make_routino_demo_route.py share: the options both sides drive with (every
# highway preference 100 %, every property 50 %, the writer's speeds rounded to 5 km/h, from
# tools/roadnet/osm_road_network.h), the junctions of the drivable ways osmium selected
# (monaco_osmium_highways.txt), routino's database of monaco.osm.gz made with maxspeed tags left out of its
# tagging (so that both sides drive the same speeds), and one route through routino-router.
# Needs routino (planetsplitter, routino-router).
import atexit, gzip, math, os, shutil, subprocess, tempfile
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
SPEEDS = {"motorway": 110, "trunk": 95, "primary": 95, "secondary": 90, "tertiary": 80,
          "unclassified": 65, "residential": 50, "service": 30, "track": 15}
HIGHWAYS = list(SPEEDS) + ["cycleway", "path", "steps", "ferry"]
PROPERTIES = ["paved", "multilane", "bridge", "tunnel", "footroute", "bicycleroute"]


def junctions():
    """The nodes of the extract (id -> (lon, lat)) and the junctions: nodes shared by two selected ways."""
    selected = set()
    with open(os.path.join(here, "monaco_osmium_highways.txt")) as f:
        for line in f:
            if not line.startswith("#") and line.strip():
                selected.add(int(line))
    nodes, uses = {}, {}
    with gzip.open(os.path.join(here, "monaco.osm.gz")) as f:
        for _, el in ET.iterparse(f):
            if el.tag == "node":
                nodes[int(el.get("id"))] = (float(el.get("lon")), float(el.get("lat")))
            elif el.tag == "way":
                if int(el.get("id")) in selected:
                    for nd in {int(n.get("ref")) for n in el.findall("nd")}:
                        uses[nd] = uses.get(nd, 0) + 1
                el.clear()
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


class Router:
    """routino's database of the extract in a temporary folder (removed at exit), and routes over it.
    With open_access, the ways' and nodes' access tags are left out of the database: our writer reads
    none, so both sides then drive the same roads (routino otherwise keeps off private ones)."""

    def __init__(self, open_access=False):
        self.open_access = open_access
        work = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, work, True)
        tagging = os.path.join(work, "tagging.xml")
        with open("/usr/share/routino/tagging.xml") as src, open(tagging, "w") as dst:
            for line in src:
                if '<if k="maxspeed">' not in line:
                    dst.write(line)
        osm = os.path.join(work, "monaco.osm")
        with gzip.open(os.path.join(here, "monaco.osm.gz")) as src, open(osm, "wb") as dst:
            for line in src:
                if not (open_access and b'<tag k="access"' in line):
                    dst.write(line)
        subprocess.run(["planetsplitter", "--dir=" + work, "--tagging=" + tagging, "--prune-none", osm],
                       check=True, capture_output=True)
        self.options = ["--dir=" + work, "--transport=motorcar", "--exact-nodes-only", "--output-text-all",
                        "--output-stdout"]
        self.options += ["--highway-%s=100" % h for h in HIGHWAYS]
        self.options += ["--property-%s=50" % p for p in PROPERTIES]
        self.options += ["--speed-%s=%d" % (h, v) for h, v in SPEEDS.items()]

    def route(self, start, end, mode):
        """(km, minutes, metres along) of routino's route from start to end ((lon, lat) each) in mode
        ("--shortest", "--quickest"); None when routino finds none. km sums routino's own segment lengths,
        whole metres each, rounded down, so it runs short of the route, the more so the shorter its
        segments; metres along measures the route's points as ours are measured."""
        (lon1, lat1), (lon2, lat2) = start, end
        cmd = ["routino-router", mode] + self.options + ["--lon1=%.7f" % lon1, "--lat1=%.7f" % lat1,
                                                        "--lon2=%.7f" % lon2, "--lat2=%.7f" % lat2]
        out = subprocess.run(cmd, capture_output=True, text=True)
        if out.returncode != 0:
            return None
        km = minutes = 0.0
        points = []
        for line in out.stdout.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            cols = line.split("\t")
            km += float(cols[4])
            minutes += float(cols[5])
            points.append((float(cols[0]), float(cols[1])))
        return km, minutes, metres_along(points)

    def header(self, script):
        """The first two comment lines of a fixture: the script, routino's version and the options."""
        version = subprocess.run(["routino-router", "--version"], capture_output=True, text=True).stderr
        tags = "maxspeed and access tags" if self.open_access else "maxspeed tags"
        return "# made by %s with routino %s (%s left out); routino-router options:\n# %s\n" % (
            script, " ".join(version.split()[:3]), tags, " ".join(self.options[2:]))
