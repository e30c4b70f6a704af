#!/usr/bin/env python3
"""Makes the worldwide geodesy fixtures from GeographicLib's tools (Debian geographiclib-tools
2.1.2), on WGS 84, from a fixed random seed:

geodesics_global.txt  lat1 lon1 lat2 lon2 s12 azi1 by "GeodSolve -i -p 9" (exact geodesics):
                      130 pairs spread evenly over the globe, 20 across the antimeridian (half of
                      them under 100 km), 10 near-antipodal, 40 under 1,000 km (10 of them under
                      10 km).
utm_global.txt        lon lat zone hemisphere(n/s) E N MGRS by "GeoConvert -u -z <zone> -p 3" and
                      "GeoConvert -m -z <zone> -p 0" in the point's plain 6-degree zone: the grid's ends (longitude 180, latitudes -80 and 84)
                      and 94 random points from 80 S to 84 N. Points are left out where GeoConvert
                      applies the Norway and Svalbard zone exceptions (the engine's zones are plain
                      strips), and where an easting or northing lies within 5 mm of a whole metre
                      (the engine's series and GeoConvert's exact one may then cut the 1 m MGRS
                      reference on either side).

Run from this folder: python3 make_global_fixtures.py
"""
import math
import random
import subprocess


def run(tool, args, lines):
    out = subprocess.run([tool] + args, input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True).stdout
    return out.strip().split("\n")


def spread(rng):
    """A point uniformly distributed over the sphere."""
    return math.degrees(math.asin(2 * rng.random() - 1)), rng.uniform(-180, 180)


def geodesics(rng):
    pairs = []
    for _ in range(130):
        pairs.append(spread(rng) + spread(rng))
    for i in range(20):
        lat1 = rng.uniform(-75, 75)
        reach = 0.9 if i < 10 else 12.0
        lat2 = max(-80.0, min(80.0, lat1 + rng.uniform(-reach, reach) / 2))
        lon1 = 180 - rng.uniform(0, reach) / 2
        lon2 = -180 + rng.uniform(0, reach) / 2
        pairs.append((lat1, lon1, lat2, lon2))
    for _ in range(10):
        lat1, lon1 = spread(rng)
        pairs.append((lat1, lon1, -lat1 + rng.uniform(-0.5, 0.5),
                      (lon1 + 180 + rng.uniform(-0.5, 0.5) + 180) % 360 - 180))
    for i in range(40):
        lat1 = rng.uniform(-84, 84)
        lon1 = rng.uniform(-180, 180)
        reach = 0.05 if i < 10 else 4.5
        lat2 = max(-89.0, min(89.0, lat1 + rng.uniform(-reach, reach)))
        lon2 = lon1 + rng.uniform(-reach, reach) / max(0.2, math.cos(math.radians(lat1)))
        lon2 = (lon2 + 180) % 360 - 180
        pairs.append((lat1, lon1, lat2, lon2))
    texts = ["%.9f %.9f %.9f %.9f" % p for p in pairs]
    results = run("GeodSolve", ["-i", "-p", "9"], texts)
    with open("geodesics_global.txt", "w") as f:
        for t, r in zip(texts, results):
            azi1, _azi2, s12 = r.split()
            f.write("%s %s %s\n" % (t, s12, azi1))


def in_exception(lat, lon):
    return (56 <= lat < 64 and 0 <= lon < 12) or (72 <= lat <= 84 and 0 <= lon < 42)


def near_metre(v):
    frac = v - math.floor(v)
    return frac < 0.005 or frac > 0.995


def utm(rng):
    ends = [(180.0, 10.5), (180.0, -45.25), (20.5, -80.0), (-100.5, 84.0), (180.0, 84.0), (-180.0, -80.0)]
    points = list(ends)
    while len(points) < 160:
        lat = round(rng.uniform(-80, 84), 7)
        lon = round(rng.uniform(-180, 180), 7)
        if not in_exception(lat, lon):
            points.append((lon, lat))
    lines = []
    for lon, lat in points:
        # GeoConvert switches to the polar grid at 84 N itself; -z keeps the point's plain UTM zone.
        zone = "%d%s" % (int((lon + 180) % 360 // 6) + 1, "n" if lat >= 0 else "s")
        text = ["%.7f %.7f" % (lat, lon)]
        g = run("GeoConvert", ["-u", "-z", zone, "-p", "3"], text)[0]
        m = run("GeoConvert", ["-m", "-z", zone, "-p", "0"], text)[0]
        zone, e, n = g.split()
        if near_metre(float(e)) or near_metre(float(n)):
            assert (lon, lat) not in ends
            continue
        lines.append("%.7f %.7f %d %s %s %s %s\n" % (lon, lat, int(zone[:-1]), zone[-1], e, n, m))
    with open("utm_global.txt", "w") as f:
        f.writelines(lines[:100])


if __name__ == "__main__":
    rng = random.Random(20240517)
    geodesics(rng)
    utm(rng)
