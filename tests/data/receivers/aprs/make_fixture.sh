#!/bin/sh
# Rewrites decoded.txt: the positions direwolf's decode_aprs (Debian direwolf 1.6) reads from each monitor
# line of lines.txt, one "latitude longitude" line (decimal degrees, 6 decimals) per input line, in order.
#   decode_aprs < lines.txt
set -e
cd "$(dirname "$0")"
decode_aprs < lines.txt | sed 's/\x1b\[[0-9;]*[A-Za-z]//g' | python3 -c '
import re, sys
for l in sys.stdin:
    m = re.match(r"([NS]) (\d+) ([\d.]+), ([EW]) (\d+) ([\d.]+)", l.strip())
    if not m: continue
    lat = int(m.group(2)) + float(m.group(3)) / 60
    lon = int(m.group(5)) + float(m.group(6)) / 60
    if m.group(1) == "S": lat = -lat
    if m.group(4) == "W": lon = -lon
    print("%.6f %.6f" % (lat, lon))
' > decoded.txt
