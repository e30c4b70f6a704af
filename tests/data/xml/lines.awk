# One line per track segment and per route of a GPX file that gpsbabel wrote (one element a line):
# "trk" or "rte", the name of the track or route ("-" when it has none) and the number of its points,
# separated by tabs.
/<trk>/ { name = "-"; kind = "trk" }
/<rte>/ { name = "-"; kind = "rte"; n = 0 }
kind != "" && /<name>/ && name == "-" { s = $0; sub(/.*<name>/, "", s); sub(/<\/name>.*/, "", s); name = s }
/<trkseg>/ { n = 0 }
/<trkpt / || /<rtept / { n++ }
/<\/trkseg>/ { print "trk\t" name "\t" n }
/<\/rte>/ { print "rte\t" name "\t" n; kind = "" }
/<\/trk>/ { kind = "" }
