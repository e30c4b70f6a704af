#!/bin/sh
# Rewrites <file>.unicsv for the track samples of this folder: the fixes gpsbabel reads from each
# (number, latitude, longitude, altitude in metres, UTC date and time), which the track reader tests
# compare with what the program opens. Commands (gpsbabel 1.8, run from this folder):
#   gpsbabel -t -i igc -f FILE -o unicsv -F FILE.unicsv      for the IGC logs
#   gpsbabel -t -i ozi -f FILE -o unicsv -F FILE.unicsv      for the OziExplorer track
set -e
cd "$(dirname "$0")"
for f in 27GLQKF3.igc 92GV66G1.igc igc2.igc; do
    gpsbabel -t -i igc -f "$f" -o unicsv -F "$f.unicsv"
done
gpsbabel -t -i ozi -f 20070813_short.plt -o unicsv -F 20070813_short.plt.unicsv
