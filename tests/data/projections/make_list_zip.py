#!/usr/bin/env python3
# Makes list_files.zip, the projection files of the projection-list tests, with members stored out of
# name order: a bad and a good transverse Mercator file, a definition found by an alias in other
# letter case, one whose mask lacks FN and one on an unknown base. Run: python3 make_list_zip.py
import os
import zipfile

MEMBERS = [
    ("OrvanProy_c.dat", "VERSION=1\r\nPROJECTION=oblique stereographic\r\nNAME=Test Stereo\r\nLAT_ORIGIN=46\r\n"
     "LON_ORIGIN=25\r\nSCALE_FACTOR=0.99975\r\nFE=500000\r\nFN=500000\r\n"),
    ("OrvanTMProy_b.dat", "VERSION=1\r\nPROJECTION=Transversal Mercator\r\nNAME=Test TM\r\nLON_ORIGIN=15\r\n"
     "LAT_ORIGIN=0\r\nSCALE_FACTOR=0.9996\r\nFN=0\r\nFE=500000\r\n"),
    ("OrvanProy_d.dat", "VERSION=1\r\nPROJECTION=Lambert 1SP\r\nNAME=No FN\r\nLAT_ORIGIN=46\r\n"
     "LON_ORIGIN=25\r\nSCALE_FACTOR=0.99975\r\nFE=500000\r\n"),
    ("OrvanTMProy_a.dat", "VERSION=2\r\n"),
    ("OrvanProy_e.dat", "VERSION=1\r\nPROJECTION=Nowhere\r\nNAME=Lost\r\nLAT_ORIGIN=46\r\nLON_ORIGIN=25\r\n"
     "SCALE_FACTOR=1\r\nFE=0\r\nFN=0\r\n"),
]

here = os.path.dirname(os.path.abspath(__file__))
with zipfile.ZipFile(os.path.join(here, "list_files.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in MEMBERS:
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, text)
