#!/usr/bin/env python3
# Remakes routino_demo_route.txt: routino's shortest and quickest route over monaco.osm.gz between two
# junctions of the demonstration's area (the junction nearest each of two places: the end of the
# demonstration drive on the harbour, and Fontvieille by Avenue des Papalins), with the options of
# make_routino_pairs.py (every highway 100 %, every property 50 %, the writer's speeds, maxspeed tags left
# out). Needs routino (planetsplitter, routino-router).
#   tests/data/routing/make_routino_demo_route.py
import gzip, math, os, subprocess, tempfile
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
PLACES = [(7.4265, 43.7379), (7.4160, 43.7290)]
SPEEDS = {"motorway": 110, "trunk": 95, "primary": 95, "secondary": 90, "tertiary": 80,
          "unclassified": 65, "residential": 50, "service": 30, "track": 15}
HIGHWAYS = list(SPEEDS) + ["cycleway", "path", "steps", "ferry"]
PROPERTIES = ["paved", "multilane", "bridge", "tunnel", "footroute", "bicycleroute"]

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
junctions = [n for n, c in uses.items() if c >= 2 and n in nodes]


def nearest(place):
    k = math.cos(math.radians(place[1]))
    return min(junctions, key=lambda n: ((nodes[n][0] - place[0]) * k) ** 2 + (nodes[n][1] - place[1]) ** 2)


a, b = nearest(PLACES[0]), nearest(PLACES[1])
work = tempfile.mkdtemp()
tagging = os.path.join(work, "tagging.xml")
with open("/usr/share/routino/tagging.xml") as src, open(tagging, "w") as dst:
    for line in src:
        if '<if k="maxspeed">' not in line:
            dst.write(line)
osm = os.path.join(work, "monaco.osm")
with gzip.open(os.path.join(here, "monaco.osm.gz")) as src, open(osm, "wb") as dst:
    dst.write(src.read())
subprocess.run(["planetsplitter", "--dir=" + work, "--tagging=" + tagging, "--prune-none", osm], check=True,
               capture_output=True)
options = ["--dir=" + work, "--transport=motorcar", "--exact-nodes-only", "--output-text-all", "--output-stdout"]
options += ["--highway-%s=100" % h for h in HIGHWAYS]
options += ["--property-%s=50" % p for p in PROPERTIES]
options += ["--speed-%s=%d" % (h, v) for h, v in SPEEDS.items()]


def route(mode):
    (lon1, lat1), (lon2, lat2) = nodes[a], nodes[b]
    cmd = ["routino-router", mode] + options + ["--lon1=%.7f" % lon1, "--lat1=%.7f" % lat1,
                                               "--lon2=%.7f" % lon2, "--lat2=%.7f" % lat2]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True)
    km = 0.0
    for line in out.stdout.splitlines():
        if line.startswith("#") or not line.strip():
            continue
        km += float(line.split("\t")[4])
    return km


with open(os.path.join(here, "routino_demo_route.txt"), "w") as f:
    f.write("# made by make_routino_demo_route.py with routino %s; routino-router options:\n" %
            " ".join(subprocess.run(["routino-router", "--version"], capture_output=True, text=True).stderr.split()[:3]))
    f.write("# %s\n" % " ".join(options[2:]))
    f.write("# osm node a, lon a, lat a, osm node b, lon b, lat b, --shortest km, --quickest km\n")
    f.write("%d %.7f %.7f %d %.7f %.7f %.3f %.3f\n" % (a, nodes[a][0], nodes[a][1], b, nodes[b][0], nodes[b][1],
                                                      route("--shortest"), route("--quickest")))
