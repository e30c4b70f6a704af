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
ASAN_OPTIONS=detect_leaks=0 "$1/tools/vectormap/make_vmap" --data "$1/data" --icons "$1/data/symbols/poi_icons.zip" \
    "$layers" "$osm" "$here/monaco.mpvf"
cp "$here/monaco.mpvf" "$here/monaco.qlay" "$here/../../../data/maps/"
# monaco_osmium_roads.txt: "class way-id name" of every way osmium-tool selects per road class of the
# table (names as osmium's OPL writes them, %-escapes decoded).
for class in $(awk '$1 == "highway" && $4 == "line" { print $2 }' "$layers"); do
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
for value in $(awk '$1 == "amenity" && $4 == "point" { print $2 }' "$layers"); do
    n=$(osmium tags-filter -R -O -f opl -o - "$osm" "n/amenity=$value" | grep -c '^n' || true)
    echo "$value $n"
done > "$here/monaco_osmium_pois.txt"
# monaco_cs2cs_pois.txt: "longitude latitude x y" of those nodes, projected by cs2cs to UTM 32 on WGS 84.
lonlat=$(mktemp)
for value in $(awk '$1 == "amenity" && $4 == "point" { print $2 }' "$layers"); do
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
# monaco_osmium_classes.txt: "layer count" of the objects of every layer of the table as osmium-tool sees the
# extract: osmium export gives the geometries (points of nodes; closed ways as lines and as areas; areas of
# multipolygon relations with their rings assembled), and each object takes the first line of the table
# that matches it, as the writer does: a point its point line, a way or area the first line or area line
# (an open way matching an area line is nothing, a closed way matching a line is a line), each polygon of
# a multipolygon one object, and an area that also matches a point line a point of that layer. Borders (from the boundary relations' ways) and
# the layers only the writer's rules make are not counted here; the test says which.
osmium export -O -f geojsonseq -a type,id "$osm" -o - | python3 -c '
import json, sys
capas = []
for linea in open(sys.argv[1]):
    if not linea.strip() or linea.startswith("#"):
        continue
    c = linea.split()
    capas.append((c[0], c[1], int(c[2], 0), c[3]))
def clasifica(tags, punto):
    for clave, valor, capa, tipo in capas:
        if (tipo == "point") != punto:
            continue
        if clave in tags and (valor == "*" or tags[clave] == valor):
            return capa, tipo
    return None, None
por_objeto = {}
for linea in sys.stdin:
    linea = linea.strip().lstrip("\x1e")
    if not linea:
        continue
    f = json.loads(linea)
    p = f["properties"]
    clave = (p.pop("@type"), p.pop("@id"))
    por_objeto.setdefault(clave, []).append((f["geometry"], p))
cuenta = {}
def suma(capa, n=1):
    cuenta[capa] = cuenta.get(capa, 0) + n
for (tipo, ident), formas in por_objeto.items():
    tags = formas[0][1]
    # osmium export drops the "type" tag of relations: its boundary relations are those with "boundary".
    if tipo == "relation" and "boundary" in tags:
        continue
    geo = {g["type"]: g for g, _ in formas}
    if "Point" in geo:
        capa, _ = clasifica(tags, True)
        if capa is not None:
            suma(capa)
        continue
    capa, clase = clasifica(tags, False)
    area = geo.get("MultiPolygon")
    if clase == "area" and area:
        suma(capa, len(area["coordinates"]))
    elif clase == "line" and ("LineString" in geo or tipo == "way"):
        suma(capa)
    if area:
        capa_punto, _ = clasifica(tags, True)
        if capa_punto is not None:
            suma(capa_punto)
for capa in sorted(cuenta):
    print("0x%04X %d" % (capa, cuenta[capa]))
' "$layers" > "$here/monaco_osmium_classes.txt"
