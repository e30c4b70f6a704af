#!/bin/sh
# Writes geoconvert.tsv: each coordinate text of texts.txt (as the coordinate page composes it) with the signed
# decimal degrees GeographicLib's GeoConvert reads from it (geographiclib-tools): "º" read as "d", blanks
# dropped, paired with a zero of the other axis.
#   sh make_fixture.sh > geoconvert.tsv
set -e
cd "$(dirname "$0")"
while IFS= read -r t; do
    c=$(printf '%s' "$t" | sed "s/º/d/; s/ //g")
    case "$c" in
        *N|*S) out=$(echo "$c 0E" | GeoConvert -g -p 7 | cut -d' ' -f1) ;;
        *) out=$(echo "0N $c" | GeoConvert -g -p 7 | cut -d' ' -f2) ;;
    esac
    printf '%s\t%s\n' "$t" "$out"
done < texts.txt
