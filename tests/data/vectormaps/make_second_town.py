#!/usr/bin/env python3
"""Writes second_town.osm, a synthetic OpenStreetMap extract of a made-up Austrian market town, for the
address index tests away from Monaco (tests/engine/vectormaps/second_town_address_test.cpp and the address
page's test):
    python3 tests/data/vectormaps/make_second_town.py > tests/data/vectormaps/second_town.osm

What it holds that Monaco does not: a German-speaking country whose name has an accent ("Österreich"),
names with "ß" and umlauts, house numbers on both sides of a street (odd north, even south) on plots of
uneven width, one street split into two ways, a street that runs off the extract's east edge (its nodes past
the edge left out, as an extract cut with osmium's "simple" strategy leaves them), houses drawn as
building ways, a number with a letter ("12a"), an address spelt unlike its street's way, numbers out of order
along a way, and two municipalities, one with its postcode on the relation, the other with its postcodes on its
houses.

Positions are laid out in metres on a local plane around the origin below and written with 7 decimals,
so the tests can work out each house's foot on its street with the same arithmetic.
"""
import math
import sys

LON0, LAT0 = 14.5000, 47.3000  # south-west corner of the extract's box
KX = 111320.0 * math.cos(math.radians(LAT0))  # metres per degree of longitude, at the box's latitude
KY = 110950.0  # metres per degree of latitude
WIDTH, HEIGHT = 1100.0, 880.0  # the box, metres

nodes = []  # (id, lon, lat, tags)
ways = []  # (id, [node ids], tags)
relations = []  # (id, [(type, ref, role)], tags)
next_id = {"n": 1, "w": 1, "r": 1}


def new_id(kind):
    i = next_id[kind]
    next_id[kind] += 1
    return i


def lonlat(x, y):
    return round(LON0 + x / KX, 7), round(LAT0 + y / KY, 7)


def node(x, y, tags=None, written=True):
    """A node at x, y metres from the corner; one left out of the file still gets an id (a way past the
    extract's edge refers to it)."""
    i = new_id("n")
    if written:
        lon, lat = lonlat(x, y)
        nodes.append((i, lon, lat, tags or {}))
    return i


def way(points, tags, written=None):
    ids = [node(x, y, written=written is None or written(x, y)) for x, y in points]
    i = new_id("w")
    ways.append((i, ids, tags))
    return i


def ring(x0, y0, x1, y1, tags=None):
    a, b, c, d = node(x0, y0), node(x1, y0), node(x1, y1), node(x0, y1)
    i = new_id("w")
    ways.append((i, [a, b, c, d, a], tags or {}))
    return i


def boundary(level, name, outer, extra=None, centre=None):
    members = [("way", w, "outer") for w in outer]
    if centre:
        members.append(("node", node(*centre, {"place": "town", "name": name}), "admin_centre"))
    tags = {"type": "boundary", "boundary": "administrative", "admin_level": str(level), "name": name}
    tags.update(extra or {})
    relations.append((new_id("r"), members, tags))


def house(x, y, street, number, extra=None):
    tags = {"addr:street": street, "addr:housenumber": number}
    tags.update(extra or {})
    node(x, y, tags)


def building(x, y, street, number):
    """A house drawn as a 12 m square building carrying its address (its centre is the address)."""
    a, b, c, d = node(x - 6, y - 6), node(x + 6, y - 6), node(x + 6, y + 6), node(x - 6, y + 6)
    i = new_id("w")
    ways.append((i, [a, b, c, d, a], {"building": "house", "addr:street": street, "addr:housenumber": number}))


# ---- Areas: the country, its state, two municipalities (the town north of y = 300, the village south).
boundary(2, "Österreich", [ring(5, 5, WIDTH - 5, HEIGHT - 5)], {"ISO3166-1": "AT", "name:de": "Österreich"})
boundary(4, "Oberland", [ring(10, 10, WIDTH - 10, HEIGHT - 10)])
boundary(8, "Großkirchen", [ring(15, 300, WIDTH - 15, HEIGHT - 15)], {"postal_code": "8990"}, (560, 520))
boundary(8, "Sankt Ägid", [ring(15, 15, WIDTH - 15, 300)], None, (500, 150))

# ---- Streets of Großkirchen. Plots are 40 to 50 m wide, numbers rising from each street's start.
# Hauptstraße: west to east along y = 500, two ways meeting at x = 560; odd numbers 20 m north, even
# numbers 20 m south. The numbers go on from one way to the next without a gap, so the first houses of the
# second way stand by the junction: a way's range starts at its first node, and it may not take the
# numbers of the way before it.
way([(60, 500), (300, 500), (560, 500)], {"highway": "secondary", "name": "Hauptstraße"})
way([(560, 500), (800, 500), (1000, 500)], {"highway": "secondary", "name": "Hauptstraße"})
for number, x in [(1, 65), (3, 112), (5, 154), (7, 201), (9, 243), (11, 291), (13, 335), (15, 566), (17, 612),
                  (19, 668), (21, 715), (23, 760)]:
    house(x, 520, "Hauptstraße", str(number))
for number, x in [(2, 66), (4, 108), (6, 152), (8, 199), (10, 241), (14, 333), (16, 567), (18, 626), (20, 671)]:
    house(x, 480, "Hauptstraße", str(number))
house(287, 480, "Hauptstraße", "12a")

# Schloßgasse: north from the Hauptstraße at x = 300, houses on both sides, two of them buildings.
way([(300, 500), (300, 650), (320, 800)], {"highway": "residential", "name": "Schloßgasse"})
for number, y in [(1, 505), (3, 555), (5, 600)]:
    house(285, y, "Schloßgasse", str(number))
for number, y in [(2, 508), (6, 602)]:
    building(322, y, "Schloßgasse", str(number))
# Written as the ß-less spelling on the house: the same street.
house(315, 555, "Schlossgasse", "4")

# Mühlweg: a bend north-east from the Hauptstraße at x = 800.
way([(800, 500), (820, 600), (900, 700)], {"highway": "residential", "name": "Mühlweg"})
for number, (x, y) in [(1, (787, 506)), (2, (815, 505)), (3, (797, 552)), (4, (825, 551)), (5, (806, 598))]:
    house(x, y, "Mühlweg", str(number))

# Lindenallee: east along y = 700 from the Schloßgasse's end, past the box's east edge (x = 1100): the
# nodes beyond the edge are not in the extract. Number 41 stands past the last node the extract kept.
way([(320, 700), (700, 700), (1050, 700), (1200, 700), (1400, 700)], {"highway": "residential", "name": "Lindenallee"},
    written=lambda x, y: x <= WIDTH)
for number, x in [(1, 326), (3, 378), (5, 431), (7, 482), (41, 1060)]:
    house(x, 715, "Lindenallee", str(number))
for number, x in [(2, 327), (4, 377), (6, 433)]:
    house(x, 685, "Lindenallee", str(number))

# ---- Sankt Ägid: one street, its postcode on its houses.
way([(200, 100), (900, 100)], {"highway": "residential", "name": "Ägidiusweg"})
for number, x in [(1, 206), (3, 250), (5, 296)]:
    house(x, 115, "Ägidiusweg", str(number), {"addr:postcode": "8991"})
for number, x in [(2, 205), (4, 252)]:
    house(x, 85, "Ägidiusweg", str(number), {"addr:postcode": "8991"})
# The road between the two, nameless: a road line that no address names.
way([(560, 100), (560, 500)], {"highway": "unclassified"})
# Kirchweg: east along y = 200, its even numbers out of order along it as the data has them at times: 6, then 4
# five metres on, then 8. A range of whole numbers starts at its way's start and places numbers in their order
# along it, so no range places 4 near its foot; the writer cuts the road line just before it.
way([(100, 200), (250, 200), (400, 200)], {"highway": "residential", "name": "Kirchweg"})
for number, x in [(6, 147), (4, 152), (8, 166)]:
    house(x, 215, "Kirchweg", str(number))
for number, x in [(1, 130), (3, 220)]:
    house(x, 185, "Kirchweg", str(number))


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def tags_xml(tags, out):
    for k, v in tags.items():
        out.append(f'    <tag k="{esc(k)}" v="{esc(v)}"/>')


out = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6" generator="make_second_town.py">']
lon1, lat1 = lonlat(WIDTH, HEIGHT)
out.append(f'  <bounds minlat="{LAT0:.7f}" minlon="{LON0:.7f}" maxlat="{lat1:.7f}" maxlon="{lon1:.7f}"/>')
for i, lon, lat, tags in nodes:
    if tags:
        out.append(f'  <node id="{i}" lat="{lat:.7f}" lon="{lon:.7f}" version="1">')
        tags_xml(tags, out)
        out.append("  </node>")
    else:
        out.append(f'  <node id="{i}" lat="{lat:.7f}" lon="{lon:.7f}" version="1"/>')
for i, ids, tags in ways:
    out.append(f'  <way id="{i}" version="1">')
    out.extend(f'    <nd ref="{n}"/>' for n in ids)
    tags_xml(tags, out)
    out.append("  </way>")
for i, members, tags in relations:
    out.append(f'  <relation id="{i}" version="1">')
    out.extend(f'    <member type="{t}" ref="{r}" role="{role}"/>' for t, r, role in members)
    tags_xml(tags, out)
    out.append("  </relation>")
out.append("</osm>")
sys.stdout.write("\n".join(out) + "\n")
