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
# monaco_osmium_streets.txt: the names of the named highway ways that osmium-tool finds in the
# municipality of Monaco (relation 2220322; a way with one node inside counts: the "complete_ways" strategy),
# one a line, sorted, %-escapes decoded.
tmp=$(mktemp -d)
# The relation's quarters (its member relations) are left out of the polygon: overlapping rings of one
# polygon would cancel each other.
osmium getid -r -O -f osm "$osm" r2220322 -o "$tmp/all.osm"
quarters=$(osmium getid -O -f opl "$osm" r2220322 -o - | tr ' ,' '\n\n' | sed -n 's/^[Mm]*r\([0-9]*\)@.*/r\1/p')
osmium removeid -O -f osm "$tmp/all.osm" $quarters -o "$tmp/boundary.osm"
osmium extract -O -p "$tmp/boundary.osm" -s complete_ways "$osm" -o "$tmp/inside.osm.pbf"
osmium tags-filter -O -R "$tmp/inside.osm.pbf" w/highway -o "$tmp/highways.osm.pbf"
osmium tags-filter -O -R -f opl "$tmp/highways.osm.pbf" w/name -o - | grep '^w' |
    python3 -c '
import re, sys
names = set()
for line in sys.stdin:
    tags = [t for t in line.split(" ") if t.startswith("T")][0][1:]
    for kv in tags.split(","):
        if kv.startswith("name="):
            names.add(re.sub(r"%([0-9a-fA-F]+)%", lambda m: chr(int(m.group(1), 16)), kv[5:]))
for n in sorted(names):
    print(n)
' > "$here/monaco_osmium_streets.txt"
# monaco_osmium_poi_tags.txt: osmium-tool's "count key value" of the amenity, shop and tourism tags
# of the named nodes (the POIs of the address index).
osmium tags-filter -O -R "$osm" n/name -o "$tmp/named.osm.pbf"
osmium tags-count "$tmp/named.osm.pbf" 'amenity=*' 'shop=*' 'tourism=*' | tr -d '"' > "$here/monaco_osmium_poi_tags.txt"
rm -rf "$tmp"
