#!/usr/bin/env python3
"""Writes the datum tables "datumsb.dat" (the program's datums) and "datumsbp.dat" (the user's own
datums, shipped empty) in the binary layout that engine/geodesy/datums.cpp reads.

Ellipsoids and three-parameter shifts to WGS 84 are the published values of NIMA TR8350.2
(Department of Defense World Geodetic System 1984, third edition, appendices A and B: mean
solutions where a datum has several). NTF, CH-1903 and DHDN are not in that report; their shifts
are the three-parameter values in common use (IGN's for NTF, swisstopo's for CH-1903).
ETRS89, GDA94 and NZGD2000 are realisations on GRS 80 that agree with WGS 84 at the metre level,
the accuracy of a three-parameter shift, and carry no shift.

Usage: make_datums.py <output folder>
"""
import struct
import sys
from pathlib import Path

VERSION = 3  # texts stored in UTF-8, with the alternative name

# name: a, inverse flattening
ELLIPSOIDS = {
    "Airy 1830": (6377563.396, 299.3249646),
    "Modified Airy": (6377340.189, 299.3249646),
    "Australian National": (6378160.0, 298.25),
    "Bessel 1841": (6377397.155, 299.1528128),
    "Clarke 1866": (6378206.4, 294.9786982),
    "Clarke 1880": (6378249.145, 293.465),
    "Clarke 1880 IGN": (6378249.2, 293.4660212936269),
    "Everest 1830": (6377276.345, 300.8017),
    "Everest Sabah Sarawak": (6377298.556, 300.8017),
    "Everest 1948": (6377304.063, 300.8017),
    "Modified Fischer 1960": (6378155.0, 298.3),
    "Hough 1960": (6378270.0, 297.0),
    "International 1924": (6378388.0, 297.0),
    "Krassovsky 1940": (6378245.0, 298.3),
    "GRS 80": (6378137.0, 298.257222101),
    "South American 1969": (6378160.0, 298.25),
    "WGS 72": (6378135.0, 298.26),
    "WGS 84": (6378137.0, 298.257223563),
}

# (name with ";"-separated further names, ellipsoid, dX, dY, dZ, EPSG code or -1, full name)
# WGS 84 must stay first: index 0 is the reference datum and the default of the setting "Datum".
DATUMS = [
    ("WGS 84", "WGS 84", 0, 0, 0, 4326, "World Geodetic System 1984"),
    ("Adindan", "Clarke 1880", -166, -15, 204, 4201, "Adindan (mean)"),
    ("Afgooye", "Krassovsky 1940", -43, -163, 45, 4205, "Afgooye (Somalia)"),
    ("Ain el Abd 1970", "International 1924", -150, -250, -1, 4204, "Ain el Abd 1970 (Bahrain)"),
    ("Anna 1 Astro 1965", "Australian National", -491, -22, 435, -1, "Anna 1 Astro 1965 (Cocos Islands)"),
    ("Arc 1950", "Clarke 1880", -143, -90, -294, 4209, "Arc 1950 (mean)"),
    ("Arc 1960", "Clarke 1880", -160, -6, -302, 4210, "Arc 1960 (mean)"),
    ("Australian Geod '66;AGD66", "Australian National", -133, -48, 148, 4202, "Australian Geodetic 1966"),
    ("Australian Geod '84;AGD84", "Australian National", -134, -48, 149, 4203, "Australian Geodetic 1984"),
    ("Bermuda 1957", "Clarke 1866", -73, 213, 296, 4216, "Bermuda 1957"),
    ("Bogota Observatory", "International 1924", 307, 304, -318, 4218, "Bogota Observatory (Colombia)"),
    ("Camp Area Astro", "International 1924", -104, -129, 239, -1, "Camp Area Astro (Antarctica)"),
    ("Campo Inchauspe", "International 1924", -148, 136, 90, 4221, "Campo Inchauspe (Argentina)"),
    ("Cape", "Clarke 1880", -136, -108, -292, 4222, "Cape (South Africa)"),
    ("Cape Canaveral", "Clarke 1866", -2, 151, 181, 4717, "Cape Canaveral (Florida, Bahamas)"),
    ("Carthage", "Clarke 1880", -263, 6, 431, 4223, "Carthage (Tunisia)"),
    ("CH-1903", "Bessel 1841", 674.374, 15.056, 405.346, 4149, "Swiss CH1903"),
    ("Chatham 1971", "International 1924", 175, -38, 113, 4672, "Chatham Island Astro 1971"),
    ("Chua Astro", "International 1924", -134, 229, -29, 4224, "Chua Astro (Paraguay)"),
    ("Corrego Alegre", "International 1924", -206, 172, -6, 4225, "Corrego Alegre (Brazil)"),
    ("Datum 73", "International 1924", -223, 110, 37, 4274, "Datum 73 (Portugal)"),
    ("Djakarta (Batavia)", "Bessel 1841", -377, 681, -50, 4211, "Djakarta (Batavia) (Sumatra)"),
    ("European 1950;ED50", "International 1924", -87, -98, -121, 4230, "European 1950 (mean)"),
    ("European 1950 (Spain and Portugal)", "International 1924", -84, -107, -120, -1,
     "European 1950 (Spain and Portugal)"),
    ("European 1979;ED79", "International 1924", -86, -98, -119, 4668, "European 1979 (mean)"),
    ("ETRS89", "GRS 80", 0, 0, 0, 4258, "European Terrestrial Reference System 1989"),
    ("GDA94", "GRS 80", 0, 0, 0, 4283, "Geocentric Datum of Australia 1994"),
    ("Geodetic Datum '49;NZGD49", "International 1924", 84, -22, 209, 4272, "Geodetic Datum 1949 (New Zealand)"),
    ("Hjorsey 1955", "International 1924", -73, 46, -86, 4658, "Hjorsey 1955 (Iceland)"),
    ("Hong Kong 1963", "International 1924", -156, -271, -189, 4738, "Hong Kong 1963"),
    ("Hu-Tzu-Shan", "International 1924", -637, -549, -203, 4236, "Hu-Tzu-Shan (Taiwan)"),
    ("Indian Bangladesh", "Everest 1830", 282, 726, 254, 4682, "Indian (Bangladesh)"),
    ("Indian Thailand", "Everest 1830", 209, 818, 290, -1, "Indian (Thailand, Vietnam)"),
    ("Ireland 1965", "Modified Airy", 506, -122, 611, 4299, "Ireland 1965"),
    ("Kandawala", "Everest 1830", -97, 787, 86, 4244, "Kandawala (Sri Lanka)"),
    ("Kertau 1948", "Everest 1948", -11, 851, 5, 4245, "Kertau 1948 (West Malaysia and Singapore)"),
    ("Liberia 1964", "Clarke 1880", -90, 40, 88, 4251, "Liberia 1964"),
    ("Luzon", "Clarke 1866", -133, -77, -51, 4253, "Luzon (Philippines)"),
    ("Massawa", "Bessel 1841", 639, 405, 60, 4262, "Massawa (Ethiopia, Eritrea)"),
    ("Merchich", "Clarke 1880", 31, 146, 47, 4261, "Merchich (Morocco)"),
    ("Minna", "Clarke 1880", -92, -93, 122, 4263, "Minna (Nigeria)"),
    ("NAD27 Alaska", "Clarke 1866", -5, 135, 172, -1, "North American 1927 (Alaska)"),
    ("NAD27 Canada", "Clarke 1866", -10, 158, 187, -1, "North American 1927 (Canada)"),
    ("NAD27 Central", "Clarke 1866", 0, 125, 194, -1, "North American 1927 (Central America)"),
    ("NAD27 CONUS;NAD27", "Clarke 1866", -8, 160, 176, 4267, "North American 1927 (CONUS)"),
    ("NAD27 Mexico", "Clarke 1866", -12, 130, 190, -1, "North American 1927 (Mexico)"),
    ("NAD83", "GRS 80", 0, 0, 0, 4269, "North American 1983"),
    ("Nahrwan", "Clarke 1880", -243, -192, 477, 4270, "Nahrwan (Saudi Arabia)"),
    ("NZGD2000", "GRS 80", 0, 0, 0, 4167, "New Zealand Geodetic Datum 2000"),
    ("NTF France;NTF", "Clarke 1880 IGN", -168, -60, 320, 4275, "Nouvelle Triangulation Francaise"),
    ("Old Hawaiian", "Clarke 1866", 61, -285, -181, 4135, "Old Hawaiian (mean)"),
    ("Oman", "Clarke 1880", -346, -1, 224, 4232, "Oman"),
    ("Ord Srvy Grt Britn;OSGB 1936", "Airy 1830", 375, -111, 431, 4277, "Ordnance Survey Great Britain 1936 (mean)"),
    ("Pico De Las Nieves", "International 1924", -307, -92, 127, 4728, "Pico de las Nieves (Canary Islands)"),
    ("Potsdam Rauenberg DHDN;DHDN", "Bessel 1841", 606, 23, 413, 4314, "Deutsches Hauptdreiecksnetz"),
    ("Prov So Amrican '56", "International 1924", -288, 175, -376, 4248, "Provisional South American 1956 (mean)"),
    ("Prov So Chilean '63", "International 1924", 16, 196, 93, -1, "Provisional South Chilean 1963"),
    ("Puerto Rico", "Clarke 1866", 11, 72, -101, 4139, "Puerto Rico (and Virgin Islands)"),
    ("Pulkovo 1942 (1);S-42", "Krassovsky 1940", 28, -130, -95, 4284, "S-42 (Pulkovo 1942) (Russia)"),
    ("Qatar National", "International 1924", -128, -283, 22, 4285, "Qatar National"),
    ("Qornoq", "International 1924", 164, 138, -189, 4194, "Qornoq (South Greenland)"),
    ("Rome 1940", "International 1924", -225, -65, 9, 4806, "Rome 1940 (Monte Mario, Sardinia)"),
    ("South American '69;SAD69", "South American 1969", -57, 1, -41, 4618, "South American 1969 (mean)"),
    ("South Asia", "Modified Fischer 1960", 7, -10, -26, -1, "South Asia (Singapore)"),
    ("Tananarive Observatory 1925", "International 1924", -189, -242, -91, 4297, "Tananarive Observatory 1925"),
    ("Timbalai 1948", "Everest Sabah Sarawak", -679, 669, -48, 4298, "Timbalai 1948 (Brunei, East Malaysia)"),
    ("Tokyo", "Bessel 1841", -148, 507, 685, 4301, "Tokyo (mean)"),
    ("Tristan Astro 1968", "International 1924", -632, 438, -609, -1, "Tristan Astro 1968"),
    ("Viti Levu 1916", "Clarke 1880", 51, 391, -36, 4731, "Viti Levu 1916 (Fiji)"),
    ("Wake-Eniwetok 1960", "Hough 1960", 102, 52, -38, 4732, "Wake-Eniwetok 1960 (Marshall Islands)"),
    ("WGS 72", "WGS 72", 0, 0, 4.5, 4322, "World Geodetic System 1972"),
    ("Zanderij", "International 1924", -265, 120, -358, 4311, "Zanderij (Suriname)"),
]


def text(s: str) -> bytes:
    b = s.encode("utf-8")
    return struct.pack("<H", len(b)) + b + b"\0"


def table(rows) -> bytes:
    out = struct.pack("<ii", VERSION, len(rows))
    for name, ell, dx, dy, dz, code, full in rows:
        a, inv_f = ELLIPSOIDS[ell]
        out += text(name)
        out += struct.pack("<i", code)
        out += struct.pack("<5d", inv_f, a, dx, dy, dz)
        out += text(ell)  # second text: the ellipsoid's name
        out += text(full)  # alternative name
    return out


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    assert DATUMS[0][0] == "WGS 84"
    for name, data in (("datumsb.dat", table(DATUMS)), ("datumsbp.dat", table([]))):
        tmp = folder / (name + ".tmp")
        tmp.write_bytes(data)
        tmp.replace(folder / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
