#!/bin/sh
# Remakes what gpsbabel reads from the waypoint samples (names and positions the tests compare with).
# The samples are copies of /work/shared/corpus/exchange (COPYING beside them).
set -e
cd "$(dirname "$0")"
gpsbabel -i ozi -f ozi.wpt -o unicsv -F ozi.wpt.csv
gpsbabel -i ozi -f ozi-color.wpt -o unicsv -F ozi-color.wpt.csv
gpsbabel -i geo -f geocaching.loc -o unicsv -F geocaching.loc.csv
gpsbabel -i geo -f gl.loc -o unicsv -F gl.loc.csv
# ozi-alt.wpt is written by gpsbabel from the hand-made ozi-alt.gpx (an altitude, none, a date, none).
gpsbabel -i gpx -f ozi-alt.gpx -o ozi -F ozi-alt.wpt
gpsbabel -i ozi -f ozi-alt.wpt -o unicsv -F ozi-alt.wpt.csv
