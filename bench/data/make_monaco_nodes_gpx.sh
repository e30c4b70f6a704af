#!/bin/sh
# Writes monaco_nodes_1000.gpx: 1,000 waypoints, the first 1,000 nodes (in id order) of the Monaco
# OpenStreetMap extract tests/data/routing/monaco.osm.gz, each named by its "name" tag or "node <id>".
# Made for the page benchmark (e2e_pages_bench): a waypoint list for the data tree to expand.
# Needs osmium (Debian package osmium-tool). Run from anywhere; writes beside this script.
# Data © OpenStreetMap contributors, ODbL 1.0 (see COPYING beside this script).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
osm="$here/../../tests/data/routing/monaco.osm.gz"
osmium cat -t node -f opl "$osm" -o - | sort -t' ' -k1.2n | head -n 1000 | python3 -c '
import sys
from xml.sax.saxutils import escape, quoteattr
def unopl(s):
    # OPL escapes characters as %hex%.
    out, i = [], 0
    while i < len(s):
        if s[i] == "%":
            j = s.index("%", i + 1)
            out.append(chr(int(s[i + 1:j], 16)))
            i = j + 1
        else:
            out.append(s[i])
            i += 1
    return "".join(out)
print("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
print("<gpx version=\"1.1\" creator=\"make_monaco_nodes_gpx.sh (osmium)\" xmlns=\"http://www.topografix.com/GPX/1/1\">")
print("<metadata><copyright author=\"OpenStreetMap contributors\"><license>https://opendatacommons.org/licenses/odbl/1-0/</license></copyright></metadata>")
for line in sys.stdin:
    f = {p[0]: p[1:] for p in line.split()}
    tags = {}
    for kv in filter(None, f.get("T", "").split(",")):
        k, _, v = kv.partition("=")
        tags[unopl(k)] = unopl(v)
    name = tags.get("name", "node " + f["n"])
    print("<wpt lat=%s lon=%s><name>%s</name></wpt>" % (quoteattr(f["y"]), quoteattr(f["x"]), escape(name)))
print("</gpx>")
' > "$here/monaco_nodes_1000.gpx"
