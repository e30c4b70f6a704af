#!/usr/bin/env python3
"""An independent reader of the zlib form of a routing block, for the routing tests: prints every node
of the main network as "index x y link_count target:open,..." (positions as fixed-point integers of
2^31/360 units per degree, by the format's map from the cell's float bounds and the node's grid values;
targets as network node indexes).

    read_roadnet_zlib.py block.bin
"""
import math
import struct
import sys
import zlib


def fixed(q, low, high, g):
    """The format's grid-to-position map: slope in units per grid step scaled by 2^20, truncated."""
    units = 2147483648.0 / 360.0
    bl, bh = math.trunc(low * units), math.trunc(high * units)
    slope, offset = 1 << 20, 0
    if abs((bl - bh) * (1 - g)) >= 1e-5:
        slope = int((float(bh) - float(bl)) / (g - 1.0) * 1048576.0)
        offset = bl - (slope >> 20)
    return ((q * slope) >> 20) + offset


def main(path):
    b = open(path, 'rb').read()
    magic, _, _ = struct.unpack_from('<Iii', b, 0)
    assert magic == 0xFF894512, 'not a routing block'
    p = 12
    version = struct.unpack_from('<b', b, p)[0]
    nodes, _, cells = struct.unpack_from('<iii', b, p + 1)
    compression = struct.unpack_from('<i', b, p + 26)[0]
    assert compression != 8, 'series form: this reader reads the zlib form only'
    p += 30
    if version >= 56:
        count, size = struct.unpack_from('<ii', b, p)
        p += 8 + count * size
    if version >= 57:
        count, size = struct.unpack_from('<ii', b, p)
        p += 8 + max(count, 0) * size
    rec = 66 if version >= 57 else 52
    full = 16 if version <= 57 else 8
    out = []
    for c in range(cells):
        r = p + c * rec
        w, s, e, n = struct.unpack_from('<ffff', b, r)
        first, last, decoded, stored, pos = struct.unpack_from('<iiiiq', b, r + 16)
        _, _, prec_off = struct.unpack_from('<iii', b, r + 40)
        data = zlib.decompress(b[pos:pos + stored])
        assert len(data) <= decoded
        o = 0
        headers = []
        for i in range(last - first + 1):
            h = struct.unpack_from('<I', data, o)[0]
            links = (h >> 28) & 7
            compact = h >> 31
            o += 4
            targets = []
            for _ in range(links):
                if compact:
                    v = struct.unpack_from('<I', data, o)[0]
                    d = v & 0x3FFFF
                    if d & 0x20000:
                        d -= 0x40000
                    targets.append((first + i + d, (v >> 30) & 1))
                    o += 4
                else:
                    t, word = struct.unpack_from('<iH', data, o)
                    is_open = (data[o + 12] & 0x1F) != 0 if full == 16 else (word >> 12) & 1
                    targets.append((t & 0x1FFFFFF, int(is_open)))
                    o += full
            headers.append((h, targets))
        fine = prec_off > 0
        g = 16382 * 256 if fine else 16382
        for i, (h, targets) in enumerate(headers):
            qx, qy = h & 0x3FFF, (h >> 14) & 0x3FFF
            if fine:
                qx = qx * 256 + data[prec_off + 2 * i]
                qy = qy * 256 + data[prec_off + 2 * i + 1]
            out.append('%d %d %d %d %s' % (first + i, fixed(qx, w, e, g), fixed(qy, s, n, g), len(targets),
                                                ','.join('%d:%d' % t for t in targets)))
    assert len(out) == nodes
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
