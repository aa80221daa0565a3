#!/usr/bin/env python3
"""Independent check of the cells that cross-stitch gestures leave.

Works out, from the editor's rules for the cross-stitch tools, what a series
of mouse gestures on an empty pattern lays, and compares it with the cell
grid of a saved pattern content file (decoded with kxpat_decode).

  stitch_gesture_check.py CONTENT_FILE GESTURES_JSON [CONTENT_FILE GESTURES_JSON ...]

GESTURES_JSON: {"width": W, "height": H, "pen": current pen,
  "gestures": [{"tool": 1..5, "shape": 0 freehand | 1 line | 4 rectangle |
                5 filled rectangle, "button": 1 | 2, "shift": keys,
                "sym": axis bits (1 vertical, 2 horizontal),
                "axis": [column, row] of the symmetry centre,
                "points": [[column, row, quarter], ...]}, ...]}
The points of a gesture are its press, its drag steps and (last) its
release point. Quarters: 0 top-left, 1 top-right, 2 bottom-left,
3 bottom-right.

Prints "ok", or the files and cells that differ and exits with status 1.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kxpat_decode  # noqa: E402
import tmformat  # noqa: E402

TL, TR, BL, BR = 0, 1, 2, 3
BIT = [1, 2, 4, 8]


def stitch(kind, pen, q, rec):
    """A cell record [tl, tr, bl, br, marks] with a stitch of a kind laid."""
    p = list(rec[:4])
    m = rec[4]
    if kind == 1:
        p = [pen] * 4
        m = 0
    elif kind == 2:
        # all quarters but the one opposite the pressed one
        opposite = 3 - q
        for i in range(4):
            if i != opposite:
                p[i] = pen
        m &= 15 & ~BIT[opposite]
    elif kind == 3:
        pair = (TL, BR) if q in (0, 3) else (TR, BL)
        for i in pair:
            p[i] = pen
        m &= sum(BIT[i] for i in range(4) if i not in pair)
    elif kind == 4:
        p[q] = pen
        m &= 15 & ~BIT[q]
    elif kind == 5:
        p[q] = pen
        m = (m | BIT[q]) & 15
    for i in range(4):
        if p[i] == 0:
            m &= ~BIT[i]
    return p + [m & 15]


def mirror(rec, left_right):
    tl, tr, bl, br, m = rec
    b = [(m >> i) & 1 for i in range(4)]
    if left_right:
        p = [tr, tl, br, bl]
        nb = [b[1], b[0], b[3], b[2]]
    else:
        p = [bl, br, tl, tr]
        nb = [b[2], b[3], b[0], b[1]]
    return p + [sum(v << i for i, v in enumerate(nb))]


def kind_for(tool, shift):
    return {1: 3, 2: 4, 4: 2, 6: 5}.get(shift, tool)


def round_half_even(v):
    return int(round(v))   # Python rounds halves to the even number


def shape_cells(shape, c1, r1, c2, r2):
    xa, xb = min(c1, c2), max(c1, c2)
    ya, yb = min(r1, r2), max(r1, r2)
    if shape == 1:
        if c1 == c2:
            return [(c1, y) for y in range(ya, yb + 1)]
        if r1 == r2:
            return [(x, r1) for x in range(xa, xb + 1)]
        raise SystemExit("only level and upright lines are checked")
    if shape == 4:
        cells = []
        for y in range(ya, yb + 1):
            for x in range(xa, xb + 1):
                if x in (xa, xb) or y in (ya, yb):
                    cells.append((x, y))
        return cells
    if shape == 5:
        return [(x, y) for y in range(ya, yb + 1) for x in range(xa, xb + 1)]
    raise SystemExit("shape %d is not checked" % shape)


def apply(grid, w, h, cells, kind, pen, q, sym, axis):
    def put(x, y, how):
        if not (1 <= x <= w and 1 <= y <= h):
            return
        r = grid[(x, y)]
        if how & 2:
            r = mirror(r, False)
        if how & 1:
            r = mirror(r, True)
        r = stitch(kind, pen, q, r)
        if how & 1:
            r = mirror(r, True)
        if how & 2:
            r = mirror(r, False)
        grid[(x, y)] = r

    for (x, y) in cells:
        put(x, y, 0)
        mx = round_half_even(2 * axis[0] - x)
        my = round_half_even(2 * axis[1] - y)
        if sym & 1:
            put(mx, y, 1)
        if sym & 2:
            put(x, my, 2)
        if sym & 3 == 3:
            put(mx, my, 3)


def expected(case):
    w, h = case["width"], case["height"]
    grid = {(x, y): [0, 0, 0, 0, 0] for x in range(1, w + 1) for y in range(1, h + 1)}
    for g in case["gestures"]:
        tool = g["tool"]
        shape = g.get("shape", 0)
        button = g.get("button", 1)
        shift = g.get("shift", 0)
        sym = g.get("sym", 0)
        axis = g.get("axis", [0, 0])
        pen = case["pen"] if button == 1 else 0
        pts = g["points"]
        if tool == 1 and shape > 0:
            (c1, r1, _), (c2, r2, q) = pts[0], pts[-1]
            if (c1, r1) == (c2, r2):
                continue
            if shift == 2:
                # Ctrl squares the drag: the row moves to the column span
                # from the start row, within the pattern.
                d = abs(c2 - c1)
                r2 = max(r1 - d, 1) if r2 < r1 else min(r1 + d, h)
            cells = shape_cells(shape, c1, r1, c2, r2)
            kind = kind_for(tool, shift) if len(cells) == 1 else tool
            apply(grid, w, h, cells, kind, pen, q, sym, axis)
        else:
            for (c, r, q) in pts:
                apply(grid, w, h, [(c, r)], kind_for(tool, shift), pen, q, sym, axis)
    return grid


def check(path, case):
    """The cells of the file that differ from the gestures' result."""
    with open(path, "rb") as f:
        data = f.read()
    r = tmformat.Reader(data)
    kxpat_decode.header(r)
    body = kxpat_decode.body(r, True)
    w, h = body["Width"], body["Height"]
    if (w, h) != (case["width"], case["height"]):
        return ["size %dx%d, expected %dx%d" % (w, h, case["width"], case["height"])]
    want = expected(case)
    bad = []
    for y in range(1, h + 1):
        for x in range(1, w + 1):
            # The file lists the records from 1; index 0 is the empty cell.
            idx = body["Grid"][(y - 1) * w + (x - 1)]
            recs = body["CellRecords"]
            got = [0, 0, 0, 0, 0] if idx == 0 else (recs[idx - 1] if 0 < idx <= len(recs) else None)
            if got != want[(x, y)]:
                bad.append("cell %d,%d: %s, expected %s" % (x, y, got, want[(x, y)]))
    return bad


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for i in range(0, len(args), 2):
        bad = check(args[i], json.loads(args[i + 1]))
        if bad:
            failed = True
            print("%s:\n  %s" % (args[i], "\n  ".join(bad[:20])))
    if failed:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
