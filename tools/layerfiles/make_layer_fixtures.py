#!/usr/bin/env python3
"""Writes the binary layer files of versions 1 to 17 that the layer file tests read.

The program writes only the newest version, so the older ones are made here, independently of the
engine's writer, from the layout of each version. Every file holds the same tree: layer 7 "Roads|Carreteras"
with every field set (and, from version 12, one sub-layer 8 "Lanes"), then layer 9 "Paths", hidden; from
version 10 layer 9 is the current one; from version 16 the file header carries the language list "XX,YY".

    tools/layerfiles/make_layer_fixtures.py tests/data/layers
"""
import struct
import sys
from pathlib import Path


def text(s):
    b = s.encode("latin-1")
    return struct.pack("<H", len(b)) + b + b"\0"


def layer(v, id_, line, fill, visible, name, sub=None, full=True):
    out = struct.pack("<iIIBd", id_, line, fill, visible, 0.5 if full else 0.0)
    if v >= 2:
        out += text(name)
    if v >= 3:
        out += struct.pack("<d", (128 if full else 255) * (1.0 / 255.0))
    if v >= 4:
        out += struct.pack("<b", 1 if full else 0)
    if v >= 5:
        out += struct.pack("<bd", 3 if full else 1, 2.5 if full else 0.0)
    if v >= 6:
        out += struct.pack("<h", 2 if full else 0)
    if v >= 7:
        out += struct.pack("<d", 0.01 if full else 0.0) + text("")
    if v >= 8:
        out += struct.pack("<B", 2 if full else 0)
    if v >= 9:
        out += struct.pack("<f", 27.5 if full else 0.0)
    if v >= 11:
        out += struct.pack("<i", 3001 if full else -1)
    if v >= 12:
        if sub is None:
            out += b"\0"
        else:
            out += b"\1" + sub
    if v >= 13:
        out += struct.pack("<B", 0 if full else 1)
    if v >= 14:
        out += struct.pack("<B", 0 if full else 1)
    if v >= 15:
        out += struct.pack("<b", -3 if full else 0)
    if v >= 17:
        out += struct.pack("<i", 42 if full else 0)
    return out


def set_block(v, layers, current):
    out = struct.pack("<iI", v, len(layers)) + b"".join(layers)
    if v >= 10:
        out += struct.pack("<i", current)
    return out


def layer_file(v):
    sub = set_block(v, [layer(v, 8, 0x000000FF, 0x0000FF00, 1, "Lanes", full=False)], -1) if v >= 12 else None
    block = set_block(v, [
        layer(v, 7, 0x00112233, 0x00445566, 1, "Roads|Carreteras", sub),
        layer(v, 9, 0x00000000, 0x00FFFFFF, 0, "Paths", full=False),
    ], 9)
    if v < 16:
        return block
    return struct.pack("<i", v) + text("XX,YY") + block


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "tests/data/layers")
    folder.mkdir(parents=True, exist_ok=True)
    for v in range(1, 18):
        (folder / f"v{v:02d}.qlayb").write_bytes(layer_file(v))


if __name__ == "__main__":
    main()
