#!/bin/sh
# Remakes data/demo/monaco_drive.nmea, the demonstration drive as a 1 Hz NMEA log that the replayer
# (replay_nmea.py) plays to the program, from the drive's track (data/demo/monaco_drive.gpx, made by
# make_demo.sh) and the SRTM tile over Monaco for the altitudes. Needs python3; the log is committed, so a
# fresh clone needs neither this script nor its inputs. Where gpsbabel is installed the log is read back
# with it and its point count is checked against the track's.
#   sh make_nmea.sh [N43E007.hgt.zip]   (the SRTM tile of the shared corpus by default)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
hgt=${1:-/work/shared/corpus/maps/N43E007.hgt.zip}
out=$root/data/demo/monaco_drive.nmea
python3 "$here/make_nmea.py" "$root/data/demo/monaco_drive.gpx" "$hgt" "$out"
if command -v gpsbabel > /dev/null; then
    track=$(grep -c '<trkpt' "$root/data/demo/monaco_drive.gpx")
    read_back=$(gpsbabel -i nmea -f "$out" -o gpx -F - | grep -c "<trkpt")
    echo "gpsbabel reads $read_back fixes back ($track track points)"
    [ "$read_back" -eq "$track" ]
fi
