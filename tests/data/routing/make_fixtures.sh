#!/bin/sh
# Remakes the road network block of Monaco with our writer (tools/roadnet), from a build folder:
#   tests/data/routing/make_fixtures.sh build/asan
# monaco_v59.roadnet: network version 59, series form, 0.01-degree cells, fine grid, zlib names.
set -e
here=$(dirname "$0")
"$1/tools/roadnet/roadnet" --version 59 "$here/monaco.osm.gz" "$here/monaco_v59.roadnet"
