"""Writes the demonstration drive as a 1 Hz NMEA 0183 log (see make_nmea.sh).

Reads the drive's track (monaco_drive.gpx, one point a second) and the SRTM 3-arc-second tile that covers
Monaco, and writes one epoch a second: GGA (fix, satellites in use, HDOP, altitude above the geoid from the
tile, bilinear), RMC (valid, speed in knots, course over ground, date), VTG, GSA and the GSV group of the
satellites in view. The sky is made up but steady: nine satellites whose elevation and azimuth drift
slowly; the first eight are used in the fix.

Usage: make_nmea.py <drive.gpx> <N43E007.hgt.zip> <out.nmea>
"""
import math
import struct
import sys
import time
import xml.etree.ElementTree as ET
import zipfile

gpx_path, hgt_path, out_path = sys.argv[1:4]

# SRTM3: 1201 x 1201 big-endian int16 heights, north row first, -32768 where void.
SRTM_SIDE = 1201
SRTM_VOID = -32768
# Geoid height above the ellipsoid near Monaco (EGM96, metres), written in GGA's separation field.
GEOID = 48.0
HDOP = 0.9
PDOP = 1.6
VDOP = 1.3
KNOTS_PER_MS = 3600.0 / 1852.0
# Satellites in view: PRN, elevation and azimuth at the start (degrees), signal to noise (dB-Hz).
SKY = [(2, 64, 40, 45), (5, 41, 110, 43), (7, 23, 295, 38), (9, 55, 220, 44), (13, 12, 160, 33),
       (15, 30, 320, 40), (20, 72, 15, 47), (29, 18, 75, 36), (30, 8, 250, 29)]
USED = 8


def checksum(body):
    c = 0
    for ch in body.encode("ascii"):
        c ^= ch
    return "%02X" % c


def sentence(body):
    return "$%s*%s\r\n" % (body, checksum(body))


def latitude(lat):
    a = abs(lat)
    d = int(a)
    return "%02d%07.4f,%s" % (d, (a - d) * 60.0, "N" if lat >= 0 else "S")


def longitude(lon):
    a = abs(lon)
    d = int(a)
    return "%03d%07.4f,%s" % (d, (a - d) * 60.0, "E" if lon >= 0 else "W")


class Tile:
    def __init__(self, path):
        with zipfile.ZipFile(path) as z:
            name = next(n for n in z.namelist() if n.lower().endswith(".hgt"))
            data = z.read(name)
        if len(data) != SRTM_SIDE * SRTM_SIDE * 2:
            raise SystemExit("%s: not a 3-arc-second tile" % path)
        self.heights = struct.unpack(">%dh" % (SRTM_SIDE * SRTM_SIDE), data)
        base = name.rsplit("/", 1)[-1]
        self.south = int(base[1:3]) * (1 if base[0] in "Nn" else -1)
        self.west = int(base[4:7]) * (1 if base[3] in "Ee" else -1)

    def at(self, row, col):
        h = self.heights[row * SRTM_SIDE + col]
        return None if h == SRTM_VOID else h

    def height(self, lon, lat):
        x = (lon - self.west) * (SRTM_SIDE - 1)
        y = (self.south + 1 - lat) * (SRTM_SIDE - 1)
        c0, r0 = int(math.floor(x)), int(math.floor(y))
        c0 = min(max(c0, 0), SRTM_SIDE - 2)
        r0 = min(max(r0, 0), SRTM_SIDE - 2)
        fx, fy = x - c0, y - r0
        corners = [(self.at(r0, c0), (1 - fx) * (1 - fy)), (self.at(r0, c0 + 1), fx * (1 - fy)),
                   (self.at(r0 + 1, c0), (1 - fx) * fy), (self.at(r0 + 1, c0 + 1), fx * fy)]
        known = [(h, w) for h, w in corners if h is not None]
        weight = sum(w for _, w in known)
        if not known or weight <= 0:
            return 0.0
        # Sea level where the tile has the sea (negative noise over water).
        return max(0.0, sum(h * w for h, w in known) / weight)


def metres(a, b):
    lat = math.radians((a[1] + b[1]) / 2.0)
    dx = (b[0] - a[0]) * 111320.0 * math.cos(lat)
    dy = (b[1] - a[1]) * 110540.0
    return math.hypot(dx, dy)


def course(a, b):
    lat = math.radians((a[1] + b[1]) / 2.0)
    dx = (b[0] - a[0]) * math.cos(lat)
    dy = b[1] - a[1]
    return math.degrees(math.atan2(dx, dy)) % 360.0


def read_track(path):
    ns = {"g": "http://www.topografix.com/GPX/1/1"}
    points = []
    for p in ET.parse(path).getroot().iterfind(".//g:trkpt", ns):
        stamp = p.find("g:time", ns).text
        t = int(time.mktime(time.strptime(stamp, "%Y-%m-%dT%H:%M:%SZ")) - time.timezone)
        points.append((float(p.get("lon")), float(p.get("lat")), t))
    return points


def main():
    tile = Tile(hgt_path)
    points = read_track(gpx_path)
    if len(points) < 2:
        raise SystemExit("%s: fewer than two track points" % gpx_path)
    lines = []
    for i, (lon, lat, t) in enumerate(points):
        a = points[i - 1] if i > 0 else points[0]
        b = points[i] if i > 0 else points[1]
        dt = max(b[2] - a[2], 1)
        speed = metres(a, b) / dt
        cog = course(a, b)
        g = time.gmtime(t)
        hms = time.strftime("%H%M%S", g) + ".00"
        date = time.strftime("%d%m%y", g)
        alt = tile.height(lon, lat)
        pos = "%s,%s" % (latitude(lat), longitude(lon))
        lines.append(sentence("GPGGA,%s,%s,1,%02d,%.1f,%.1f,M,%.1f,M,," % (hms, pos, USED, HDOP, alt, GEOID)))
        lines.append(sentence("GPRMC,%s,A,%s,%.2f,%.1f,%s,,,A" % (hms, pos, speed * KNOTS_PER_MS, cog, date)))
        lines.append(sentence("GPVTG,%.1f,T,,M,%.2f,N,%.2f,K,A" % (cog, speed * KNOTS_PER_MS, speed * 3.6)))
        used = [str(s[0]) for s in SKY[:USED]] + [""] * (12 - USED)
        lines.append(sentence("GPGSA,A,3,%s,%.1f,%.1f,%.1f" % (",".join(used), PDOP, HDOP, VDOP)))
        # The sky turns a degree of azimuth a minute; elevations breathe by a degree.
        sats = [(prn, max(1, el + int(round(math.sin((i + prn) / 60.0)))), (az + i // 60) % 360, snr)
                for prn, el, az, snr in SKY]
        groups = [sats[k:k + 4] for k in range(0, len(sats), 4)]
        for n, group in enumerate(groups, 1):
            body = "GPGSV,%d,%d,%02d" % (len(groups), n, len(sats))
            for prn, el, az, snr in group:
                body += ",%02d,%02d,%03d,%02d" % (prn, el, az, snr)
            lines.append(sentence(body))
    with open(out_path, "w", encoding="ascii", newline="") as f:
        f.writelines(lines)
    print("%s: %d epochs, %.0f m" % (out_path, len(points),
                                     sum(metres(p, q) for p, q in zip(points, points[1:]))))


main()
