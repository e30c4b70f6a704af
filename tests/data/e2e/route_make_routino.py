#!/usr/bin/env python3
# Remakes route_routino.txt, the peer length of the address-search-to-navigation run of e2e_route_test.cpp:
# routino's shortest route over tests/data/routing/monaco.osm.gz from the junction where the run's receiver
# stands (the one nearest the end of the demonstration drive on the harbour, as in
# tests/data/routing/routino_demo_route.txt) to the junction nearest the node that carries house number 6 of
# Avenue des Papalins, with the options of tests/data/routing/routino_common.py. Also written: the house
# node itself, so that the test can allow for the way from that junction to the place the router snaps to.
# Needs routino (planetsplitter, routino-router).
#   tests/data/e2e/route_make_routino.py
import gzip, math, os, sys
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "routing"))
from routino_common import Router, junctions  # noqa: E402

DRIVE_END = (7.4265, 43.7379)
STREET, NUMBER = "Avenue des Papalins", "6"


def house():
    with gzip.open(os.path.join(here, "..", "routing", "monaco.osm.gz")) as f:
        for _, el in ET.iterparse(f):
            if el.tag == "node":
                tags = {t.get("k"): t.get("v") for t in el.findall("tag")}
                if tags.get("addr:street") == STREET and tags.get("addr:housenumber") == NUMBER:
                    return int(el.get("id")), (float(el.get("lon")), float(el.get("lat")))
            if el.tag in ("way", "relation"):
                el.clear()
    raise SystemExit("no node carries %s %s" % (STREET, NUMBER))


nodes, found = junctions()


def nearest(place):
    k = math.cos(math.radians(place[1]))
    return min(found, key=lambda n: ((nodes[n][0] - place[0]) * k) ** 2 + (nodes[n][1] - place[1]) ** 2)


h, place = house()
a, b = nearest(DRIVE_END), nearest(place)
router = Router()
found_route = router.route(nodes[a], nodes[b], "--shortest")
if found_route is None:
    raise SystemExit("routino found no route between %d and %d" % (a, b))
with open(os.path.join(here, "route_routino.txt"), "w") as f:
    f.write(router.header("route_make_routino.py"))
    f.write("# from OpenStreetMap data, (c) OpenStreetMap contributors, ODbL 1.0 (tests/data/routing/COPYING)\n")
    f.write("# osm node a, lon a, lat a, osm node b, lon b, lat b, --shortest km, house node, lon, lat\n")
    f.write("%d %.7f %.7f %d %.7f %.7f %.3f %d %.7f %.7f\n" % (a, nodes[a][0], nodes[a][1], b, nodes[b][0],
                                                             nodes[b][1], found_route[0], h, place[0], place[1]))
