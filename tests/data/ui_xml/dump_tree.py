#!/usr/bin/env python3
# Writes <name>.tree for every <name>.xml here: the tree as python's xml.etree reads it.
import glob
import xml.etree.ElementTree as ET


def dump(e, depth, out):
    out.append("  " * depth + e.tag + "".join(f" [{k}={v}]" for k, v in e.attrib.items()))
    if e.text and e.text.strip():
        out.append("  " * depth + " text:" + e.text)
    for c in e:
        dump(c, depth + 1, out)
        if c.tail and c.tail.strip():
            out.append("  " * depth + " text:" + c.tail)


for path in sorted(glob.glob("*.xml")):
    out = []
    dump(ET.parse(path).getroot(), 0, out)
    with open(path[:-4] + ".tree", "w") as f:
        f.write("\n".join(out) + "\n")
