#!/usr/bin/env python3
"""Independent model of what the editing tools beside the cross stitches do
to a saved pattern: the selection lifted into a floating area, moved, turned,
flipped and dropped; back stitches, French knots and beads laid; the flood
fill of empty quarters. Written from the rules of the tools and of the
pattern format (cells of four quarters with petite marks, end points in half
cells from 0), not from the program's code.

  tool_gesture_check.py CASES_JSON

CASES_JSON: a list of cases, each
  {"name": text, "before": content file, "after": content file, "ops": [OP, ...]}
with OP one of
  ["lift", x1, y1, x2, y2]      the cells x1..x2, y1..y2 (inclusive) with the
                                back stitches, knots and beads whose points lie
                                in the rectangle (its right and bottom edge
                                lines included) leave the pattern as a piece
  ["island", column, row, all]  the island of stitched quarters joined (eight
                                ways) to the top-left quarter of the cell, of
                                its pen (of any pen with all = 1), leaves the
                                pattern as a piece the size of the island's
                                bounding cells: every cell holding a quarter of
                                it goes whole; back stitches whose two ends and
                                knots whose point lie on corners of its
                                quarters go with it when of its pen (any pen
                                with all = 1); beads only with all = 1
  ["move", dx, dy]              the piece moves by whole cells
  ["flip", leftRight]           the piece is mirrored (1 left to right)
  ["turn", clockwise]           the piece turns a quarter (1 clockwise)
  ["drop"]                      the piece is laid back: each stitched quarter
                                replaces the one under it, empty quarters leave
                                it; its stitches join the pattern's
  ["forget"]                    the piece is gone (cut, clear)
  ["copy"]                      the piece as it is now goes to the clipboard
  ["paste", x, y]               a copy of the clipboard's piece floats with
                                its top-left cell at (x, y)
  ["stitch", x1, y1, x2, y2, pen, style]   a back stitch is added
  ["knot", x, y, pen], ["bead", x, y, pen] a knot or bead replaces the one on
                                its point (of its own kind)
  ["fill", column, row, quarter, pen]      the empty quarters joined to the
                                given one along rows and columns take the pen
                                as full quarters (quarter 0 TL, 1 TR, 2 BL, 3 BR)
  ["at", what, view, points, pen]          a straight back stitch ("stitch",
                                from the first point to the last), a knot or a
                                bead (at the first point) laid with the pointer:
                                view = [OriginX, OriginY, ViewCellsX,
                                ViewCellsY], points = [[X, Y], ...] the pointer
                                as fractions of the canvas (see below); a point
                                beside the pattern lays nothing, one on its
                                border lines is a point of the pattern; a back
                                stitch whose two ends are one point lays nothing
  ["drag", view, points]        the floating piece dragged with the pointer: at
                                each point it moves by the cells the pointer
                                moved since the point before, and stops at the
                                pattern's border

A pointer fraction X (Y likewise) names the place X * ViewCellsX cells from
the view's first column (X kept within 0..1). The cell under it is the whole
part of that number (plus the origin, counted from 1); the snap point is the
cell's left edge, middle or right edge by the third of the cell that the rest
of the same number falls in. So a point on a grid line is that grid line's
corner, from either side.

Back stitches, knots and beads are compared as multisets. Prints "ok" or the
differences and exits with status 1.
"""
import copy
import json
import math
import os
import struct
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kxpat_decode  # noqa: E402
import tmformat  # noqa: E402
import transform_check as tc  # noqa: E402

QNAMES = ("tl", "tr", "bl", "br")


class Pattern:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.cells = {}           # (x, y) -> cell dict of transform_check
        self.stitches = []        # [x1, y1, x2, y2, pen, style]
        self.knots = []           # [x, y, pen]
        self.beads = []


def read(path):
    with open(path, "rb") as f:
        r = tmformat.Reader(f.read())
    kxpat_decode.header(r)
    b = kxpat_decode.body(r, True)
    p = Pattern(b["Width"], b["Height"])
    recs = b["CellRecords"]
    for i, idx in enumerate(b["Grid"]):
        if idx:
            rec = recs[idx - 1]
            c = tc.cell_from([0, 0] + list(rec))
            if not tc.cell_empty(c):
                p.cells[(i % p.w + 1, i // p.w + 1)] = c
    p.stitches = [[s["X1"], s["Y1"], s["X2"], s["Y2"], s["Pen"], s["Style"]] for s in b["BackStitches"]]
    p.knots = [[k["X"], k["Y"], k["Pen"]] for k in b["Knots"]]
    p.beads = [[k["X"], k["Y"], k["Pen"]] for k in b["Beads"]]
    return p


def f32(v):
    """v as the editor's 32-bit pointer fraction holds it."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def pointer_axis(fraction, origin, cells, size):
    """The cell (kept within one cell around the pattern) and the third of
    it that a pointer fraction names."""
    at = f32(min(max(fraction, 0.0), 1.0)) * cells
    whole = math.floor(at)
    third = min(2, math.floor(3 * (at - whole)))
    return min(max(whole + origin + 1, 0), size + 1), third


def snap_point(p, view, point):
    """The half-cell point (from 0) that the pointer names, None beside the
    pattern (its border lines belong to it)."""
    ox, oy, vx, vy = view
    c, tx = pointer_axis(point[0], ox, vx, p.w)
    r, ty = pointer_axis(point[1], oy, vy, p.h)
    hx, hy = 2 * (c - 1) + tx, 2 * (r - 1) + ty
    if c < 1 or r < 1 or not (0 <= hx <= 2 * p.w and 0 <= hy <= 2 * p.h):
        return None
    return hx, hy


def expected(case):
    p = read(case["before"])
    piece = None      # transform_check object, relative to its corner
    clip = None       # the clipboard's piece
    at = None         # (x, y) of the piece's top-left cell
    for op in case["ops"]:
        kind = op[0]
        if kind == "lift":
            x1, y1, x2, y2 = op[1:]
            w, h = x2 - x1 + 1, y2 - y1 + 1
            hx1, hy1, hx2, hy2 = 2 * (x1 - 1), 2 * (y1 - 1), 2 * x2, 2 * y2

            def inside(x, y):
                return hx1 <= x <= hx2 and hy1 <= y <= hy2

            cells = []
            for (x, y), c in list(p.cells.items()):
                if x1 <= x <= x2 and y1 <= y <= y2:
                    cells.append(tc.cell_to(x - x1 + 1, y - y1 + 1, c))
                    del p.cells[(x, y)]
            st = [s for s in p.stitches if inside(s[0], s[1]) and inside(s[2], s[3])]
            p.stitches = [s for s in p.stitches if s not in st]
            kn = [k for k in p.knots if inside(k[0], k[1])]
            p.knots = [k for k in p.knots if k not in kn]
            bd = [k for k in p.beads if inside(k[0], k[1])]
            p.beads = [k for k in p.beads if k not in bd]
            dx, dy = 2 * (x1 - 1), 2 * (y1 - 1)
            piece = {"width": w, "height": h, "cells": cells,
                     "stitches": [[s[0] - dx, s[1] - dy, s[2] - dx, s[3] - dy, s[4], s[5]] for s in st],
                     "knots": [[k[0] - dx, k[1] - dy, k[2]] for k in kn],
                     "beads": [[k[0] - dx, k[1] - dy, k[2]] for k in bd]}
            at = (x1, y1)
        elif kind == "island":
            col, row, allpens = op[1:]

            def qpen(qx, qy):
                c = p.cells.get((qx // 2 + 1, qy // 2 + 1))
                return c[QNAMES[qx % 2 + 2 * (qy % 2)]][0] if c else 0

            start = (2 * (col - 1), 2 * (row - 1))
            pen0 = qpen(*start)
            if pen0 == 0:
                raise SystemExit("an island starts on a stitched quarter")

            def joins(qx, qy):
                if not (0 <= qx < 2 * p.w and 0 <= qy < 2 * p.h):
                    return False
                q = qpen(qx, qy)
                return q != 0 if allpens else q == pen0

            seen, todo = {start}, [start]
            while todo:
                qx, qy = todo.pop()
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        n = (qx + dx, qy + dy)
                        if n not in seen and joins(*n):
                            seen.add(n)
                            todo.append(n)
            corners = set()
            for qx, qy in seen:
                corners |= {(qx, qy), (qx + 1, qy), (qx, qy + 1), (qx + 1, qy + 1)}
            taken = {(qx // 2 + 1, qy // 2 + 1) for qx, qy in seen}
            x1 = min(c[0] for c in taken)
            y1 = min(c[1] for c in taken)
            x2 = max(c[0] for c in taken)
            y2 = max(c[1] for c in taken)

            def pen_ok(pen):
                return allpens or pen == pen0

            cells = []
            for key in sorted(taken):
                if key in p.cells:
                    cells.append(tc.cell_to(key[0] - x1 + 1, key[1] - y1 + 1, p.cells.pop(key)))
            st = [s for s in p.stitches
                  if (s[0], s[1]) in corners and (s[2], s[3]) in corners and pen_ok(s[4])]
            p.stitches = [s for s in p.stitches if s not in st]
            kn = [k for k in p.knots if (k[0], k[1]) in corners and pen_ok(k[2])]
            p.knots = [k for k in p.knots if k not in kn]
            bd = [k for k in p.beads if allpens and (k[0], k[1]) in corners]
            p.beads = [k for k in p.beads if k not in bd]
            dx, dy = 2 * (x1 - 1), 2 * (y1 - 1)
            piece = {"width": x2 - x1 + 1, "height": y2 - y1 + 1, "cells": cells,
                     "stitches": [[s[0] - dx, s[1] - dy, s[2] - dx, s[3] - dy, s[4], s[5]] for s in st],
                     "knots": [[k[0] - dx, k[1] - dy, k[2]] for k in kn],
                     "beads": [[k[0] - dx, k[1] - dy, k[2]] for k in bd]}
            at = (x1, y1)
        elif kind == "move":
            at = (at[0] + op[1], at[1] + op[2])
        elif kind == "flip":
            piece = tc.flip(piece, op[1])
        elif kind == "turn":
            piece = tc.rotate(piece, op[1])
        elif kind == "drop":
            ox, oy = at
            for row in piece["cells"]:
                x, y = row[0] + ox - 1, row[1] + oy - 1
                if not (1 <= x <= p.w and 1 <= y <= p.h):
                    continue
                new = tc.cell_from(row)
                old = p.cells.get((x, y), tc.empty_cell())
                merged = {q: new[q] if new[q][0] != 0 else old[q] for q in QNAMES}
                if tc.cell_empty(merged):
                    p.cells.pop((x, y), None)
                else:
                    p.cells[(x, y)] = merged
            dx, dy = 2 * (ox - 1), 2 * (oy - 1)
            p.stitches += [[s[0] + dx, s[1] + dy, s[2] + dx, s[3] + dy, s[4], s[5]] for s in piece["stitches"]]
            p.knots += [[k[0] + dx, k[1] + dy, k[2]] for k in piece["knots"]]
            p.beads += [[k[0] + dx, k[1] + dy, k[2]] for k in piece["beads"]]
            piece = None
        elif kind == "forget":
            piece = None
        elif kind == "copy":
            clip = copy.deepcopy(piece)
        elif kind == "paste":
            piece = copy.deepcopy(clip)
            at = (op[1], op[2])
        elif kind == "stitch":
            p.stitches.append(list(op[1:]))
        elif kind in ("knot", "bead"):
            lst = p.knots if kind == "knot" else p.beads
            for k in lst:
                if k[0] == op[1] and k[1] == op[2]:
                    lst.remove(k)
                    break
            lst.append(list(op[1:]))
        elif kind == "fill":
            col, row, q, pen = op[1:]
            # Quarters on a grid of half cells from 0.
            start = (2 * (col - 1) + q % 2, 2 * (row - 1) + q // 2)

            def pen_at(qx, qy):
                c = p.cells.get((qx // 2 + 1, qy // 2 + 1))
                return c[QNAMES[qx % 2 + 2 * (qy % 2)]][0] if c else 0

            if pen_at(*start) != 0:
                raise SystemExit("the model fills empty regions only")
            seen, todo = {start}, [start]
            while todo:
                qx, qy = todo.pop()
                for nx, ny in ((qx + 1, qy), (qx - 1, qy), (qx, qy + 1), (qx, qy - 1)):
                    if 0 <= nx < 2 * p.w and 0 <= ny < 2 * p.h and (nx, ny) not in seen and pen_at(nx, ny) == 0:
                        seen.add((nx, ny))
                        todo.append((nx, ny))
            for qx, qy in seen:
                key = (qx // 2 + 1, qy // 2 + 1)
                c = p.cells.get(key, tc.empty_cell())
                c = dict(c)
                c[QNAMES[qx % 2 + 2 * (qy % 2)]] = (pen, False)
                p.cells[key] = c
        elif kind == "at":
            what, view, points, pen = op[1:5]
            first = snap_point(p, view, points[0])
            if what == "stitch":
                last = snap_point(p, view, points[-1])
                if first is not None and last is not None and first != last:
                    p.stitches.append([first[0], first[1], last[0], last[1], pen, op[5] if len(op) > 5 else 0])
            elif first is not None:
                lst = p.knots if what == "knot" else p.beads
                for k in lst:
                    if (k[0], k[1]) == first:
                        lst.remove(k)
                        break
                lst.append([first[0], first[1], pen])
        elif kind == "drag":
            view, points = op[1:3]
            ox, oy, vx, vy = view

            def cell(point):
                return (pointer_axis(point[0], ox, vx, p.w)[0], pointer_axis(point[1], oy, vy, p.h)[0])

            held = cell(points[0])
            x, y = at
            for point in points[1:]:
                now = cell(point)
                x = min(max(x + now[0] - held[0], 1), max(1, p.w - piece["width"] + 1))
                y = min(max(y + now[1] - held[1], 1), max(1, p.h - piece["height"] + 1))
                held = now
            at = (x, y)
        else:
            raise SystemExit("unknown operation %r" % (kind,))
    return p


def compare(want, got):
    bad = []
    if (want.w, want.h) != (got.w, got.h):
        return ["size %dx%d, expected %dx%d" % (got.w, got.h, want.w, want.h)]
    for key in sorted(set(want.cells) | set(got.cells), key=lambda k: (k[1], k[0])):
        a = want.cells.get(key, tc.empty_cell())
        b = got.cells.get(key, tc.empty_cell())
        if a != b:
            bad.append("cell %d,%d: %s, expected %s" % (key[0], key[1], tc.cell_to(0, 0, b)[2:], tc.cell_to(0, 0, a)[2:]))
    for name in ("stitches", "knots", "beads"):
        a = Counter(tuple(s) for s in getattr(want, name))
        b = Counter(tuple(s) for s in getattr(got, name))
        if a != b:
            bad.append("%s: %s, expected %s" % (name, sorted(b.elements()), sorted(a.elements())))
    return bad


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    cases = json.loads(sys.argv[1])
    failed = False
    for case in cases:
        bad = compare(expected(case), read(case["after"]))
        if bad:
            failed = True
            print("case %s:\n  %s" % (case.get("name", case["after"]), "\n  ".join(bad[:20])))
    if failed:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
