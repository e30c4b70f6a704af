#!/usr/bin/env python3
# Remakes routino_pairs.txt: routino's shortest and quickest routes (motorcar) over monaco.osm.gz between 30
# pairs of places, with the options of routino_common.py and the extract's own access and maxspeed tags:
# - 23 "junction" pairs of car-road junctions spread over the extract;
# - 4 "private" pairs from a junction into a private estate (a node in the middle of a way the writer closes
#   to cars: access=private or access=no), where routino places the point on the nearest node of a road a
#   car may drive, or finds no route;
# - 3 "pedestrian" pairs across a pedestrian zone: the two ends of a pedestrian way that both lie on car
#   roads, which a car must drive around.
# Needs routino (planetsplitter, routino-router).
#   tests/data/routing/make_routino_pairs.py
import os

from routino_common import Router, car_road, here, junctions, ways

nodes, found = junctions()
_, selected = ways()
ordered = sorted(found)
spread = [ordered[k * len(ordered) // 46] for k in range(46)]
pairs = [(spread[i], spread[i + 23], "junction") for i in range(23)]

# Into private estates: the middle node of each closed car-type way, from a junction spread apart.
closed = sorted(w for w, (tags, refs) in selected.items()
                if tags.get("highway") in ("service", "residential") and not car_road(tags))
for k, w in enumerate(closed[:4]):
    refs = selected[w][1]
    pairs.append((spread[(5 * k + 2) % len(spread)], refs[len(refs) // 2], "private"))

# Across pedestrian zones: pedestrian ways whose two ends lie on car roads, at least 60 m apart.
on_roads = set()
for tags, refs in selected.values():
    if car_road(tags):
        on_roads.update(refs)
crossings = []
for w, (tags, refs) in sorted(selected.items()):
    a, b = refs[0], refs[-1]
    if tags.get("highway") == "pedestrian" and a != b and a in on_roads and b in on_roads:
        (x1, y1), (x2, y2) = nodes[a], nodes[b]
        if ((x1 - x2) * 0.72) ** 2 + (y1 - y2) ** 2 > (60 / 111000.0) ** 2:
            crossings.append((a, b, "pedestrian"))
pairs += crossings[:3]
assert len(pairs) == 30, len(pairs)

router = Router()
with open(os.path.join(here, "routino_pairs.txt"), "w") as f:
    f.write(router.header("make_routino_pairs.py"))
    f.write("# osm node a, osm node b, --shortest km, --quickest km, --quickest minutes, --shortest metres "
            "measured along its points, --quickest metres along, --quickest minutes along and --shortest minutes along "
            "(routino's speeds over the writer's lengths), kind; - when no route, then routino's message\n")
    for a, b, kind in pairs:
        s = router.route(nodes[a], nodes[b], "--shortest")
        q = router.route(nodes[a], nodes[b], "--quickest")
        if s[0] is None or q[0] is None:
            f.write("%d %d - - - - - - - %s %s\n" % (a, b, kind, s[4] or q[4]))
        else:
            f.write("%d %d %.3f %.3f %.2f %.1f %.1f %.4f %.4f %s\n" % (a, b, s[0], q[0], q[1], s[2], q[2], q[3], s[3],
                                                                     kind))
