#!/usr/bin/env python3
# Remakes routino_pairs.txt: 20 pairs of junction nodes spread over the drivable ways of monaco.osm.gz
# (the ways osmium selected, monaco_osmium_highways.txt) and routino's shortest length and quickest time
# between them, with every highway preference 100 %, every property 50 % and the writer's speeds
# rounded to 5 km/h (tools/roadnet/osm_road_network.h). maxspeed tags are left out of routino's tagging
# so that both sides drive the same speeds. Needs routino (planetsplitter, routino-router).
#   tests/data/routing/make_routino_pairs.py
import gzip, os, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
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

junctions = sorted(n for n, c in uses.items() if c >= 2 and n in nodes)
spread = [junctions[k * len(junctions) // 40] for k in range(40)]
pairs = [(spread[i], spread[i + 20]) for i in range(20)]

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


def route(a, b, mode):
    (lon1, lat1), (lon2, lat2) = nodes[a], nodes[b]
    cmd = ["routino-router", mode] + options + ["--lon1=%.7f" % lon1, "--lat1=%.7f" % lat1,
                                               "--lon2=%.7f" % lon2, "--lat2=%.7f" % lat2]
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        return None
    km = minutes = 0.0
    for line in out.stdout.splitlines():
        if line.startswith("#") or not line.strip():
            continue
        cols = line.split("\t")
        km += float(cols[4])
        minutes += float(cols[5])
    return km, minutes


with open(os.path.join(here, "routino_pairs.txt"), "w") as f:
    f.write("# made by make_routino_pairs.py with routino %s; routino-router options:\n" %
            " ".join(subprocess.run(["routino-router", "--version"], capture_output=True, text=True).stderr.split()[:3]))
    f.write("# %s\n" % " ".join(options[2:]))
    f.write("# osm node a, osm node b, --shortest km, --quickest km, --quickest minutes (- when no route)\n")
    for a, b in pairs:
        s, q = route(a, b, "--shortest"), route(a, b, "--quickest")
        if s is None or q is None:
            f.write("%d %d - - -\n" % (a, b))
        else:
            f.write("%d %d %.3f %.3f %.2f\n" % (a, b, s[0], q[0], q[1]))
