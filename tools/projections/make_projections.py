#!/usr/bin/env python3
"""Writes projections.zip, the projection files the program ships: national grids defined as
transverse Mercator files ("OrvanTMProy_*.dat") and as definitions on a base projection of the
projection list ("OrvanProy_*.dat"), in the KEY=VALUE form the engine reads.

The program numbers these projections from 100 in name order, transverse Mercator files first, and
stores the numbers in settings and files: a new grid must get a file name that sorts after every
existing one of its pattern, and a transverse Mercator grid shifts the numbers of the others, so add
those only as "OrvanTMProy_zz..." names and never rename or remove a file.

Usage: make_projections.py OUTPUT_FOLDER
"""
import os
import sys
import zipfile

# Transverse Mercator grids: file, name, other names, datum, lon0, lat0, k0, FE, FN.
TM = [
    ("OrvanTMProy_GK_Zone2.dat", "Gauss-Krueger Zone 2", "DHDN / 3-degree Gauss-Kruger zone 2",
     "Potsdam Rauenberg DHDN", 6, 0, 1, 2500000, 0),
    ("OrvanTMProy_GK_Zone3.dat", "Gauss-Krueger Zone 3", "DHDN / 3-degree Gauss-Kruger zone 3",
     "Potsdam Rauenberg DHDN", 9, 0, 1, 3500000, 0),
    ("OrvanTMProy_GK_Zone4.dat", "Gauss-Krueger Zone 4", "DHDN / 3-degree Gauss-Kruger zone 4",
     "Potsdam Rauenberg DHDN", 12, 0, 1, 4500000, 0),
    ("OrvanTMProy_GK_Zone5.dat", "Gauss-Krueger Zone 5", "DHDN / 3-degree Gauss-Kruger zone 5",
     "Potsdam Rauenberg DHDN", 15, 0, 1, 5500000, 0),
    ("OrvanTMProy_NZTM2000.dat", "New Zealand TM 2000", "NZTM;NZGD2000 / New Zealand Transverse Mercator 2000",
     "NZGD2000", 173, 0, 0.9996, 1600000, 10000000),
    ("OrvanTMProy_SWEREF99TM.dat", "SWEREF99 TM", "SWEREF99 / TM", "ETRS89", 15, 0, 0.9996, 500000, 0),
]

# Definitions on a base projection: file, lines after VERSION.
DEFS = [
    ("OrvanProy_Belgian_Lambert_2008.dat", [
        ("PROJECTION", "Lambert 2SP"), ("NAME", "Belgian Lambert 2008"), ("OTHER_NAMES", "ETRS89 / Belgian Lambert 2008"),
        ("LAT1", "49.833333333333"), ("LAT2", "51.166666666667"), ("LAT_ORIGIN", "50.797815"),
        ("LON_ORIGIN", "4.359215833333"), ("SCALE_FACTOR", "1"), ("FE", "649328"), ("FN", "665262"),
        ("PREFERED_DATUM", "ETRS89")]),
    ("OrvanProy_ETRS89_LAEA.dat", [
        ("PROJECTION", "Lambert AzimuthalEqualArea"), ("NAME", "ETRS89 LAEA Europe"),
        ("OTHER_NAMES", "ETRS89-extended / LAEA Europe"), ("LAT1", "52"), ("LAT2", "52"), ("LAT_ORIGIN", "52"),
        ("LON_ORIGIN", "10"), ("SCALE_FACTOR", "1"), ("FE", "4321000"), ("FN", "3210000"),
        ("PREFERED_DATUM", "ETRS89")]),
    ("OrvanProy_RD_New.dat", [
        ("PROJECTION", "Oblique Stereographic"), ("NAME", "RD New"), ("OTHER_NAMES", "Amersfoort / RD New;Rijksdriehoek"),
        ("LAT_ORIGIN", "52.156160555556"), ("LON_ORIGIN", "5.387638888889"), ("SCALE_FACTOR", "0.9999079"),
        ("FE", "155000"), ("FN", "463000")]),
    ("OrvanProy_Stereo_70.dat", [
        ("PROJECTION", "Oblique Stereographic"), ("NAME", "Stereo 70"), ("OTHER_NAMES", "Pulkovo 1942(58) / Stereo70"),
        ("LAT_ORIGIN", "46"), ("LON_ORIGIN", "25"), ("SCALE_FACTOR", "0.99975"), ("FE", "500000"),
        ("FN", "500000"), ("PREFERED_DATUM", "Pulkovo 1942 (1)")]),
]

FIXED_TIME = (2020, 1, 1, 0, 0, 0)  # reproducible archives


def tm_text(name, others, datum, lon0, lat0, k0, fe, fn):
    lines = [("VERSION", "1"), ("PROJECTION", "Transversal Mercator"), ("NAME", name), ("OTHER_NAMES", others),
             ("PREFERED_DATUM", datum), ("LON_ORIGIN", lon0), ("LAT_ORIGIN", lat0), ("SCALE_FACTOR", k0),
             ("FE", fe), ("FN", fn)]
    return "".join("%s=%s\r\n" % (k, v) for k, v in lines)


def def_text(lines):
    return "".join("%s=%s\r\n" % (k, v) for k, v in [("VERSION", "1")] + lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    members = [(f, tm_text(*rest)) for f, *rest in TM] + [(f, def_text(lines)) for f, lines in DEFS]
    tmp = os.path.join(out, "projections.zip.tmp")
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in sorted(members):
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("ascii"))
    os.replace(tmp, os.path.join(out, "projections.zip"))


if __name__ == "__main__":
    main()
