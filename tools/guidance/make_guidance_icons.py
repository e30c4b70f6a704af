#!/usr/bin/env python3
"""Draws the guidance icon packs the program ships, from simple shapes, so every run gives the same files:

  data/symbols/navigation.zip        one PNG per manoeuvre icon name, and the "signpost..." symbols
  data/symbols/navigation_night.zip  the same icons in night colours
  data/symbols/icons_lanes.zip       the lane row's icons: li-a.png ... li-z.png and li-aS.png ... li-zS.png
                                     (32 x 32, the lane's arrow; "S" the lane to take), li-1.png ... li-9.png,
                                     li-(.png and li-).png (4 x 32, the marks between lanes and of lanes left out)

The packs are committed; run this again after the icon list changes. Needs only Python 3."""
import math
import os
import struct
import zipfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "data", "symbols")
SIZE = 48


def png(w, h, pixels):
    """An RGBA PNG from rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside_polygon(x, y, poly):
    c = False
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c


def arrow(angle_deg, shaft_from=(24, 44)):
    """An arrow from the bottom centre up, then turned by the angle (degrees, positive right)."""
    a = math.radians(angle_deg)
    bx, by = 24, 24  # the bend
    dx, dy = math.sin(a), -math.cos(a)
    tip = (bx + dx * 18, by + dy * 18)
    px, py = -dy, dx
    head = [(tip[0] + dx * 2, tip[1] + dy * 2), (tip[0] - dx * 9 + px * 8, tip[1] - dy * 9 + py * 8),
            (tip[0] - dx * 9 - px * 8, tip[1] - dy * 9 - py * 8)]
    segs = [(shaft_from, (bx, by)), ((bx, by), (tip[0] - dx * 6, tip[1] - dy * 6))]

    def ink(x, y):
        if inside_polygon(x, y, head):
            return True
        for (x1, y1), (x2, y2) in segs:
            vx, vy = x2 - x1, y2 - y1
            t = max(0.0, min(1.0, ((x - x1) * vx + (y - y1) * vy) / (vx * vx + vy * vy)))
            if math.hypot(x - (x1 + t * vx), y - (y1 + t * vy)) <= 3.5:
                return True
        return False

    return ink


def ring(exits, direction=None, clockwise=False):
    """A roundabout: a ring, the exits as dots, the exit taken as an arrow."""
    def ink(x, y):
        d = math.hypot(x - 24, y - 24)
        if 11 <= d <= 15:
            return True
        if direction is not None:
            return arrow(direction, (24, 39))(x, y) and d > 15
        for k in range(exits):
            ang = math.radians((-1 if clockwise else 1) * (45 + k * 40))
            cx, cy = 24 + math.sin(ang) * 20, 24 - math.cos(ang) * 20
            if math.hypot(x - cx, y - cy) <= 3:
                return True
        return x > 21 and x < 27 and y > 38
    return ink


def flag(color_pole=True):
    def ink(x, y):
        return (20 <= x <= 23 and 8 <= y <= 42) or inside_polygon(x, y, [(23, 8), (40, 15), (23, 22)])
    return ink


def text_box(letter_bars):
    """A signpost plate: a box with bars standing for its text."""
    def ink(x, y):
        border = (4 <= x <= 44 and 12 <= y <= 36) and not (7 <= x <= 41 and 15 <= y <= 33)
        bars = any(10 + 8 * i <= x <= 14 + 8 * i and 19 <= y <= 29 for i in range(letter_bars))
        return border or bars
    return ink


ICONS = {
    "strait": arrow(0), "right_light": arrow(35), "right": arrow(90), "right_strong": arrow(135),
    "right_lane": arrow(20), "left_light": arrow(-35), "left": arrow(-90), "left_strong": arrow(-135),
    "left_lane": arrow(-20), "start": flag(), "end": flag(),
    "enter_hw_right": arrow(25), "right_hw_exit": arrow(45), "left_hw_exit": arrow(-45),
    "follow_hw_right": arrow(15), "follow_hw_left": arrow(-15), "now_onroad": arrow(0), "now_offroad": arrow(180),
    "continue_derecha": arrow(10), "continue_izquierda": arrow(-10),
    "permanezca_carril_izquierdo": arrow(-5), "permanezca_carril_derecho": arrow(5),
    "tome_primera_derecha": arrow(90), "tome_segunda_derecha": arrow(90), "tome_tercera_derecha": arrow(90),
    "tome_primera_izquierda": arrow(-90), "tome_segunda_izquierda": arrow(-90),
    "tome_tercera_izquierda": arrow(-90), "tome_salida_izquierda": arrow(-45), "tome_salida_derecha": arrow(45),
    "tome_coja_ferry": text_box(2), "waypoint_default": flag(),
    "Roundpoint_straight": ring(0, 0), "Roundpoint_right": ring(0, 90), "Roundpoint_left": ring(0, -90),
    "Roundpoint_Uturn": ring(0, 180), "Roundpoint_straight_L": ring(0, 0, True),
    "Roundpoint_right_L": ring(0, 90, True), "Roundpoint_left_L": ring(0, -90, True),
    "Roundpoint_Uturn_L": ring(0, 180, True), "Roundpoint2_L": ring(2, None, True),
    "signpostexit": text_box(2), "signpostcentre": text_box(3), "signpostairport": text_box(1),
    "signpostmotorway": text_box(4),
}
for n in range(1, 9):
    ICONS["Roundpoint_%d" % n] = ring(n)


def draw(ink, fg, bg, size=SIZE):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.append(fg if ink(x + 0.5, y + 0.5) else bg)
        rows.append(row)
    return png(size, size, rows)


def write_zip(name, members):
    path = os.path.join(OUT, name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for member, data in sorted(members.items()):
            info = zipfile.ZipInfo(member, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


LANE = 32  # the lane row's cell: wide icons LANE x LANE, narrow ones 4 x LANE


def polyline_ink(points, head_at_end=True, width=3.5):
    """A line through the points (48-pixel grid) with an arrow head at its end."""
    (x1, y1), (x2, y2) = points[-2], points[-1]
    d = math.hypot(x2 - x1, y2 - y1)
    dx, dy = (x2 - x1) / d, (y2 - y1) / d
    px, py = -dy, dx
    tip = (x2 + dx * 2, y2 + dy * 2)
    head = [tip, (x2 - dx * 9 + px * 8, y2 - dy * 9 + py * 8), (x2 - dx * 9 - px * 8, y2 - dy * 9 - py * 8)]
    segs = list(zip(points[:-1], points[1:]))
    segs[-1] = (segs[-1][0], (x2 - dx * 6, y2 - dy * 6))

    def ink(x, y):
        if head_at_end and inside_polygon(x, y, head):
            return True
        for (ax, ay), (bx, by) in segs:
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            if math.hypot(x - (ax + t * vx), y - (ay + t * vy)) <= width:
                return True
        return False
    return ink


def u_turn():
    """Up, over the top to the left and down again."""
    arc = [(21 + 9 * math.cos(math.radians(a)), 18 - 9 * math.sin(math.radians(a))) for a in range(0, 181, 15)]
    return polyline_ink([(30, 44)] + arc + [(12, 34)])


# The arrow of each lane letter the map writes (the road network's lane codes): through, slight, normal and
# sharp turns to each side, a U-turn, lanes that merge into the next one; the other letters are lanes
# without arrows.
LANE_ARROWS = {
    "a": arrow(0), "b": arrow(45), "c": arrow(-45), "d": arrow(90), "e": arrow(-90),
    "f": polyline_ink([(17, 44), (17, 12), (33, 28)]), "g": polyline_ink([(31, 44), (31, 12), (15, 28)]), "h": u_turn(), "i": polyline_ink([(16, 44), (16, 30), (32, 14)]),
    "j": polyline_ink([(32, 44), (32, 30), (16, 14)]),
}


def no_arrow(x, y):
    return 21 <= x <= 27 and 10 <= y <= 44


def lane(letter, taken):
    """A lane's icon, LANE pixels square, drawn on the 48-pixel grid of the manoeuvre icons."""
    ink = LANE_ARROWS.get(letter, no_arrow)
    scale = 48.0 / LANE
    colour = (255, 255, 255, 255) if taken else (150, 150, 150, 255)
    rows = [[colour if ink((x + 0.5) * scale, (y + 0.5) * scale) else (0, 0, 0, 0) for x in range(LANE)]
            for y in range(LANE)]
    return png(LANE, LANE, rows)


def lane_mark(kind):
    """A narrow icon: a dashed line between lanes, or dots for lanes left out of a long row."""
    def ink(x, y):
        if kind == "dots":
            return 1 <= x <= 3 and any(abs(y - c) <= 1 for c in (10, 16, 22))
        return 1 <= x <= 3 and (y % 8) < 5
    colour = (200, 200, 200, 255)
    return png(4, LANE, [[colour if ink(x, y) else (0, 0, 0, 0) for x in range(4)] for y in range(LANE)])


def main():
    os.makedirs(OUT, exist_ok=True)
    day = {n + ".png": draw(ink, (20, 60, 160, 255), (0, 0, 0, 0)) for n, ink in ICONS.items()}
    night = {n + ".png": draw(ink, (255, 210, 80, 255), (0, 0, 0, 0)) for n, ink in ICONS.items()}
    write_zip("navigation.zip", day)
    write_zip("navigation_night.zip", night)
    lanes = {}
    for c in "abcdefghijklmnopqrstuvwxyz":
        lanes["li-%s.png" % c] = lane(c, False)
        lanes["li-%sS.png" % c] = lane(c, True)
    for c in "123456789":
        lanes["li-%s.png" % c] = lane_mark("dashes")
    for c in "()":
        lanes["li-%s.png" % c] = lane_mark("dots")
    write_zip("icons_lanes.zip", lanes)


if __name__ == "__main__":
    main()
