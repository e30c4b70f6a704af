"""Writes tools/demo/street_probes.txt: street nodes of Monaco whose screen points run.sh probes in its
screenshot for the colour of a drawn street.

The nodes are inner nodes of the primary, trunk, secondary and tertiary roads of the OpenStreetMap
extract tests/data/routing/monaco.osm.gz (drawn at the zoom the followed view takes) that lie on the ground (no
tunnel, bridge or layer), at least 60 m from the demonstration drive (data/demo/monaco_drive.gpx: its
track covers the roads it takes), 50 m from any demonstration waypoint (data/demo/monaco_pois.gpx: their
crosses cover the map) and 25 m from a road or railway of another kind, and at least 60 m apart
(dense enough that a view zoomed in on the car holds several).
Distances are on a local plane through Monaco, close enough at this size.

Usage: python3 tools/demo/make_street_probes.py > tools/demo/street_probes.txt   (from the checkout's root)
"""
import gzip
import math
import re
import xml.etree.ElementTree as ET

KX = 111320 * math.cos(math.radians(43.73))  # metres per degree of longitude at Monaco
KY = 110540  # metres per degree of latitude
ROADS = ("primary", "trunk", "secondary", "tertiary")


def metres(a, b):
    return math.hypot((a[0] - b[0]) * KX, (a[1] - b[1]) * KY)


def to_segment(p, a, b):
    px, py = (p[0] - a[0]) * KX, (p[1] - a[1]) * KY
    bx, by = (b[0] - a[0]) * KX, (b[1] - a[1]) * KY
    length = bx * bx + by * by
    t = 0 if length == 0 else max(0.0, min(1.0, (px * bx + py * by) / length))
    return math.hypot(px - t * bx, py - t * by)


def gpx_points(path, tag):
    text = open(path, encoding="utf-8").read()
    return [(float(lon), float(lat)) for lat, lon in re.findall(r'<%s lat="([^"]+)" lon="([^"]+)"' % tag, text)]


def main():
    root = ET.parse(gzip.open("tests/data/routing/monaco.osm.gz")).getroot()
    nodes = {n.get("id"): (float(n.get("lon")), float(n.get("lat"))) for n in root.iter("node")}
    drive = gpx_points("data/demo/monaco_drive.gpx", "trkpt")
    pois = gpx_points("data/demo/monaco_pois.gpx", "wpt")
    lines, candidates = [], []
    for way in root.iter("way"):
        tags = {t.get("k"): t.get("v") for t in way.iter("tag")}
        refs = [nd.get("ref") for nd in way.iter("nd") if nd.get("ref") in nodes]
        if "highway" in tags or "railway" in tags:
            lines.append((tags, refs))
        if tags.get("highway") in ROADS and tags.get("tunnel") != "yes" and tags.get("bridge") != "yes" and \
                tags.get("layer") in (None, "0"):
            candidates.append((tags, refs))
    found = []
    for tags, refs in candidates:
        for ref in refs[1:-1]:
            p = nodes[ref]
            from_drive = min(to_segment(p, drive[j], drive[j + 1]) for j in range(len(drive) - 1))
            from_poi = min(metres(p, q) for q in pois)
            if from_drive < 60 or from_poi < 50:
                continue
            from_other = min((to_segment(p, nodes[r[j]], nodes[r[j + 1]])
                              for t, r in lines if r is not refs and
                              not (t.get("highway") == tags.get("highway") and t.get("tunnel") != "yes")
                              for j in range(len(r) - 1)), default=1e9)
            if from_other < 25:
                continue
            found.append((from_drive, from_poi, tags.get("highway"), tags.get("name", tags.get("highway")), ref, p))
    # Far from the drive and the waypoints first; then every pick at least 60 m from the earlier ones.
    found.sort(key=lambda f: (min(f[0], f[1]), f[4]), reverse=True)
    picked = []
    for f in found:
        if all(metres(f[5], g[5]) >= 60 for g in picked):
            picked.append(f)
    print("# Street nodes of Monaco that run.sh probes in its screenshot: LABEL LONGITUDE LATITUDE, the label")
    print("# being the street's name and the OpenStreetMap node id. Made by tools/demo/make_street_probes.py from")
    print("# tests/data/routing/monaco.osm.gz: (c) OpenStreetMap contributors, ODbL 1.0 (data/demo/COPYING).")
    for from_drive, from_poi, kind, name, ref, p in picked:
        print("%s#%s %.7f %.7f" % (name.replace(" ", "_"), ref, p[0], p[1]))


if __name__ == "__main__":
    main()
