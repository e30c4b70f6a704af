#!/usr/bin/env python3
# Remakes routino_demo_route.txt: routino's shortest and quickest route over monaco.osm.gz between two
# junctions of the demonstration's area (the junction nearest each of two places: the end of the
# demonstration drive on the harbour, and Fontvieille by Avenue des Papalins), with the options of
# routino_common.py. Needs routino (planetsplitter, routino-router).
#   tests/data/routing/make_routino_demo_route.py
import math, os

from routino_common import Router, here, junctions

PLACES = [(7.4265, 43.7379), (7.4160, 43.7290)]
nodes, found = junctions()


def nearest(place):
    k = math.cos(math.radians(place[1]))
    return min(found, key=lambda n: ((nodes[n][0] - place[0]) * k) ** 2 + (nodes[n][1] - place[1]) ** 2)


a, b = nearest(PLACES[0]), nearest(PLACES[1])
router = Router()


def km(mode):
    found_route = router.route(nodes[a], nodes[b], mode)
    if found_route[0] is None:
        raise SystemExit("routino found no route %s between %d and %d" % (mode, a, b))
    return found_route[0]


with open(os.path.join(here, "routino_demo_route.txt"), "w") as f:
    f.write(router.header("make_routino_demo_route.py"))
    f.write("# osm node a, lon a, lat a, osm node b, lon b, lat b, --shortest km, --quickest km\n")
    f.write("%d %.7f %.7f %d %.7f %.7f %.3f %.3f\n" % (a, nodes[a][0], nodes[a][1], b, nodes[b][0], nodes[b][1],
                                                      km("--shortest"), km("--quickest")))
