#!/bin/sh
# Remakes the vector map of Monaco with our writer (tools/vectormap) and the peers' answers the tests
# compare it with, from a build folder:
#   tests/data/vectormaps/make_fixtures.sh build/asan
# The extract is the routing tests' copy (tests/data/routing/monaco.osm.gz).
set -e
here=$(dirname "$0")
osm="$here/../routing/monaco.osm.gz"
layers="$here/../../../tools/vectormap/osm_layers.txt"
# monaco.mpvf (format 26, zlib cells, the road network of the drivable ways with edges naming their
# road lines), monaco.mpvf.ways (link id, way id of every road line) and monaco.qlay (the style file:
# widths, double-line roads, night colours). The program's demonstration map (data/maps) is the same file.
ASAN_OPTIONS=detect_leaks=0 "$1/tools/vectormap/make_vmap" --data "$1/data" "$layers" "$osm" "$here/monaco.mpvf"
cp "$here/monaco.mpvf" "$here/monaco.qlay" "$here/../../../data/maps/"
# monaco_osmium_roads.txt: "class way-id name" of every way osmium-tool selects per road class of the
# table (names as osmium's OPL writes them, %-escapes decoded).
for class in $(awk '$1 == "highway" { print $2 }' "$layers"); do
    osmium tags-filter -R -O -f opl -o - "$osm" "w/highway=$class" | grep '^w' |
        python3 -c '
import re, sys
for line in sys.stdin:
    f = line.split(" ")
    tags = [t for t in f if t.startswith("T")][0][1:]
    name = ""
    for kv in tags.split(","):
        if kv.startswith("name="):
            name = re.sub(r"%([0-9a-fA-F]+)%", lambda m: chr(int(m.group(1), 16)), kv[5:])
    print(sys.argv[1] + "\t" + f[0][1:] + "\t" + name)
' "$class"
done > "$here/monaco_osmium_roads.txt"
# monaco_osmium_pois.txt: "value count" of the nodes osmium-tool counts per amenity value of the table.
for value in $(awk '$1 == "amenity" { print $2 }' "$layers"); do
    n=$(osmium tags-filter -R -O -f opl -o - "$osm" "n/amenity=$value" | grep -c '^n' || true)
    echo "$value $n"
done > "$here/monaco_osmium_pois.txt"
# monaco_cs2cs_pois.txt: "longitude latitude x y" of those nodes, projected by cs2cs to UTM 32 on WGS 84.
lonlat=$(mktemp)
for value in $(awk '$1 == "amenity" { print $2 }' "$layers"); do
    osmium tags-filter -R -O -f opl -o - "$osm" "n/amenity=$value" | grep '^n' |
        sed -E 's/.* x([-0-9.]+) y([-0-9.]+).*/\1 \2/'
done > "$lonlat"
cs2cs -f %.6f +proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +datum=WGS84 "$lonlat" |
    paste -d ' ' "$lonlat" - | awk '{ print $1, $2, $3, $4 }' > "$here/monaco_cs2cs_pois.txt"
rm -f "$lonlat"
