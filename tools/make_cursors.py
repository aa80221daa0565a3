#!/usr/bin/env python3
"""Generates the program's mouse cursors (resources/GUI/NNNNS.cur).

Usage:
  make_cursors.py [RESOURCES]        write the cursor files below RESOURCES/GUI
                                     (default: the resources folder of this
                                     source tree)
  make_cursors.py --sheet FILE.png   draw every cursor of both sets, each with
                                     its hot spot marked red, into one PNG

Each cursor is a Windows cursor file: one 32 x 32 image, 32 bits with its AND
mask, the hot spot in the directory entry. File names are the cursor number
as four digits, the set letter and ".cur". Set A draws black shapes with a
thin white edge; set B draws the same shapes 1.45 times larger (about the hot
spot, so the hot spot stays where it is), white on a thick black edge, as the
cursor-set pictures of the settings dialog show.

  number     picture                                    hot spot
  2001       pointing hand (clickable picture, row)     finger tip
  2002       pointing hand with a menu mark (right      finger tip
             click opens a menu)
  2003       circle with a slash (cannot be used)       centre
  2004       cross-hair with a stitch (on a laid stitch) centre
  2005       cross-hair (start of a selection)          centre
  2006       four-way arrow (move)                      centre
  2007       turn counter-clockwise (left corner handle)  centre
  2008       turn clockwise (right corner handle)       centre
  2009       flip left-right (top/bottom middle handle) centre
  2010       flip top-bottom (left/right middle handle) centre
  2011       mirror about "/" (top-left cell handle)    centre
  2012       mirror about "\\" (top-right cell handle)   centre
  2013       cross-hair with an empty cell (island pick over an empty
             quarter)                                   centre
  2016       left-right arrow (handle on the top ruler) centre
  2017       up-down arrow (handle on the side ruler)   centre
  2018       cross-hair with an ellipse                 centre
  2019       cross-hair with a diamond                  centre
  2020       cross-hair with a cross (delete a detail window) centre
  2021/2022  left-right arrow (left / right edge)       centre
  2023/2024  up-down arrow (top / bottom edge)          centre
  2025/2028  diagonal arrow NW-SE (top-left / bottom-right corner)  centre
  2026/2027  diagonal arrow NE-SW (top-right / bottom-left corner)  centre
  2029       arrow with a padlock (locked object)       arrow tip
  3000       arrow with a colour swatch (drag a pen onto a pen of its kind)
                                                        arrow tip
  3001       arrow, swatch and a slashed circle (onto a pen of another kind)
                                                        arrow tip
  4003       vertical cut line with its end marks       centre
  4004       horizontal cut line with its end marks     centre
  5000       up-down arrow with a bar (scroll the key)  centre
  5001       pencil                                     pencil point
  0602       cross-hair with a zigzag (automatic back stitch)  cross centre
  0101/0102  cross-hair with a cross stitch; with a line under it (line and
             shape modes)                               cross centre
  0200..0500 cross-hair with a three-quarter, half, quarter and petite
             stitch                                     cross centre
  0700/0800  cross-hair with a knot / a bead            cross centre
  1300       cross-hair with a tipped paint pot (fill)  cross centre
  1400       dropper (colour picker)                    dropper tip
  2014/2015  arrow pointing down at the top ruler / right at the side
             ruler                                      arrow point
  6002..6013 the quilting editor's point tools: cross-hair with the mark
             of the tool (6002 move, 6003 delete, 6004/6005 insert before /
             after, 6006 arc middle point, 6007 ordinary point); 6008..6010
             the same over a point of the path (a ring round the centre),
             6011 grid offset, 6012 guide markers, 6013 pick a point
                                                        cross centre
  7000       pointing hand with a globe (banner: opens the web site)
                                                        finger tip
  4001/4002  cross-hair with a filled cell; a smaller cell and a line
             (other pattern families, freehand / line and shape modes)
                                                        cross centre
  0601B, 0603B..0607B  set B of the back-stitch cursors (cross-hair and the
             stitch line of the mode)                   cross centre

The set A back-stitch cursors 0601A, 0603A..0607A are written by
make_skin.py and are not touched here. Pure Python (zlib only); shapes are
sampled 4 x 4 per pixel with hard edges, so every run gives the same bytes.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_skin import cur_bytes as skin_cur_bytes  # noqa: E402

SIZE = 32
SCALE_B = 1.45


# ---------------------------------------------------------------------------
# Shapes: functions (x, y) -> bool in pixel units (pixel i covers i .. i+1)

def seg(x0, y0, x1, y1, r):
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= r * r
    return inside


def disk(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w, start=0.0, end=360.0):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def poly(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                c = not c
        return c
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def head(tx, ty, dx, dy, length=4.5, half=3.5):
    """An arrow head with its point at (tx, ty) pointing along (dx, dy)."""
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    bx, by = tx - ux * length, ty - uy * length
    return poly([(tx, ty), (bx - uy * half, by + ux * half), (bx + uy * half, by - ux * half)])


def double_arrow(x0, y0, x1, y1, r=0.9):
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    return [seg(x0 + ux * 3, y0 + uy * 3, x1 - ux * 3, y1 - uy * 3, r),
            head(x0, y0, -dx, -dy), head(x1, y1, dx, dy)]


C = 16.0  # centre of the picture: pixel 15 or 16 holds it; the hot spot is (15, 15)


def crosshair(cx=C, cy=C, arm=9.0, gap=2.0, r=0.55):
    return [seg(cx - arm, cy, cx - gap, cy, r), seg(cx + gap, cy, cx + arm, cy, r),
            seg(cx, cy - arm, cx, cy - gap, r), seg(cx, cy + gap, cx, cy + arm, r),
            disk(cx, cy, 0.8)]


def hand():
    # The index finger points up; the tip sits at pixel (6, 1).
    return [seg(7.0, 3.0, 7.0, 11.0, 1.6),
            seg(10.2, 9.5, 10.2, 12.0, 1.5), seg(13.2, 10.2, 13.2, 12.5, 1.45),
            seg(16.0, 11.2, 16.0, 13.5, 1.35),
            poly([(5.4, 10.0), (17.3, 11.5), (17.3, 17.0), (15.0, 21.0), (7.5, 21.0), (5.4, 17.5)]),
            seg(2.2, 12.0, 6.0, 16.5, 1.4)]


def arrow(ox=1.0, oy=1.0, k=1.0):
    pts = [(0, 0), (0, 15), (3.6, 11.6), (6.2, 17.2), (8.6, 16.2), (6.0, 10.6), (11, 10.6)]
    return [poly([(ox + x * k, oy + y * k) for x, y in pts])]


def stitch_mode(mode, hx, hy):
    """The stitch line a back-stitch creation mode makes (beside the cross)."""
    ax, ay = hx + 4.0, hy + 4.0   # top-left corner of the stitch's box
    if mode == 1:
        return [seg(ax, ay + 10, ax + 10, ay, 0.9)]
    if mode == 2:   # automatic: a zigzag
        return [seg(ax, ay + 10, ax + 3.3, ay + 3, 0.8), seg(ax + 3.3, ay + 3, ax + 6.6, ay + 10, 0.8),
                seg(ax + 6.6, ay + 10, ax + 10, ay + 3, 0.8)]
    if mode == 3:
        return [ring(ax + 5, ay + 10, 5.0, 1.6, 180, 360)]
    if mode == 4:
        return [ring(ax + 5, ay + 2, 5.0, 1.6, 0, 180)]
    if mode == 5:
        return [ring(ax + 5, ay + 5, 4.0, 1.6, 90, 270), seg(ax + 5, ay, ax + 5, ay + 10, 0.8)]
    if mode == 6:
        return [ring(ax + 5, ay + 5, 4.0, 1.6, 180, 360), seg(ax, ay + 5, ax + 10, ay + 5, 0.8)]
    # 7: straight strict, a line with its two end points
    return [seg(ax + 1, ay + 9, ax + 9, ay + 1, 0.8), disk(ax + 1, ay + 9, 1.7), disk(ax + 9, ay + 1, 1.7)]


def turn(clockwise):
    # Three quarters of a circle with the arrow head at its open end.
    shapes = [ring(C, C, 7.0, 2.0, 300, 210) if clockwise else ring(C, C, 7.0, 2.0, 330, 240), disk(C, C, 1.2)]
    if clockwise:
        a = math.radians(210)
        tx, ty = C + 7 * math.cos(a), C + 7 * math.sin(a)
        shapes.append(head(tx + 1.2, ty - 2.6, math.sin(a), -math.cos(a), 5.0, 3.6))
    else:
        a = math.radians(330)
        tx, ty = C + 7 * math.cos(a), C + 7 * math.sin(a)
        shapes.append(head(tx - 1.2, ty - 2.6, -math.sin(a), math.cos(a), 5.0, 3.6))
    return shapes


def flip(vertical_axis):
    if vertical_axis:   # mirrors left to right
        return double_arrow(C - 10, C, C + 10, C) + [rect(C - 0.6, C - 8, C + 0.6, C - 3),
                                                     rect(C - 0.6, C + 3, C + 0.6, C + 8)]
    return double_arrow(C, C - 10, C, C + 10) + [rect(C - 8, C - 0.6, C - 3, C + 0.6),
                                                 rect(C + 3, C - 0.6, C + 8, C + 0.6)]


def mirror(slash):
    # A dashed diagonal axis and the double arrow that crosses it.
    if slash:   # axis "/", arrow from top-left to bottom-right
        axis = [seg(C + 4, C - 4, C + 8, C - 8, 0.6), seg(C - 4, C + 4, C - 8, C + 8, 0.6)]
        return double_arrow(C - 7, C - 7, C + 7, C + 7) + axis
    axis = [seg(C - 4, C - 4, C - 8, C - 8, 0.6), seg(C + 4, C + 4, C + 8, C + 8, 0.6)]
    return double_arrow(C + 7, C - 7, C - 7, C + 7) + axis


def padlock(x, y):
    return [ring(x + 3.5, y + 3.0, 2.6, 1.2, 180, 360), rect(x + 0.8, y + 3.0, x + 1.6, y + 5.0),
            rect(x + 5.4, y + 3.0, x + 6.2, y + 5.0), rect(x, y + 5.0, x + 7.0, y + 11.0)]


def swatch(x, y):
    return [rect(x, y, x + 7.0, y + 7.0)]


def cut(vertical):
    if vertical:
        return [rect(C - 0.5, C - 9, C + 0.5, C + 9), head(C, C - 8, 0, 1, 3.0, 3.0),
                head(C, C + 8, 0, -1, 3.0, 3.0), rect(C - 3, C - 0.5, C + 3, C + 0.5)]
    return [rect(C - 9, C - 0.5, C + 9, C + 0.5), head(C - 8, C, 1, 0, 3.0, 3.0),
            head(C + 8, C, -1, 0, 3.0, 3.0), rect(C - 0.5, C - 3, C + 0.5, C + 3)]


def pencil():
    # The point at pixel (2, 29); the pencil runs up to the right.
    ux, uy = math.sqrt(0.5), -math.sqrt(0.5)   # along the pencil
    vx, vy = -uy, ux                           # across it
    px, py = 2.0, 30.0

    def at(a, b):
        return (px + ux * a + vx * b, py + uy * a + vy * b)
    wood = poly([at(0.5, 0), at(6, -3.2), at(6, 3.2)])
    body = poly([at(7, -3.2), at(19, -3.2), at(19, 3.2), at(7, 3.2)])
    end = poly([at(20, -3.2), at(23, -3.2), at(23, 3.2), at(20, 3.2)])
    return [wood, body, end]


CENTRE = (15, 15)
HAND_TIP = (6, 1)
ARROW_TIP = (1, 1)
BS_HOT = (7, 7)

# number -> (hot spot, shapes, scale of set B)
CURSORS = {
    2001: (HAND_TIP, hand(), SCALE_B),
    2002: (HAND_TIP, hand() + [rect(21, 21, 29, 22.4), rect(21, 24.3, 29, 25.7), rect(21, 27.6, 29, 29)], 1.2),
    2003: (CENTRE, [ring(C, C, 8.0, 2.6), seg(C - 5.6, C - 5.6, C + 5.6, C + 5.6, 1.3)], SCALE_B),
    2004: (CENTRE, crosshair(arm=7.0) + [seg(C + 3, C + 8, C + 9, C + 2, 0.9), disk(C + 3, C + 8, 1.5),
                                        disk(C + 9, C + 2, 1.5)], SCALE_B),
    2005: (CENTRE, crosshair(), SCALE_B),
    2006: (CENTRE, double_arrow(C - 10, C, C + 10, C) + double_arrow(C, C - 10, C, C + 10), 1.4),
    2007: (CENTRE, turn(False), SCALE_B),
    2008: (CENTRE, turn(True), SCALE_B),
    2009: (CENTRE, flip(True), 1.4),
    2010: (CENTRE, flip(False), 1.4),
    2011: (CENTRE, mirror(True), SCALE_B),
    2012: (CENTRE, mirror(False), SCALE_B),
    2013: (CENTRE, crosshair(arm=7.0) + [rect(C + 3, C + 3, C + 10, C + 3.9), rect(C + 3, C + 9.1, C + 10, C + 10),
                                        rect(C + 3, C + 3, C + 3.9, C + 10), rect(C + 9.1, C + 3, C + 10, C + 10)],
           SCALE_B),
    2016: (CENTRE, double_arrow(C - 10, C, C + 10, C), 1.4),
    2017: (CENTRE, double_arrow(C, C - 10, C, C + 10), 1.4),
    2018: (CENTRE, crosshair(arm=7.0) + [ring(C + 6.5, C + 6.5, 3.0, 1.2)], SCALE_B),
    2019: (CENTRE, crosshair(arm=7.0) + [poly([(C + 6.5, C + 2.5), (C + 10.5, C + 6.5), (C + 6.5, C + 10.5),
                                                (C + 2.5, C + 6.5)])], SCALE_B),
    2020: (CENTRE, crosshair(arm=7.0) + [seg(C + 4, C + 4, C + 9, C + 9, 0.9),
                                        seg(C + 9, C + 4, C + 4, C + 9, 0.9)], SCALE_B),
    2021: (CENTRE, double_arrow(C - 10, C, C + 10, C), 1.4),
    2022: (CENTRE, double_arrow(C - 10, C, C + 10, C), 1.4),
    2023: (CENTRE, double_arrow(C, C - 10, C, C + 10), 1.4),
    2024: (CENTRE, double_arrow(C, C - 10, C, C + 10), 1.4),
    2025: (CENTRE, double_arrow(C - 7.5, C - 7.5, C + 7.5, C + 7.5), 1.4),
    2026: (CENTRE, double_arrow(C + 7.5, C - 7.5, C - 7.5, C + 7.5), 1.4),
    2027: (CENTRE, double_arrow(C + 7.5, C - 7.5, C - 7.5, C + 7.5), 1.4),
    2028: (CENTRE, double_arrow(C - 7.5, C - 7.5, C + 7.5, C + 7.5), 1.4),
    2029: (ARROW_TIP, arrow() + padlock(12, 12), 1.35),
    3000: (ARROW_TIP, arrow() + swatch(12, 14), 1.35),
    3001: (ARROW_TIP, arrow() + swatch(11, 12) + [ring(21, 22, 4.0, 1.4), seg(18.3, 19.3, 23.7, 24.7, 0.7)],
           1.25),
    4003: (CENTRE, cut(True), SCALE_B),
    4004: (CENTRE, cut(False), SCALE_B),
    5000: (CENTRE, double_arrow(C, C - 10, C, C + 10) + [rect(C - 5, C - 0.6, C + 5, C + 0.6)], 1.4),
    5001: ((2, 29), pencil(), 1.2),
    602: (BS_HOT, crosshair(BS_HOT[0] + 1.0, BS_HOT[1] + 1.0, 6.0, 1.5) + stitch_mode(2, 8.0, 8.0), 1.2),
}
def tool(marks):
    """The stitch tools: the cross-hair at (7, 7) and the tool's mark below
    to the right of it, in the box 12..22."""
    return crosshair(BS_HOT[0] + 1.0, BS_HOT[1] + 1.0, 6.0, 1.5) + marks


def bucket():
    # A tipped paint pot pouring to the lower left.
    return [poly([(14, 15), (20, 11), (25, 18), (19, 22)]), seg(14, 15, 13, 21, 0.9), disk(13, 22, 1.3)]


def dropper():
    # The tip at pixel (2, 29); the glass runs up to the right, the bulb at the end.
    ux, uy = math.sqrt(0.5), -math.sqrt(0.5)
    vx, vy = -uy, ux
    px, py = 2.0, 30.0

    def at(a, b):
        return (px + ux * a + vx * b, py + uy * a + vy * b)
    return [poly([at(0.5, -0.8), at(14, -2.0), at(14, 2.0), at(0.5, 0.8)]),
            poly([at(14, -3.5), at(16, -3.5), at(16, 3.5), at(14, 3.5)]),
            disk(*at(20.5, 0), 3.6)]


CROSS_MARK = [seg(12, 12, 21, 21, 0.9), seg(21, 12, 12, 21, 0.9)]
TOOL_CURSORS = {
    101: tool(CROSS_MARK),
    102: tool(CROSS_MARK + [seg(12, 25, 27, 25, 0.8), disk(12, 25, 1.4), disk(27, 25, 1.4)]),
    200: tool([seg(12, 21, 21, 12, 0.9), seg(12, 12, 16.5, 16.5, 0.9)]),   # three-quarter stitch
    300: tool([seg(12, 21, 21, 12, 0.9)]),                               # half stitch
    400: tool([seg(12, 21, 16.5, 16.5, 0.9), rect(12, 12, 21, 12.6), rect(20.4, 12, 21, 21)]),  # quarter
    500: tool([seg(12, 21, 16, 17, 0.8), seg(12, 17, 16, 21, 0.8), rect(12, 12, 21, 12.6),
               rect(20.4, 12, 21, 21)]),                                 # petite stitch
    700: tool([disk(17, 17, 3.2)]),                                      # French knot
    800: tool([ring(17, 17, 3.5, 2.2)]),                                 # bead
    1300: tool(bucket()),
    4001: tool([rect(12, 12, 21, 21)]),                                  # one cell
    4002: tool([rect(12, 12, 18, 18), seg(12, 25, 27, 25, 0.8), disk(12, 25, 1.4), disk(27, 25, 1.4)]),
}
for _number, _shapes in TOOL_CURSORS.items():
    CURSORS[_number] = (BS_HOT, _shapes, 1.2)
CURSORS[1400] = ((2, 29), dropper(), 1.2)
def q_tool(marks, hot_point=False):
    """The quilting editor's point tools: the cross-hair and the tool's mark;
    over a point of the path a ring round the cross's centre as well."""
    shapes = tool(marks)
    if hot_point:
        shapes.append(ring(BS_HOT[0] + 1.0, BS_HOT[1] + 1.0, 3.2, 1.1))
    return shapes


PLUS = [seg(13, 17, 21, 17, 0.8), seg(17, 13, 17, 21, 0.8)]
QUILT_CURSORS = {
    6002: q_tool(double_arrow(11, 18, 25, 18, 0.7) + double_arrow(18, 11, 18, 25, 0.7)),  # move a point
    6003: q_tool([seg(13, 13, 21, 21, 0.9), seg(21, 13, 13, 21, 0.9)]),          # delete a point
    6004: q_tool(PLUS + [head(23, 26, -1, 0, 3.5, 2.5), rect(23, 25.4, 27, 26.6)]),  # insert before
    6005: q_tool(PLUS + [head(27, 26, 1, 0, 3.5, 2.5), rect(20, 25.4, 24, 26.6)]),   # insert after
    6006: q_tool([ring(18, 22, 6.0, 1.6, 180, 360), disk(18, 16, 1.8)]),          # make an arc middle point
    6007: q_tool([seg(12, 20, 24, 14, 0.8), rect(16.5, 15.5, 20.5, 19.5)]),       # make an ordinary point
    6008: q_tool(PLUS + [head(23, 26, -1, 0, 3.5, 2.5), rect(23, 25.4, 27, 26.6)], True),
    6009: q_tool(PLUS + [head(27, 26, 1, 0, 3.5, 2.5), rect(20, 25.4, 24, 26.6)], True),
    6010: q_tool([ring(18, 22, 6.0, 1.6, 180, 360), disk(18, 16, 1.8)], True),
    6011: q_tool([rect(12, 15, 25, 15.8), rect(12, 20, 25, 20.8), rect(15, 12, 15.8, 25),
                  rect(20, 12, 20.8, 25)], True),                                # snap-grid offset
    6012: q_tool([seg(12, 24, 14, 22, 0.6), seg(16, 20, 18, 18, 0.6), seg(20, 16, 22, 14, 0.6),
                  seg(24, 12, 26, 10, 0.6)], True),                               # guide markers
    6013: q_tool([disk(18, 18, 2.2), ring(18, 18, 5.0, 1.0)]),                    # pick a point
}
for _number, _shapes in QUILT_CURSORS.items():
    CURSORS[_number] = (BS_HOT, _shapes, 1.2)
# The rulers: an arrow pointing at the ruler's scale, down for the top ruler
# and right for the side one, its point the hot spot.
CURSORS[2014] = ((15, 24), [head(16, 25, 0, 1, 7.0, 5.0), rect(15.2, 8, 16.8, 19)], 1.25)
CURSORS[2015] = ((24, 15), [head(25, 16, 1, 0, 7.0, 5.0), rect(8, 15.2, 19, 16.8)], 1.25)
# The banner: the pointing hand with a small globe (it opens the web site).
CURSORS[7000] = (HAND_TIP, hand() + [ring(24, 24, 5.0, 1.3), rect(18.5, 23.4, 29.5, 24.6),
                                     rect(23.4, 18.5, 24.6, 29.5)], 1.2)
# The back-stitch cursors of set B (set A comes from make_skin.py).
BACK_STITCH_B = {601: 1, 603: 3, 604: 4, 605: 5, 606: 6, 607: 7}


def back_stitch(mode):
    return crosshair(BS_HOT[0] + 1.0, BS_HOT[1] + 1.0, 6.0, 1.5) + stitch_mode(mode, 8.0, 8.0)


# ---------------------------------------------------------------------------
# Rendering

def render(shapes, hot, set_b, scale):
    """Rows of 0 (transparent), 1 (ink) and 2 (edge) for one cursor."""
    k = scale if set_b else 1.0
    hx, hy = hot[0] + 0.5, hot[1] + 0.5
    n = 4
    ink = [[False] * SIZE for _ in range(SIZE)]
    for py in range(SIZE):
        for px in range(SIZE):
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n - hx) / k + hx
                    y = (py + (sy + 0.5) / n - hy) / k + hy
                    if any(s(x, y) for s in shapes):
                        hits += 1
            ink[py][px] = hits * 2 >= n * n
    edge_r = 2 if set_b else 1
    out = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            if ink[py][px]:
                row.append(1)
                continue
            near = False
            for dy in range(-edge_r, edge_r + 1):
                for dx in range(-edge_r, edge_r + 1):
                    qx, qy = px + dx, py + dy
                    if 0 <= qx < SIZE and 0 <= qy < SIZE and ink[qy][qx]:
                        near = True
            row.append(2 if near else 0)
        out.append(row)
    return out


def colours(set_b):
    # (ink, edge) as (r, g, b)
    return ((255, 255, 255), (0, 0, 0)) if set_b else ((0, 0, 0), (255, 255, 255))


def cur_bytes(cells, hot, set_b):
    ink, edge = colours(set_b)
    rows = []
    for row in cells:
        r = bytearray()
        for v in row:
            r += bytes((0, 0, 0, 0)) if v == 0 else bytes((*(ink if v == 1 else edge), 255))
        rows.append(bytes(r))
    return skin_cur_bytes(SIZE, rows, hot)


def all_cursors():
    """(file name, cells, hot, set B) for every file this script writes."""
    out = []
    for number, (hot, shapes, scale) in CURSORS.items():
        for set_b in (False, True):
            name = "%04d%s.cur" % (number, "B" if set_b else "A")
            out.append((name, render(shapes, hot, set_b, scale), hot, set_b))
    for number, mode in BACK_STITCH_B.items():
        out.append(("%04dB.cur" % number, render(back_stitch(mode), BS_HOT, True, 1.2), BS_HOT, True))
    return out


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def png_bytes(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def sheet(path):
    """Both sets side by side per number, drawn 3 times larger on grey."""
    items = all_cursors()
    z, cell = 3, SIZE * 3 + 8
    cols = 8
    rows_n = (len(items) + cols - 1) // cols
    w, h = cols * cell, rows_n * cell
    img = [bytearray((150, 150, 150) * w) for _ in range(h)]
    for i, (name, cells, hot, set_b) in enumerate(items):
        ox, oy = (i % cols) * cell + 4, (i // cols) * cell + 4
        ink, edge = colours(set_b)
        for y in range(SIZE):
            for x in range(SIZE):
                v = cells[y][x]
                c = (170, 170, 170) if v == 0 else (ink if v == 1 else edge)
                if (x, y) == tuple(hot):
                    c = (255, 0, 0)
                for dy in range(z):
                    for dx in range(z):
                        p = 3 * (ox + x * z + dx)
                        img[oy + y * z + dy][p:p + 3] = bytes(c)
    write(path, png_bytes(w, h, img))
    print("\n".join("%d: %s" % (i, it[0]) for i, it in enumerate(items)))


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--sheet":
        sheet(sys.argv[2])
        return
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    for name, cells, hot, set_b in all_cursors():
        write(os.path.join(root, "GUI", name), cur_bytes(cells, hot, set_b))


if __name__ == "__main__":
    main()
