#!/usr/bin/env python3
# Remakes routino_own_routes.txt: routino's minutes over our own fastest routes of the pairs of
# routino_pairs.txt. Our routes come from the search test, which writes them (osm node a, osm node b, the
# route's OSM nodes) into the file ORVAN_OWN_ROUTES names; routino then drives each route with its start,
# its junctions and its end as waypoints (at most 99), with the options of routino_common.py. Its time is
# summed from each segment's speed and the segment's length between its nodes on the sphere, as the writer
# measures it (routino's own distances run 1 to 6 % short). Needs routino (planetsplitter, routino-router).
#   ORVAN_OWN_ROUTES=/tmp/own_routes.txt build/asan/tests/engine/routing/test_routing \
#       --gtest_filter=BuscaCamino.RoutinoTimesOurFastestRoutesAsOurLegsDo
#   tests/data/routing/make_routino_own_routes.py /tmp/own_routes.txt
import math, os, subprocess, sys

from routino_common import Router, here, junctions

nodes, found = junctions()
found = set(found)
router = Router()


def metres(lon1, lat1, lon2, lat2):
    """The writer's distance (tools/roadnet/osm_road_network.cpp): haversine on the mean radius."""
    r = math.pi / 180.0
    h = (math.sin((lat2 - lat1) * r / 2) ** 2 +
         math.cos(lat1 * r) * math.cos(lat2 * r) * math.sin((lon2 - lon1) * r / 2) ** 2)
    return 2 * 6371008.8 * math.asin(min(1.0, math.sqrt(h)))


def minutes(points, route):
    """routino's quickest time in minutes through the points ((lon, lat) each) in order; None without a
    route or when routino's route leaves ours (it takes no private roads, for one)."""
    cmd = ["routino-router", "--quickest"] + router.options
    for i, (lon, lat) in enumerate(points, 1):
        cmd += ["--lon%d=%.7f" % (i, lon), "--lat%d=%.7f" % (i, lat)]
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        return None
    total, last, k = 0.0, None, 0
    for line in out.stdout.splitlines():
        cols = line.split("\t")
        if line.startswith("#") or len(cols) < 9:
            continue
        here_ = (float(cols[1]), float(cols[0]))
        if last != here_:  # a waypoint's row repeats its node
            if k >= len(route) or max(abs(here_[0] - route[k][0]), abs(here_[1] - route[k][1])) > 2e-6:
                return None
            k += 1
        if last is not None and cols[8].strip():
            kmh = min(float(cols[8]), router.limit(last, here_))  # the way's maxspeed, as routino drives it
            total += metres(*last, *here_) / 1000.0 / kmh * 60.0
        last = here_
    return total


with open(sys.argv[1]) as f, open(os.path.join(here, "routino_own_routes.txt"), "w") as out:
    out.write(router.header("make_routino_own_routes.py").replace("--output-text-all --output-stdout ", ""))
    out.write("# osm node a, osm node b, routino's --quickest minutes through the route's junctions (- when routino"
              " leaves the route), the route's OSM nodes\n")
    for line in f:
        ids = [int(v) for v in line.split()]
        a, b, route = ids[0], ids[1], ids[2:]
        stops = [route[0]] + [n for n in route[1:-1] if n in found] + [route[-1]]
        if len(stops) > 99:
            continue
        m = minutes([nodes[n] for n in stops], [nodes[n] for n in route])
        out.write("%d %d %s %s\n" % (a, b, "-" if m is None else "%.4f" % m, " ".join(str(n) for n in route)))
