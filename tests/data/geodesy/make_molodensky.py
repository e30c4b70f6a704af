#!/usr/bin/env python3
"""Makes molodensky.txt: datum shifts of a table of points computed by PROJ's standard Molodensky
transformation (cct +proj=molodensky, Debian proj-bin, PROJ 9.1.1), for the datum tests.

Each line: source datum;target datum;lon;lat;lon out;lat out (degrees). The ellipsoids and shifts
are written here from NIMA TR8350.2 (and IGN/swisstopo for NTF and CH-1903) independently of the
generator of the datum tables, so the test checks both the table and the formula.

Run: python3 make_molodensky.py > molodensky.txt
"""
import subprocess

# name: (a, inverse flattening, dX, dY, dZ to WGS 84)
DATUMS = {
    "WGS 84": (6378137.0, 298.257223563, 0, 0, 0),
    "European 1950": (6378388.0, 297.0, -87, -98, -121),
    "European 1979": (6378388.0, 297.0, -86, -98, -119),
    "Ord Srvy Grt Britn": (6377563.396, 299.3249646, 375, -111, 431),
    "Ireland 1965": (6377340.189, 299.3249646, 506, -122, 611),
    "NTF France": (6378249.2, 293.4660212936269, -168, -60, 320),
    "CH-1903": (6377397.155, 299.1528128, 674.374, 15.056, 405.346),
    "Tokyo": (6377397.155, 299.1528128, -148, 507, 685),
    "NAD27 CONUS": (6378206.4, 294.9786982, -8, 160, 176),
    "Campo Inchauspe": (6378388.0, 297.0, -148, 136, 90),
}

CASES = [
    ("WGS 84", "European 1950", [(-3.7, 40.4), (2.35, 48.85), (13.4, 52.5), (23.7, 37.98)]),
    ("European 1950", "WGS 84", [(-3.7, 40.4), (10.0, 60.0)]),
    ("Ord Srvy Grt Britn", "WGS 84", [(-0.1276, 51.5072), (-3.19, 55.95), (-5.7, 50.07)]),
    ("WGS 84", "Ireland 1965", [(-6.26, 53.35), (-9.05, 53.27)]),
    ("NTF France", "WGS 84", [(2.35, 48.85), (5.37, 43.3), (-1.55, 47.22)]),
    ("CH-1903", "European 1979", [(7.4474, 46.948), (8.54, 47.37)]),
    ("Tokyo", "WGS 84", [(139.69, 35.69), (141.35, 43.06)]),
    ("NAD27 CONUS", "WGS 84", [(-100.0, 40.0), (-122.42, 37.77), (-74.0, 40.71)]),
    ("WGS 84", "Campo Inchauspe", [(-58.38, -34.6), (-68.3, -54.8)]),
]


def shift(src, dst, lon, lat):
    a, rf, dx, dy, dz = DATUMS[src]
    b_a, b_rf, bx, by, bz = DATUMS[dst]
    args = ["cct", "-d", "12", "+proj=molodensky", f"+a={a!r}", f"+rf={rf!r}", f"+da={b_a - a!r}",
            f"+df={1 / b_rf - 1 / rf!r}", f"+dx={dx - bx!r}", f"+dy={dy - by!r}", f"+dz={dz - bz!r}"]
    out = subprocess.run(args, input=f"{lon} {lat} 0\n", capture_output=True, text=True, check=True).stdout
    x, y = out.split()[:2]
    return x, y


for src, dst, points in CASES:
    for lon, lat in points:
        x, y = shift(src, dst, lon, lat)
        print(f"{src};{dst};{lon};{lat};{x};{y}")
