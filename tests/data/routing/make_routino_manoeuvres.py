#!/usr/bin/env python3
# Remakes routino_manoeuvres.txt: routino's instructions for shortest routes over monaco.osm.gz that
# pass roundabouts and turns, with the options of routino_common.py, for the manoeuvre test. Pairs of
# junctions are tried in a fixed order until 14 routes with a roundabout exit and 6 without are found.
# A route's length is measured along its nodes on the sphere (routino's own distances run 1 to 6 % short,
# more on routes of many short segments), so that the test can tell whether its route is routino's.
# Needs routino (planetsplitter, routino-router).
#   tests/data/routing/make_routino_manoeuvres.py
import gzip, math, os, re, subprocess, tempfile
import xml.etree.ElementTree as ET

from routino_common import Router, here, junctions

EXITS = {"first": 1, "second": 2, "third": 3, "fourth": 4, "fifth": 5, "sixth": 6, "seventh": 7,
         "eighth": 8, "ninth": 9, "tenth": 10}

nodes, found = junctions()
roundabouts = []
with gzip.open(os.path.join(here, "monaco.osm.gz")) as f:
    for _, el in ET.iterparse(f):
        if el.tag == "way":
            tags = {t.get("k"): t.get("v") for t in el.findall("tag")}
            if tags.get("junction") == "roundabout" and "highway" in tags:
                roundabouts.append(int(el.get("id")))
            el.clear()
router = Router()
options = [o for o in router.options if o not in ("--output-text-all", "--output-stdout")]
work = tempfile.mkdtemp()


def metres(lon1, lat1, lon2, lat2):
    """The writer's distance (tools/roadnet/osm_road_network.cpp): haversine on the mean radius."""
    r = math.pi / 180.0
    h = (math.sin((lat2 - lat1) * r / 2) ** 2 +
         math.cos(lat1 * r) * math.cos(lat2 * r) * math.sin((lon2 - lon1) * r / 2) ** 2)
    return 2 * 6371008.8 * math.asin(min(1.0, math.sqrt(h)))


def route(a, b):
    """routino's shortest route from junction a to junction b: (km, turn rows, exit rows) or None."""
    (lon1, lat1), (lon2, lat2) = nodes[a], nodes[b]
    cmd = ["routino-router", "--shortest"] + options + ["--output-text", "--output-html", "--lon1=%.7f" % lon1,
                                                        "--lat1=%.7f" % lat1, "--lon2=%.7f" % lon2,
                                                        "--lat2=%.7f" % lat2]
    if subprocess.run(cmd, capture_output=True, cwd=work).returncode != 0:
        return None
    all_nodes = subprocess.run(cmd[:1] + ["--shortest"] + router.options + cmd[-4:], capture_output=True,
                               text=True).stdout
    points = [(float(l.split("\t")[1]), float(l.split("\t")[0])) for l in all_nodes.splitlines()
              if l.strip() and not l.startswith("#")]
    km = sum(metres(*points[i], *points[i + 1]) for i in range(len(points) - 1)) / 1000.0
    turns = []
    with open(os.path.join(work, "shortest.txt")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cols = [c.strip() for c in line.split("\t")]
            if cols[6] in ("Junct", "Mini-RB") and cols[7]:
                turns.append((float(cols[0]), float(cols[1]), int(cols[7])))
    exits, where = [], None
    with open(os.path.join(work, "shortest.html")) as f:
        for line in f:
            m = re.match(r"<tr class='c'><td>\d+: (\S+) (\S+)", line)
            if m:
                where = (float(m.group(1)), float(m.group(2)))
            m = re.search(r"Leave Roundabout, take the <span class='t'>(\w+)</span> exit", line)
            if m:
                exits.append((where[0], where[1], EXITS[m.group(1).lower()]))
    return km, turns, exits


ordered = sorted(found)
with_exit, without = [], []
for k in range(400):
    a = ordered[k * len(ordered) // 400]
    b = ordered[(k * len(ordered) // 400 + len(ordered) // 2) % len(ordered)]
    r = route(a, b)
    if r is None:
        continue
    if r[2] and len(with_exit) < 14:
        with_exit.append((a, b, r))
    elif not r[2] and len(without) < 6 and any(abs(t[2]) >= 2 for t in r[1]):
        without.append((a, b, r))
    if len(with_exit) >= 14 and len(without) >= 6:
        break

with open(os.path.join(here, "routino_manoeuvres.txt"), "w") as f:
    f.write(router.header("make_routino_manoeuvres.py").replace("--output-text-all --output-stdout ", ""))
    f.write("# W: the ways tagged junction=roundabout; R: a route (osm node a, osm node b, km along its nodes); T: a junction\n")
    f.write("# of the text output (latitude, longitude, turn -4 to +4, + to the right); X: a roundabout left,\n")
    f.write("# from the HTML output (latitude, longitude, exit number)\n")
    f.write("W " + " ".join(str(w) for w in sorted(roundabouts)) + "\n")
    for a, b, (km, turns, exits) in with_exit + without:
        f.write("R %d %d %.3f\n" % (a, b, km))
        for lat, lon, t in turns:
            f.write("T %.6f %.6f %+d\n" % (lat, lon, t))
        for lat, lon, x in exits:
            f.write("X %.6f %.6f %d\n" % (lat, lon, x))
