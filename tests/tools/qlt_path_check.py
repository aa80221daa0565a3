#!/usr/bin/env python3
"""Independent computation of a quilting path's machine stitches.

Written from the description of the quilting path (points joined by straight
segments and circular arcs, a kind-1 point being the middle of an arc through
its neighbours), not from the program's code:

  - the first point is a stitch;
  - a straight segment from the current position c to point p is cut into
    n = max(1, floor(|p - c| / L)) equal steps (n = 1 for L = 0);
  - an arc from a through m to b (m of kind 1) is the circle through the three
    points, run from a via m to b; it is cut into n = max(1, floor(sweep * r /
    L)) equal angular steps (8 for L = 0), its last stitch exactly at b's angle;
    three points on one line are sewn as two straight segments;
  - a kind-1 point with no point after it is sewn straight.

Input (a JSON file): {"path": [[x, y, kind], ...], "stitch": L}
Output (stdout): a JSON list of [x, y] stitch positions, path units.
Also: --word FONT TEXT prints the word's points as the font description
builds them ([x, y, kind] offsets, each glyph after the last point of the one
before).
"""
import json
import math
import struct
import sys


def circle(a, m, b):
    (x1, y1), (x2, y2), (x3, y3) = a, m, b
    d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2))
    if abs(d) < 1e-9:
        return None
    ux = ((x1 * x1 + y1 * y1) * (y2 - y3) + (x2 * x2 + y2 * y2) * (y3 - y1) + (x3 * x3 + y3 * y3) * (y1 - y2)) / d
    uy = ((x1 * x1 + y1 * y1) * (x3 - x2) + (x2 * x2 + y2 * y2) * (x1 - x3) + (x3 * x3 + y3 * y3) * (x2 - x1)) / d
    return ux, uy, math.hypot(x1 - ux, y1 - uy)


def stitches(path, length):
    out = []
    if not path:
        return out
    cx, cy = path[0][0], path[0][1]
    out.append([cx, cy])

    def straight(px, py):
        nonlocal cx, cy
        n = 1 if length == 0 else max(1, int(math.floor(math.hypot(px - cx, py - cy) / length)))
        dx, dy = (px - cx) / n, (py - cy) / n
        for j in range(1, n + 1):
            out.append([cx + j * dx, cy + j * dy])
        cx, cy = px, py

    i = 1
    while i < len(path):
        x, y, kind = path[i]
        if kind == 0:
            straight(x, y)
            i += 1
        elif kind == 1:
            if i == len(path) - 1:
                straight(x, y)
                i += 1
                continue
            a = (path[i - 1][0], path[i - 1][1])
            b = (path[i + 1][0], path[i + 1][1])
            c = circle(a, (x, y), b)
            if c is None:
                straight(x, y)
                straight(*b)
                i += 2
                continue
            ux, uy, r = c
            # screen angles: counter-clockwise as seen, y down
            ang = lambda px, py: math.atan2(-(py - uy), px - ux)
            s, mm, e = ang(*a), ang(x, y), ang(*b)
            ccw_span = (e - s) % (2 * math.pi)
            m_in = (mm - s) % (2 * math.pi) < ccw_span
            sweep = ccw_span if m_in else 2 * math.pi - ccw_span
            sign = 1 if m_in else -1
            n = 8 if length == 0 else max(1, int(math.floor(sweep * r / length)))
            for j in range(1, n + 1):
                t = s + sign * sweep * j / n
                px, py = ux + r * math.cos(t), uy - r * math.sin(t)
                out.append([px, py])
                cx, cy = px, py
            i += 2
        else:
            i += 1
    return out


def word(font, text):
    data = open(font, "rb").read()
    g = struct.unpack_from("<h", data, 28)[0]
    glyphs = {}
    at = 30
    p = 0
    for _ in range(g):
        code, first, count = struct.unpack_from("<Bhh", data, at)
        glyphs[code] = (first, count)
        p = first + count - 1
        at += 5
    table = [None]
    for _ in range(p):
        x, y, k = struct.unpack_from("<ffB", data, at)
        table.append((x, y, k))
        at += 9
    pts = [(0.0, 0.0, 0)]
    prev = 0
    for ch in text.encode("cp1252"):
        if ch not in glyphs:
            continue
        first, count = glyphs[ch]
        bx, by = pts[prev][0], pts[prev][1]
        for j in range(count):
            x, y, k = table[first + j]
            pts.append((x + bx, y + by, k))
        prev = len(pts) - 1
    return [list(q) for q in pts[1:]]


if __name__ == "__main__":
    if sys.argv[1] == "--word":
        print(json.dumps(word(sys.argv[2], sys.argv[3])))
    else:
        job = json.load(open(sys.argv[1]))
        print(json.dumps(stitches(job["path"], job["stitch"])))
