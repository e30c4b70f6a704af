#!/bin/sh
# Remakes the peers' answers of the vector map search tests:
#   tests/data/vectormaps/make_search_fixtures.sh
# monaco_restaurants_geod.txt: "longitude latitude metres name" of every named restaurant node that
# osmium-tool finds in the extract, with the geodesic distance GeographicLib's GeodSolve (WGS 84) gives
# from the search point at Place du Casino (43.7399 N, 7.4275 E).
set -e
here=$(dirname "$0")
osm="$here/../routing/monaco.osm.gz"
lat=43.7399
lon=7.4275
osmium tags-filter -R -O -f opl -o - "$osm" "n/amenity=restaurant" | grep '^n' | python3 -c '
import re, sys
for line in sys.stdin:
    f = line.rstrip("\n").split(" ")
    tags = [t for t in f if t.startswith("T")][0][1:]
    name = ""
    for kv in tags.split(","):
        if kv.startswith("name="):
            name = re.sub(r"%([0-9a-fA-F]+)%", lambda m: chr(int(m.group(1), 16)), kv[5:])
    x = [t for t in f if t.startswith("x")][0][1:]
    y = [t for t in f if t.startswith("y")][0][1:]
    if name:
        print(x, y, name, sep="\t")
' > "$here/restaurants.tmp"
cut -f1,2 "$here/restaurants.tmp" | awk -v lat=$lat -v lon=$lon '{ print lat, lon, $2, $1 }' |
    GeodSolve -i -p 3 | awk '{ print $3 }' > "$here/restaurants_m.tmp"
paste "$here/restaurants.tmp" "$here/restaurants_m.tmp" | awk -F '\t' '{ print $1 "\t" $2 "\t" $4 "\t" $3 }' \
    > "$here/monaco_restaurants_geod.txt"
rm -f "$here/restaurants.tmp" "$here/restaurants_m.tmp"
