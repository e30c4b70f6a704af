#!/usr/bin/env python3
"""Draws the line-style pattern pictures and packs them as LineStyles.zip.

Usage: make_linestyles.py OUTPUT.zip

Each member is "N-Name.bmp": N is the style id (slot N - 1), Name the style's name; the larger
pictures of a style are "N-Name Hpx.bmp". A picture runs
along the line in x and across it in y; its height (1, 2, 4, 8, 16 or 32) is the pen width it
serves, and a style may have one picture per height. Pixels are grey levels read as a mask: black
is ink, white is transparent. Pictures are 8-bit BMP files with a grey palette, bottom-up rows.
"""
import os
import struct
import sys
import zipfile

INK, CLEAR = 0, 255


def bmp8(width, height, rows):
    """An 8-bit grey BMP from rows of grey levels, top row first."""
    stride = (width + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        pixels += bytes(row) + bytes(stride - width)
    palette = b"".join(struct.pack("<BBBB", g, g, g, 0) for g in range(256))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    return header + info + palette + bytes(pixels)


def picture(width, height, ink):
    """Rows of a picture whose pixel (x, y) is ink when ink(x, y) is true."""
    return [[INK if ink(x, y) else CLEAR for x in range(width)] for y in range(height)]


def border(h):
    # A solid line with a row of ticks on one side: administrative borders.
    return picture(4 * h, h, lambda x, y: y >= h // 2 or (x % (2 * h)) < h // 2)


def railway(h):
    # Two rails with sleepers across them.
    return picture(2 * h, h, lambda x, y: y == 0 or y == h - 1 or (x % h) < max(1, h // 4))


def fence(h):
    # A centre line with posts.
    return picture(3 * h, h, lambda x, y: abs(2 * y - (h - 1)) <= max(1, h // 4) or (x % (3 * h)) < max(1, h // 4))


def dots(h):
    # Round dots one width apart.
    r = h / 2.0
    return picture(2 * h, h, lambda x, y: (x % (2 * h) + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r)


def cliff(h):
    # A line along the top edge with teeth hanging from it.
    return picture(2 * h, h, lambda x, y: y < max(1, h // 4) or (x % (2 * h)) * h < (h - y) * h and (x % (2 * h)) < h)


def arrows(h):
    # Chevrons pointing along the line: one-way tracks.
    return picture(2 * h, h, lambda x, y: abs((x % (2 * h)) - abs(2 * y - (h - 1)) // 2 - h // 2) <= max(0, h // 8))


# (id, name, drawing, heights)
STYLES = [
    (14, "Railway", railway, (8, 16)),
    (15, "Border", border, (4,)),
    (16, "Fence", fence, (4, 8, 16)),
    (17, "Dots", dots, (2, 4, 8, 16, 32)),
    (18, "Cliff", cliff, (8, 16)),
    (19, "Arrows", arrows, (8, 16, 32)),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with zipfile.ZipFile(output + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        for ident, name, draw, heights in STYLES:
            for h in heights:
                rows = draw(h)
                # The smallest picture carries the plain name: a slot is named after it.
                member = "%d-%s.bmp" % (ident, name) if h == heights[0] else "%d-%s %dpx.bmp" % (ident, name, h)
                info = zipfile.ZipInfo(member, date_time=(2026, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, bmp8(len(rows[0]), h, rows))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
