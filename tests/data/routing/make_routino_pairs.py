#!/usr/bin/env python3
# Remakes routino_pairs.txt: 20 pairs of junction nodes spread over the drivable ways of monaco.osm.gz
# (the ways osmium selected, monaco_osmium_highways.txt) and routino's shortest length and quickest time
# between them, with the options of routino_common.py, and the shortest route's length measured along its
# points. The extract's access tags are left out of routino's database (our writer reads none), so both
# sides drive the same roads. Needs routino (planetsplitter, routino-router).
#   tests/data/routing/make_routino_pairs.py
import os

from routino_common import Router, here, junctions

nodes, found = junctions()
ordered = sorted(found)
spread = [ordered[k * len(ordered) // 40] for k in range(40)]
pairs = [(spread[i], spread[i + 20]) for i in range(20)]
router = Router(open_access=True)

with open(os.path.join(here, "routino_pairs.txt"), "w") as f:
    f.write(router.header("make_routino_pairs.py"))
    f.write("# osm node a, osm node b, --shortest km, --quickest km, --quickest minutes, --shortest metres "
            "measured along its points (- when no route)\n")
    for a, b in pairs:
        s = router.route(nodes[a], nodes[b], "--shortest")
        q = router.route(nodes[a], nodes[b], "--quickest")
        if s is None or q is None:
            f.write("%d %d - - - -\n" % (a, b))
        else:
            f.write("%d %d %.3f %.3f %.2f %.1f\n" % (a, b, s[0], q[0], q[1], s[2]))
