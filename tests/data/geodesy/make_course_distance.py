#!/usr/bin/env python3
"""Makes course_distance.txt: points reached along a course for a distance on the sphere of radius
6371000 m, by GeographicLib's GeodSolve (Debian geographiclib-tools 2.1.2: GeodSolve -e 6371000 0 -p 12),
for the course and distance page's tests.

Each line: start lon, start lat (degrees as given to the program), bearing (whole degrees as typed),
distance (m), end lat, end lon. GeodSolve starts from the start as the program holds it (rounded to the
point words: 2^31/360 units a degree, toward zero, positive words reading one unit high) along the course
the program computes (the bearing times 0.017453292 in single precision), so it is given exactly what the
program computes from.
"""
import math
import struct
import subprocess

UNITS = 2147483648.0 / 360.0


def word_degrees(d):
    w = int(d * UNITS)
    return (w + 1 if w > 0 else w) * (180.0 / 1073741824.0)


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


CASES = [
    (7.4275, 43.7399, 0, 1),
    (7.4275, 43.7399, 123, 1500),
    (7.4275, 43.7399, 359, 250000),
    (7.4275, 43.7399, 90, 2147483647),
    (-3.7038, 40.4168, 270, 10000),
    (151.2093, -33.8688, 45, 20000000),
    (179.9, 0.0, 90, 50000),
]

for lon, lat, bearing, dist in CASES:
    lon0, lat0 = word_degrees(lon), word_degrees(lat)
    azi = f32(f32(float(bearing)) * f32(0.017453292)) * 180.0 / math.pi
    out = subprocess.run(["GeodSolve", "-e", "6371000", "0", "-p", "12"], input=f"{lat0!r} {lon0!r} {azi!r} {dist}\n",
                         capture_output=True, text=True, check=True).stdout.split()
    print(f"{lon!r} {lat!r} {bearing} {dist} {out[0]} {out[1]}")
