#!/bin/sh
# Makes the projection fixtures from independent peers (Debian proj-bin: PROJ 9.1.1 cct; Debian
# geographiclib-tools: GeoConvert, GeodSolve), all on WGS 84:
#   utm_points.txt   lon lat zone south(0/1) E N by PROJ "+proj=utm +approx" (the series of the
#                    engine) and E N by GeoConvert (exact Krueger series); points up to 3 degrees
#                    off the central meridian.
#   mgrs_points.txt  lon lat and GeoConvert's MGRS reference at 1 m (-m -p 0); no point lies in
#                    the Norway or Svalbard exception zones, which the engine does not apply.
#   geodesics.txt    lat1 lon1 lat2 lon2 s12 azi1 by GeodSolve -i (exact geodesics).
set -e
cd "$(dirname "$0")"
: > utm_points.txt
while read lon lat zone south; do
    if [ "$south" = 1 ]; then s=" +south"; gs="s"; else s=""; gs="n"; fi
    set -- $(echo "$lon $lat 0 0" | cct -d 4 +proj=utm +zone=$zone$s +ellps=WGS84 +approx)
    pe=$1; pn=$2
    set -- $(echo "$lat $lon" | GeoConvert -u -z $zone$gs -p 4)
    echo "$lon $lat $zone $south $pe $pn $2 $3" >> utm_points.txt
done <<'POINTS'
3.0 0.5 31 0
3.0 45.0 31 0
0.0 45.0 31 0
5.999 60.0 31 0
0.0001 10.0 31 0
-2.5 40.0 30 0
-5.9 1.0 30 0
-3.0 -33.0 30 1
-0.01 -45.0 30 1
150.0 -35.0 56 1
153.0 -0.5 56 1
-123.0 49.0 10 0
-120.0 37.0 10 0
-177.0 -15.0 1 1
178.0 71.0 60 0
9.0 79.5 32 0
POINTS
: > mgrs_points.txt
while read lon lat; do
    echo "$lon $lat $(echo "$lat $lon" | GeoConvert -m -p 0)" >> mgrs_points.txt
done <<'POINTS'
2.647 44.7557
2.35 48.85
-3.7038 40.4168
-0.1276 51.5072
151.2093 -33.8688
-58.38 -34.6
-120.0 34.0
-78.4678 -0.1807
18.42 -33.92
139.69 35.69
-70.65 -33.45
28.98 41.01
POINTS
: > geodesics.txt
while read lat1 lon1 lat2 lon2; do
    echo "$lat1 $lon1 $lat2 $lon2 $(echo "$lat1 $lon1 $lat2 $lon2" | GeodSolve -i -p 6 | awk '{print $3, $1}')" >> geodesics.txt
done <<'PAIRS'
0 0 1 1
40 -3 41 2
41.38 2.17 48.85 2.35
51.5 -0.13 40.71 -74.0
-33.87 151.21 -37.81 144.96
60 0 60 1
10 10 10.001 10.002
45 5 44 5
45 5 45 6
45 5 46 5
45 5 45 4
-20 -50 -25 -45
PAIRS
# albers_points.txt  lon lat E N by PROJ "+proj=aea" with parallels 29.5 and 45.5, origin 23 N 96 W,
#                    FE 1000000, FN 200000 (cct).
: > albers_points.txt
while read lon lat; do
    echo "$lon $lat $(echo "$lon $lat 0 0" | cct -d 4 +proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 \
        +x_0=1000000 +y_0=200000 +ellps=WGS84 | awk '{print $1, $2}')" >> albers_points.txt
done <<'POINTS'
-96 23
-75 35
-120 45
-80 10
-100 60
-130 -20
-96 89.5
POINTS
# lambert_points.txt  name lon lat E N by PROJ "+proj=lcc" on the WGS 84 ellipsoid (cct): the
#                     one-parallel default (18 N, 77 W), Lambert 93 and NTF Lambert II parameters.
: > lambert_points.txt
lcc() {
    name=$1; shift
    while read lon lat; do
        echo "$name $lon $lat $(echo "$lon $lat 0 0" | cct -d 4 +proj=lcc "$@" +ellps=WGS84 | awk '{print $1, $2}')" \
            >> lambert_points.txt
    done <<'POINTS'
-77 18
-70 25
3 46.5
-4.5 48.4
7.7 43.7
2.337229166666667 46.8
10 60
POINTS
}
lcc 1SP +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000
lcc L93 +lat_1=44 +lat_2=49 +lat_0=46.5 +lon_0=3 +x_0=700000 +y_0=6600000
lcc LII +lat_1=45.898918888888886 +lat_2=47.696014444444444 +lat_0=46.8 +lon_0=2.337229166666667 +x_0=600000 \
    +y_0=2200000
# laea_points.txt  lon lat E N by PROJ "+proj=laea" centred on 52 N 10 E with FE 4321000, FN 3210000
#                  on the WGS 84 ellipsoid (cct).
# ecef_points.txt  lon lat h X Y Z by PROJ "+proj=cart" on WGS 84 (cct).
: > laea_points.txt
: > ecef_points.txt
while read lon lat h; do
    echo "$lon $lat $(echo "$lon $lat 0 0" | cct -d 4 +proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 \
        +ellps=WGS84 | awk '{print $1, $2}')" >> laea_points.txt
    echo "$lon $lat $h $(echo "$lon $lat $h 0" | cct -d 4 +proj=cart +ellps=WGS84 | awk '{print $1, $2, $3}')" \
        >> ecef_points.txt
done <<'POINTS'
10 52 0
-9 38.7 100
30 60 2500
2.35 48.85 35
-20 70 0
25 35 -50
POINTS
# other_points.txt  name lon lat E N by PROJ (cct), WGS 84 unless said:
#                   MERC spherical Mercator "+proj=merc +R=6378137"; EMERC "+proj=merc +ellps=WGS84";
#                   STEREA oblique stereographic "+proj=sterea" at 52.15616 N 5.38764 E, k 0.9999079,
#                   FE 155000, FN 463000; POLY "+proj=poly +R=6378137 +lon_0=-54 +y_0=pi*6378137";
#                   SWISS "+proj=somerc" (the exact Swiss oblique Mercator on the Bessel ellipsoid, CH-1903
#                   coordinates); EQC "+proj=eqc" on the engine's sphere (111319.49389102063 m a degree) and
#                   standard parallel (0.8115781247615814 rad); AUTO "+proj=utm +approx" in the zone of the
#                   point, as the automatic projection picks it.
: > other_points.txt
proj_table() {
    name=$1; shift
    while read lon lat; do
        echo "$name $lon $lat $(echo "$lon $lat 0 0" | cct -d 4 "$@" | awk '{print $1, $2}')" >> other_points.txt
    done
}
proj_table MERC +proj=merc +R=6378137 <<'POINTS'
0 0
-3.7 40.4
151.2 -33.9
-179 85
POINTS
proj_table EMERC +proj=merc +ellps=WGS84 <<'POINTS'
0 0
-3.7 40.4
151.2 -33.9
20 -80
POINTS
proj_table STEREA +proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 \
    +y_0=463000 +ellps=WGS84 <<'POINTS'
5.38763888888889 52.15616055555555
4.9 52.37
6.57 53.22
3.5 51.4
12 45
POINTS
proj_table POLY +proj=poly +R=6378137 +lon_0=-54 +y_0=20037508.342789244 <<'POINTS'
-54 0
-47.9 -15.8
-70 5
-40 -30
POINTS
proj_table SWISS +proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 +y_0=200000 \
    +ellps=bessel <<'POINTS'
7.439583333333333 46.95240555555556
8.54 47.37
6.14 46.2
9.84 46.5
10.45 46.6
POINTS
proj_table EQC +proj=eqc +R=6378137.177487832 +lat_ts=46.50000129398039 <<'POINTS'
0 0
2.35 48.85
-70 -33
170 80
POINTS
proj_table AUTO31 +proj=utm +zone=31 +ellps=WGS84 +approx <<'POINTS'
2.5 41.5
3.1 50.2
POINTS
proj_table AUTO30 +proj=utm +zone=30 +ellps=WGS84 +approx <<'POINTS'
-3.7 40.4
POINTS
