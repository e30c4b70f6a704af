#!/usr/bin/env python3
"""Writes second_town.osm, a synthetic OpenStreetMap extract of a made-up Austrian market town, for the
address index tests away from Monaco (tests/engine/vectormaps/second_town_address_test.cpp and the address
page's test):
    python3 tests/data/vectormaps/make_second_town.py > tests/data/vectormaps/second_town.osm

What it holds that Monaco does not: a German-speaking country whose name has an accent ("Österreich"),
names with "ß" and umlauts, house numbers on both sides of a street (odd north, even south) and unevenly
spaced, one street split into two ways, a street that runs off the extract's east edge (its nodes past
the edge left out, as an extract cut with osmium's "simple" strategy leaves them), houses drawn as
building ways, a number with a letter ("12a"), an address spelt unlike its street's way, and two
municipalities, one with its postcode on the relation, the other with its postcodes on its houses.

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

# ---- Streets of Großkirchen.
# Hauptstraße: west to east along y = 500, two ways meeting at x = 560; odd numbers 20 m north, even
# numbers 20 m south, spaced unevenly as real plots are.
way([(60, 500), (300, 500), (560, 500)], {"highway": "secondary", "name": "Hauptstraße"})
way([(560, 500), (800, 500), (1000, 500)], {"highway": "secondary", "name": "Hauptstraße"})
for number, x in [(1, 75), (3, 110), (5, 190), (7, 205), (9, 330), (11, 420), (13, 520), (15, 600), (17, 640),
                  (19, 700), (21, 860), (23, 975)]:
    house(x, 520, "Hauptstraße", str(number))
for number, x in [(2, 70), (4, 150), (6, 170), (8, 290), (10, 400), (14, 470), (16, 610), (18, 760), (20, 930)]:
    house(x, 480, "Hauptstraße", str(number))
house(440, 480, "Hauptstraße", "12a")

# Schloßgasse: north from the Hauptstraße at x = 300, houses on both sides, two of them buildings.
way([(300, 500), (300, 650), (320, 800)], {"highway": "residential", "name": "Schloßgasse"})
for number, y in [(1, 560), (3, 700)]:
    house(285, y, "Schloßgasse", str(number))
for number, y in [(2, 540), (6, 760)]:
    building(322, y, "Schloßgasse", str(number))
# Written as the ß-less spelling on the house: the same street.
house(322, 640, "Schlossgasse", "4")

# Mühlweg: a bend north-east from the Hauptstraße at x = 800.
way([(800, 500), (820, 600), (900, 700)], {"highway": "residential", "name": "Mühlweg"})
for number, (x, y) in [(1, (785, 560)), (2, (838, 575)), (3, (845, 680)), (4, (895, 640))]:
    house(x, y, "Mühlweg", str(number))

# Lindenallee: east along y = 700 from the Schloßgasse's end, past the box's east edge (x = 1100): the
# nodes beyond the edge are not in the extract.
way([(320, 700), (700, 700), (1050, 700), (1200, 700), (1400, 700)], {"highway": "residential", "name": "Lindenallee"},
    written=lambda x, y: x <= WIDTH)
for number, x in [(1, 400), (3, 600), (5, 900), (7, 1060)]:
    house(x, 715, "Lindenallee", str(number))
for number, x in [(2, 500), (4, 800)]:
    house(x, 685, "Lindenallee", str(number))

# ---- Sankt Ägid: one street, its postcode on its houses.
way([(200, 100), (900, 100)], {"highway": "residential", "name": "Ägidiusweg"})
for number, x in [(1, 250), (3, 400), (5, 700)]:
    house(x, 115, "Ägidiusweg", str(number), {"addr:postcode": "8991"})
for number, x in [(2, 300), (4, 820)]:
    house(x, 85, "Ägidiusweg", str(number), {"addr:postcode": "8991"})
# The road between the two, nameless: a road line that no address names.
way([(560, 100), (560, 500)], {"highway": "unclassified"})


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
