#!/usr/bin/env python3
"""Writes the reference decoder's values for the receiver table test beside each log: <log>.expected.

The reference is the GPSD project's decoder, whose output for every log is its ".chk" file (copied unchanged
with the log; licence in COPYING). This script only reads those files: it picks, for each point where the
decoder reported, the values the table test compares, one line each:

NMEA logs (receivers/*.log), n = the number of "$" sentences before the report in the .chk:
  sky <n> <system>=<in view>/<used> ...   a sky report: satellites per system (gps, sbas, glonass, galileo,
                                          beidou, qzss), every system listed, from the report's "gnssid" (or
                                          the number where it has none); none before the log's first whole
                                          satellite group
The reference reports a position once a cycle of sentences; its values are set against the sentence of
the cycle that carries them (n its number as above):
  mode <n> <1|2|3> <1|2|3>                the fix mode (no fix, 2D, 3D), against the cycle's last GSA, and
                                          that GSA's own fix type (a receiver whose GSA says 2D while its GGA
                                          gives a height is 3D to the reference)
  rmc <n> <speed m/s> <track deg|-|?>     the motion, against the cycle's RMC with a fix whose speed the
                                          reference took; "-" no course, "?" a course the reference leaves
                                          out (it drops slow ones)
  gga <n> <altitude m>                    the altitude above mean sea level of a 3D fix, against the
                                          cycle's GGA with a fix and an altitude word that is not 0
SiRF binary logs (receivers/sirf/*.log), t = the report's UTC time:
  nav <t> <altitude above the geoid m> <speed m/s> <track deg|->   a navigation-message report (the
                                          geodetic message's reports name their datum); "-" where the speed
                                          is 0
  msl <t> <altitude above the geoid m>    the receiver's own height above the geoid (geodetic message 41)
  used <t> <satellite> ...                the satellites a sky report marks used

Run from any folder: python3 tests/data/receivers/make_expected.py
"""
import glob
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEMS = ["gps", "sbas", "glonass", "galileo", "beidou", "qzss"]
# The reference's gnssid: 0 GPS, 1 SBAS, 2 Galileo, 3 BeiDou, 5 QZSS, 6 GLONASS.
GNSSID = {0: "gps", 1: "sbas", 2: "galileo", 3: "beidou", 5: "qzss", 6: "glonass"}


def system_of(sat):
    if "gnssid" in sat:
        return GNSSID.get(sat["gnssid"])
    prn = sat["PRN"]
    if 1 <= prn <= 32:
        return "gps"
    if 33 <= prn <= 64 or 120 <= prn <= 158:
        return "sbas"
    if 65 <= prn <= 96:
        return "glonass"
    if 193 <= prn <= 202:
        return "qzss"
    if 301 <= prn <= 336:
        return "galileo"
    if 401 <= prn <= 463:
        return "beidou"
    return None


def reports(path):
    """The .chk's lines: ("$", sentence) or ("json", object)."""
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("$"):
                yield "$", line
            elif line.startswith("{"):
                try:
                    yield "json", json.loads(line)
                except ValueError:
                    pass


def nmea_expected(chk):
    out = []
    n = 0
    last = ""
    # The sentences of the cycle the next position report closes: the reference reports once a cycle.
    cycle = {}
    whole_group = False
    for kind, value in reports(chk):
        if kind == "$":
            n += 1
            last = value
            words = value.split("*")[0].split(",")
            name = words[0][3:] if len(words[0]) == 6 else ""
            if name in ("RMC", "GGA", "GSA"):
                cycle[name] = (n, words)
            # A log that begins inside a satellite group: the reference shows the piece, we wait for a
            # whole group.
            if name == "GSV" and len(words) > 2 and words[2] == "1":
                whole_group = True
            continue
        cls = value.get("class")
        if cls == "SKY" and "satellites" in value and whole_group:
            counts = {s: [0, 0] for s in SYSTEMS}
            for sat in value["satellites"]:
                system = system_of(sat)
                if system is None:
                    continue
                counts[system][0] += 1
                counts[system][1] += 1 if sat.get("used") else 0
            out.append("sky %d %s" % (n, " ".join("%s=%d/%d" % (s, *counts[s]) for s in SYSTEMS)))
        elif cls == "TPV" and "mode" in value and "time" in value:
            if "GSA" in cycle and len(cycle["GSA"][1]) > 2 and cycle["GSA"][1][2] in ("1", "2", "3"):
                out.append("mode %d %d %s" % (cycle["GSA"][0], value["mode"], cycle["GSA"][1][2]))
            if "RMC" in cycle and value["mode"] >= 2 and "speed" in value:
                i, words = cycle["RMC"]
                # Where the reference's speed is not the sentence's, it took the motion from elsewhere.
                knots = words[7] if len(words) > 8 else ""
                same = knots != "" and abs(float(knots) * 1852 / 3600 - value["speed"]) < 0.002
                if same and words[2] == "A":
                    track = "%.4f" % value["track"] if "track" in value else "-" if words[8] == "" else "?"
                    out.append("rmc %d %.3f %s" % (i, value["speed"], track))
            if "GGA" in cycle and value["mode"] == 3 and "altMSL" in value:
                i, words = cycle["GGA"]
                if len(words) > 9 and words[6] not in ("", "0") and words[9] and float(words[9]) != 0.0:
                    out.append("gga %d %.3f" % (i, value["altMSL"]))
            cycle = {}
    return out


def sirf_expected(chk):
    out = []
    for kind, value in reports(chk):
        if kind != "json" or "time" not in value:
            continue
        if value.get("class") != "TPV" or value.get("mode", 0) < 2 or "altMSL" not in value:
            pass
        elif "datum" not in value and "speed" in value:
            track = "%.4f" % value["track"] if value["speed"] > 0 and "track" in value else "-"
            out.append("nav %s %.3f %.3f %s" % (value["time"], value["altMSL"], value["speed"], track))
        elif "datum" in value:
            out.append("msl %s %.3f" % (value["time"], value["altMSL"]))
        if value.get("class") == "SKY" and "satellites" in value:
            used = sorted(s["PRN"] for s in value["satellites"] if s.get("used"))
            out.append("used %s %s" % (value["time"], " ".join(str(p) for p in used)))
    return out


def write(log, lines):
    with open(log + ".expected", "w") as f:
        f.write("# The reference decoder's values for %s (make_expected.py)\n" % os.path.basename(log))
        for line in lines:
            f.write(line + "\n")


for log in sorted(glob.glob(os.path.join(HERE, "*.log"))):
    write(log, nmea_expected(log + ".chk"))
for log in sorted(glob.glob(os.path.join(HERE, "sirf", "*.log"))):
    write(log, sirf_expected(log + ".chk"))
