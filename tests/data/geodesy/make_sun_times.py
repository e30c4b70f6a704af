#!/usr/bin/env python3
"""Makes sun_times.txt: sunrise and sunset in UTC for a table of places and dates, for the sun
position tests. Computed here in double precision from the solar position series of Meeus
(Astronomical Algorithms, chapter 25, low accuracy: apparent longitude with nutation and
aberration, true obliquity) and the equation of time of chapter 28, with the event found by
iterating the hour angle at the event's own instant until it moves by less than a second, for the
standard altitude of -0.8333 degrees. This is independent of the engine's compact single-precision
method, which it should match within a minute or two.

Each line: name;lat;lon;year;month;day;rise;set, the times as minutes after 0 h UTC of the date
(a sunset after midnight UTC counts past 1440).

Run: python3 make_sun_times.py > sun_times.txt
"""
import math

PLACES = [
    ("Madrid", 40.4168, -3.7038),
    ("London", 51.5072, -0.1276),
    ("New York", 40.7128, -74.0060),
    ("Sydney", -33.8688, 151.2093),
    ("Quito", -0.1807, -78.4678),
    ("Tokyo", 35.6762, 139.6503),
    ("Reykjavik", 64.1466, -21.9426),
    ("Point 120W", 34.0, -120.0),
    ("Cape Town", -33.9249, 18.4241),
]
DATES = [(2024, 3, 20), (2024, 6, 21), (2024, 9, 22), (2024, 12, 21), (2026, 2, 14), (2026, 12, 13)]


def julian_day(y, m, d):
    if m <= 2:
        y -= 1
        m += 12
    a = math.floor(y / 100)
    b = 2 - a + math.floor(a / 4)
    return math.floor(365.25 * (y + 4716)) + math.floor(30.6001 * (m + 1)) + d + b - 1524.5


def sun(jd):
    """Declination (rad) and equation of time (minutes) at a Julian day."""
    t = (jd - 2451545.0) / 36525.0
    l0 = math.radians((280.46646 + t * (36000.76983 + 0.0003032 * t)) % 360)
    m = math.radians(357.52911 + t * (35999.05029 - 0.0001537 * t))
    e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t)
    c = math.radians((1.914602 - t * (0.004817 + 0.000014 * t)) * math.sin(m)
                     + (0.019993 - 0.000101 * t) * math.sin(2 * m) + 0.000289 * math.sin(3 * m))
    omega = math.radians(125.04 - 1934.136 * t)
    lam = l0 + c - math.radians(0.00569 + 0.00478 * math.sin(omega))
    eps0 = math.radians(23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60)
    eps = eps0 + math.radians(0.00256 * math.cos(omega))
    dec = math.asin(math.sin(eps) * math.sin(lam))
    y = math.tan(eps / 2) ** 2
    eot = (y * math.sin(2 * l0) - 2 * e * math.sin(m) + 4 * e * y * math.sin(m) * math.cos(2 * l0)
           - 0.5 * y * y * math.sin(4 * l0) - 1.25 * e * e * math.sin(2 * m))
    return dec, math.degrees(eot) * 4


def event(lat, lon, jd0, sign):
    """Minutes after 0 h UTC of the date; sign -1 sunrise, +1 sunset."""
    minutes = 720 - 4 * lon
    for _ in range(50):
        dec, eot = sun(jd0 + minutes / 1440)
        phi = math.radians(lat)
        cos_h = (math.sin(math.radians(-0.8333)) - math.sin(phi) * math.sin(dec)) / (math.cos(phi) * math.cos(dec))
        h = math.degrees(math.acos(cos_h))
        new = 720 - 4 * lon - eot + sign * 4 * h
        if abs(new - minutes) < 1 / 60:
            return new
        minutes = new
    return minutes


for name, lat, lon in PLACES:
    for y, mo, d in DATES:
        jd0 = julian_day(y, mo, d)
        rise = event(lat, lon, jd0, -1)
        sset = event(lat, lon, jd0, +1)
        if sset < rise:
            sset += 1440
        print(f"{name};{lat};{lon};{y};{mo};{d};{rise:.2f};{sset:.2f}")
