#!/usr/bin/env python3
"""Independent calculator of what the cross-stitch tools lay.

Replays mouse events (press, drag steps, release) of the cross-stitch tools
1..5 on a pattern, from the editor's own rules: the pointer as fractions of
the canvas, the cell and quarter under it, the stitch kind chosen by the
modifier keys, the lines and shapes of tool 1 (laid at the release), the
mirror images of the symmetry axes and the cut regions that keep their cells.
The result is compared with the cell grid of a saved content file.

  stitch_gesture_check.py CASES_JSON

CASES_JSON: a list of cases (or one case), each
  {"after": content file to check,
   "before": content file the gestures start from (optional; else an empty
             pattern of "width" x "height"),
   "view": [OriginX, OriginY, ViewCellsX, ViewCellsY],
   "family": pattern family code (0 ordinary cross stitch; default 0),
   "gestures": [{"tool": 1..5, "shape": 0..5 (CrossStitchShape),
                 "pen": CurrentPen, "sym": SymBits, "centre": [cx, cy],
                 "events": [[kind, button, X, Y, shift], ...]}, ...]}
  kind: "down" (a press), "drag" (a move with the button held), "move" (a move
  with no button held), "up" (the release). X, Y: fractions of the canvas
  (kept within 0..1: a pointer beyond the canvas acts at its edge).
  Shift: 1 Shift, 2 Ctrl, 4 Alt, summed.

The point X (and likewise Y) names a place in the view, X * ViewCellsX cells
from its first column: the cell under it is the whole part, and the half and
third of that cell it lies in come from the rest of that same number, so
that cell, quarter and snap point always agree. A freehand drag step whose
cell is not the cell of the step before it also stitches the cells of the
line between the two (as the line tool lays them, the earlier cell not
again), with the stitch kind and quarter of the new step.

Prints "ok", or the cells that differ, and exits with status 1.
  stitch_gesture_check.py --print CASES_JSON   prints the expected grids as JSON
"""
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kxpat_decode  # noqa: E402
import tmformat  # noqa: E402

EMPTY = (0, 0, 0, 0, 0)
QBIT = (1, 2, 4, 8)          # mark bit of quarter 0 TL, 1 TR, 2 BL, 3 BR


def single(v):
    """v rounded to a 32-bit float, as the editor's Single arithmetic keeps it."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def floor_int(v):
    return math.floor(v)


def round_even(v):
    return int(round(v))     # Python rounds halves to the even integer


# ---- cell records: (tl, tr, bl, br, marks) ---------------------------------

def lay(kind, pen, quarter, rec):
    """The record with a stitch laid: kinds 1 full, 2 three quarters, 3 half,
    4 quarter, 5 petite; quarters 0 TL, 1 TR, 2 BL, 3 BR."""
    pens = list(rec[:4])
    marks = rec[4]
    if kind == 1:
        pens = [pen] * 4
        marks = 0
    elif kind == 2 and quarter in (0, 1, 2, 3):
        # every quarter but the one diagonally opposite; the marks of those
        # three quarters stay, the opposite quarter's mark goes
        laid = [i for i in range(4) if i != 3 - quarter]
        for i in laid:
            pens[i] = pen
        marks &= sum(QBIT[i] for i in laid)
    elif kind == 3 and quarter in (0, 1, 2, 3):
        laid = (0, 3) if quarter in (0, 3) else (1, 2)
        for i in laid:
            pens[i] = pen
        # the marks of the other diagonal stay
        marks &= sum(QBIT[i] for i in range(4) if i not in laid)
    elif kind == 4 and quarter in (0, 1, 2, 3):
        pens[quarter] = pen
        marks &= 15 & ~QBIT[quarter]
    elif kind == 5 and quarter in (0, 1, 2, 3):
        pens[quarter] = pen
        marks = (marks | QBIT[quarter]) & 15
    marks &= 15
    for i in range(4):
        if pens[i] == 0:
            marks &= ~QBIT[i]
    return tuple(pens) + (marks,)


def mirror(rec, left_right):
    tl, tr, bl, br, m = rec
    bit = [(m >> i) & 1 for i in range(4)]
    if left_right:
        pens, order = (tr, tl, br, bl), (1, 0, 3, 2)
    else:
        pens, order = (bl, br, tl, tr), (2, 3, 0, 1)
    return pens + (sum(bit[src] << dst for dst, src in enumerate(order)),)


def kind_by_keys(tool, shift, family):
    if family != 0:
        return tool
    return {1: 3, 2: 4, 4: 2, 6: 5}.get(shift, tool)


# ---- shapes of tool 1 --------------------------------------------------------

def shape_cells(shape, x1, y1, x2, y2):
    out = []
    if shape == 0:
        return [(x1, y1)]
    if shape == 1:
        if x1 == x2:
            return [(x1, y) for y in range(min(y1, y2), max(y1, y2) + 1)]
        if y1 == y2:
            return [(x, y1) for x in range(min(x1, x2), max(x1, x2) + 1)]
        if x1 > x2:
            x1, y1, x2, y2 = x2, y2, x1, y1
        slope = (y2 - y1) / (x2 - x1)
        for x in range(x1, x2 + 1):
            out.append((x, floor_int((x - x1) * slope) + y1))
        if y1 > y2:
            x1, y1, x2, y2 = x2, y2, x1, y1
        for y in range(y1, y2 + 1):
            out.append((floor_int((y - y1) * (x2 - x1) / (y2 - y1)) + x1, y))
        return out
    if shape in (2, 3):
        r = floor_int(math.sqrt((x2 - x1) ** 2 + (y2 - y1) ** 2))
        if shape == 2:
            for i in range(0, round_even(r * 0.75) + 1):
                j = floor_int(math.sqrt(r * r - i * i))
                out += [(x1 + i, y1 + j), (x1 - i, y1 + j), (x1 + i, y1 - j), (x1 - i, y1 - j),
                        (x1 + j, y1 + i), (x1 - j, y1 + i), (x1 + j, y1 - i), (x1 - j, y1 - i)]
        else:
            for j in range(-r, r + 1):
                w = floor_int(math.sqrt(r * r - j * j))
                out += [(x, y1 + j) for x in range(x1 - w, x1 + w + 1)]
        return out
    xa, xb, ya, yb = min(x1, x2), max(x1, x2), min(y1, y2), max(y1, y2)
    if shape == 4:
        out += [(x, ya) for x in range(xa, xb + 1)]
        out += [(x, yb) for x in range(xa, xb + 1)]
        out += [(xa, y) for y in range(ya, yb + 1)]
        out += [(xb, y) for y in range(ya, yb + 1)]
        return out
    if shape == 5:
        return [(x, y) for y in range(ya, yb + 1) for x in range(xa, xb + 1)]
    raise SystemExit("shape mode %d (a picked outline) is not calculated here" % shape)


def square_end(anchor_col, anchor_row, col, row, limit):
    d = abs(col - anchor_col)
    return max(anchor_row - d, 1) if row < anchor_row else min(anchor_row + d, limit)


# ---- the pattern and the gestures ---------------------------------------------

class Pattern:
    def __init__(self, w, h, grid=None, cuts=()):
        self.w, self.h = w, h
        self.grid = grid if grid is not None else {}
        self.cuts = list(cuts)   # line records of kind 1: (x1, x2, y1, y2)

    def get(self, x, y):
        return self.grid.get((x, y), EMPTY)

    def put(self, x, y, rec):
        if rec == EMPTY:
            self.grid.pop((x, y), None)
        else:
            self.grid[(x, y)] = rec

    def inside(self, x, y):
        return 1 <= x <= self.w and 1 <= y <= self.h

    def cut(self, x, y):
        hx, hy = 2 * (x - 1), 2 * (y - 1)
        for (x1, x2, y1, y2) in self.cuts:
            lx, ux = sorted((x1, x2 - 2))
            ly, uy = sorted((y1, y2 - 2))
            if (lx <= hx <= ux or lx <= hx + 2 <= ux) and (ly <= hy <= uy or ly <= hy + 2 <= uy):
                return True
        return False


class Editor:
    """The window's settings and the cross-stitch tools' state."""

    def __init__(self, pattern, view, family):
        self.p = pattern
        self.ox, self.oy, self.vx, self.vy = view
        self.family = family
        self.anchor = None          # (column, row, pen) of a line or shape begun
        self.last = None            # the cell of the last freehand step of the gesture

    def axis(self, fraction, cells, origin, limit):
        """The cell (within one cell around the pattern) and the half of it
        that a fraction of the canvas names, from one number."""
        at = single(min(max(fraction, 0.0), 1.0)) * cells
        whole = floor_int(at)
        half = min(1, floor_int(2 * (at - whole)))
        return min(max(whole + origin + 1, 0), limit + 1), half

    def point(self, X, Y):
        # The pointer is kept on the canvas (0..1) and its cell within one
        # cell around the pattern: a pointer dragged beyond the canvas acts
        # at the canvas's edge, and a cell off the pattern stays off it.
        c, hx = self.axis(X, self.vx, self.ox, self.p.w)
        r, hy = self.axis(Y, self.vy, self.oy, self.p.h)
        return c, r, hx + 2 * hy

    def press(self, g, button, X, Y, shift):
        c, r, q = self.point(X, Y)
        tool, shape = g["tool"], g.get("shape", 0)
        pen = g["pen"] if button == 1 else 0
        if tool == 1 and shape > 0:
            if self.anchor is None:
                self.anchor = (c, r, g["pen"] if button == 1 else 0)
                return
            if button != 0:
                return                      # only the preview follows the pointer
            ac, ar, apen = self.anchor
            self.anchor = None
            if (c, r) == (ac, ar):
                return
            if shift == 2:
                r = square_end(ac, ar, c, r, self.p.h)
            cells = shape_cells(shape, ac, ar, c, r)
            pen = apen
            kind = kind_by_keys(tool, shift, self.family) if len(cells) == 1 else tool
        else:
            cells = []
            if button != 0 and self.last is not None and self.last != (c, r):
                cells = [k for k in shape_cells(1, self.last[0], self.last[1], c, r) if k not in (self.last, (c, r))]
            cells.append((c, r))
            if button != 0:
                self.last = (c, r)
            kind = kind_by_keys(tool, shift, self.family)
        sym = g.get("sym", 0)
        cx, cy = g.get("centre", [0, 0])
        for (x, y) in cells:
            self.image(x, y, kind, pen, q, ())
            mx = round_even(single(2 * single(cx) - x))
            my = round_even(single(2 * single(cy) - y))
            if sym & 1:
                self.image(mx, y, kind, pen, q, (True,))
            if sym & 2:
                self.image(x, my, kind, pen, q, (False,))
            if sym & 3 == 3:
                self.image(mx, my, kind, pen, q, (False, True))

    def image(self, x, y, kind, pen, q, flips):
        if not self.p.inside(x, y) or self.p.cut(x, y):
            return
        rec = self.p.get(x, y)
        for f in flips:
            rec = mirror(rec, f)
        rec = lay(kind, pen, q, rec)
        for f in flips:
            rec = mirror(rec, f)
        self.p.put(x, y, rec)

    def run(self, g):
        held = 0
        for kind, button, X, Y, shift in g["events"]:
            if kind == "down":
                held = button
                self.last = None
                self.press(g, button, X, Y, shift)
            elif kind == "drag":
                self.press(g, button or held, X, Y, shift)
            elif kind == "up":
                held = 0
                self.last = None
                if g["tool"] == 1 and g.get("shape", 0) > 0:
                    # the release lays the line or shape as a press with no button
                    self.press(g, 0, X, Y, shift)
            elif kind != "move":
                raise SystemExit("unknown event %r" % kind)


def read_content(path):
    with open(path, "rb") as f:
        r = tmformat.Reader(f.read())
    kxpat_decode.header(r)
    body = kxpat_decode.body(r, True)
    w, h = body["Width"], body["Height"]
    recs = body["CellRecords"]
    grid = {}
    for i, idx in enumerate(body["Grid"]):
        if idx < 0 or idx > len(recs):
            raise SystemExit("%s: cell index %d beyond the %d records" % (path, idx, len(recs)))
        if idx:
            rec = tuple(recs[idx - 1])
            if rec != EMPTY:
                grid[(i % w + 1, i // w + 1)] = rec
    cuts = [(l["X1"], l["X2"], l["Y1"], l["Y2"]) for l in body["LineRecords"] if l["Style"] == 1]
    return Pattern(w, h, grid, cuts)


def expected(case):
    if case.get("before"):
        p = read_content(case["before"])
    else:
        p = Pattern(case["width"], case["height"])
    ed = Editor(p, case["view"], case.get("family", 0))
    for g in case["gestures"]:
        ed.run(g)
    return p


def main():
    args = sys.argv[1:]
    show = bool(args) and args[0] == "--print"
    if show:
        args = args[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    cases = json.loads(args[0])
    if isinstance(cases, dict):
        cases = [cases]
    failed = False
    for n, case in enumerate(cases):
        want = expected(case)
        if show:
            print(json.dumps({"%d,%d" % k: list(v) for k, v in sorted(want.grid.items())}))
            continue
        got = read_content(case["after"])
        bad = []
        if (got.w, got.h) != (want.w, want.h):
            bad.append("size %dx%d, expected %dx%d" % (got.w, got.h, want.w, want.h))
        else:
            for key in sorted(set(got.grid) | set(want.grid), key=lambda k: (k[1], k[0])):
                if got.get(*key) != want.get(*key):
                    bad.append("cell %d,%d: %s, expected %s" % (key + (got.get(*key), want.get(*key))))
        if bad:
            failed = True
            print("case %d (%s):\n  %s" % (n, case.get("name", case["after"]), "\n  ".join(bad[:20])))
    if failed:
        return 1
    if not show:
        print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
