#!/usr/bin/env python3
"""Independent model of the whole-content transforms of a pattern object:
mirror, quarter turn, repeat layout and resampling, written from the rules of
the pattern format (cells of four quarters with petite marks, stitch end
points in half cells from 0), not from the program's code.

  transform_check.py run INPUT.json OUTPUT.json

INPUT is a JSON list of cases; each case is
  {"op": OP, "args": [...], "object": OBJ}
with OP one of
  "flip"     args [leftRight]           (1 left to right, 0 top to bottom)
  "rotate"   args [clockwise]           (1 clockwise, 0 counter-clockwise)
  "repeat"   args [copiesX, copiesY, gapX, gapY, mirrorMode]   (on a motif)
  "resample" args [newWidth, newHeight]
and OBJ
  {"width": W, "height": H,
   "cells": [[x, y, tl, tr, bl, br, marks], ...]   (cells not listed are empty)
   "records": [[tl, tr, bl, br, marks], ...], "grid": [[index, ...], ...]
        (optional: the cell record list from index 0 and the grid of record
        indexes row by row; for "flip" and "rotate" the result then holds
        the list and grid that the operation numbers, which decide the
        saved bytes)
   "stitches": [[x1, y1, x2, y2, pen, style], ...],
   "knots": [[x, y, pen], ...], "beads": [[x, y, pen], ...]}
OUTPUT receives the list of resulting objects in the same form (cells
sorted by row, then column; empty cells left out).
"""
import json
import struct
import sys

# A cell is a dict of its four quarters, each (pen, petite) with petite a
# bool; the quarter names and their petite bits:
QUARTERS = ("tl", "tr", "bl", "br")
PETITE_BIT = {"tl": 1, "tr": 2, "bl": 4, "br": 8}


def cell_from(row):
    _, _, tl, tr, bl, br, marks = row
    pens = {"tl": tl, "tr": tr, "bl": bl, "br": br}
    return {q: (pens[q], bool(marks & PETITE_BIT[q])) for q in QUARTERS}


def cell_to(x, y, cell):
    marks = sum(PETITE_BIT[q] for q in QUARTERS if cell[q][1])
    return [x, y] + [cell[q][0] for q in QUARTERS] + [marks]


def cell_empty(cell):
    return all(cell[q][0] == 0 for q in QUARTERS) and not any(cell[q][1] for q in QUARTERS)


# Where each quarter goes: a mirror left to right swaps the left and right
# halves; top to bottom the upper and lower halves; a clockwise quarter turn
# takes the top-left quarter to the top right, top right to bottom right,
# bottom right to bottom left and bottom left to top left.
GOES_TO = {
    "mirror_lr": {"tl": "tr", "tr": "tl", "bl": "br", "br": "bl"},
    "mirror_tb": {"tl": "bl", "bl": "tl", "tr": "br", "br": "tr"},
    "turn_cw": {"tl": "tr", "tr": "br", "br": "bl", "bl": "tl"},
    "turn_ccw": {"tr": "tl", "br": "tr", "bl": "br", "tl": "bl"},
}


def move_quarters(cell, how):
    out = {}
    for q, target in GOES_TO[how].items():
        out[target] = cell[q]
    return out


def curve_kind(style):
    return style & 0b111000


def with_kind(style, kind):
    return (style & ~0b111000 & 0xFF) | kind


def kind_mirrored(style):
    # A mirror top to bottom puts the bulge of a curve on its other side:
    # kinds 8 and 16 change places, all others stay.
    k = curve_kind(style)
    return with_kind(style, {8: 16, 16: 8}.get(k, k))


# Where this program deliberately differs from the rules of the format's
# operations, each by name with its reason. The rules below are written as
# the rules say; an exception changes one of them where it is named.
EXCEPTIONS = {
    # A curved back stitch whose ends share a row or a column is drawn
    # straight; the program keeps its curve kind on a quarter turn, so that
    # turning it back restores the stitch exactly (the rule would exchange
    # kinds 8 and 16 by the direction of its ends, and the turn back would
    # not undo it).
    "straight curves keep their kind on a turn": True,
}


def kind_turned(stitch, clockwise):
    """The style of a stitch after a quarter turn: kinds 24 and 32 exchange;
    kinds 8 and 16 exchange, with A = x2 > x1 and B = y1 <= y2, when A = B
    for a clockwise turn and when A != B for a counter-clockwise one; any
    other kind but 0 becomes 0."""
    x1, y1, x2, y2, _, style = stitch
    k = curve_kind(style)
    if k == 0:
        return style
    if k in (24, 32):
        return with_kind(style, 56 - k)
    if k in (8, 16):
        if EXCEPTIONS["straight curves keep their kind on a turn"] and (x1 == x2 or y1 == y2):
            return style
        a, b = x2 > x1, y1 <= y2
        swap = (a == b) if clockwise else (a != b)
        return with_kind(style, (24 - k) if swap else k)
    return with_kind(style, 0)


def i16(v):
    if not -32768 <= v <= 32767:
        raise ValueError("coordinate beyond 16 bits: %d" % v)
    return v


def cells_of(obj):
    grid = {}
    for row in obj["cells"]:
        grid[(row[0], row[1])] = cell_from(row)
    return grid


def empty_cell():
    return {q: (0, False) for q in QUARTERS}


def finish(width, height, grid, stitches, knots, beads):
    cells = []
    for (x, y), c in sorted(grid.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        if 1 <= x <= width and 1 <= y <= height and not cell_empty(c):
            cells.append(cell_to(x, y, c))
    return {"width": width, "height": height, "cells": cells, "stitches": stitches,
            "knots": knots, "beads": beads}


def flip(obj, left_right):
    w, h = obj["width"], obj["height"]
    grid = {}
    for (x, y), c in cells_of(obj).items():
        if left_right:
            grid[(w + 1 - x, y)] = move_quarters(c, "mirror_lr")
        else:
            grid[(x, h + 1 - y)] = move_quarters(c, "mirror_tb")
    stitches = []
    for x1, y1, x2, y2, pen, style in obj["stitches"]:
        if left_right:
            stitches.append([i16(2 * w - x1), y1, i16(2 * w - x2), y2, pen, style])
        else:
            stitches.append([x1, i16(2 * h - y1), x2, i16(2 * h - y2), pen, kind_mirrored(style)])

    def pt(p):
        x, y, pen = p
        return [i16(2 * w - x), y, pen] if left_right else [x, i16(2 * h - y), pen]

    return finish(w, h, grid, stitches, [pt(p) for p in obj["knots"]], [pt(p) for p in obj["beads"]])


def rotate(obj, clockwise):
    w, h = obj["width"], obj["height"]
    nw, nh = h, w
    grid = {}
    for (x, y), c in cells_of(obj).items():
        if clockwise:
            grid[(h + 1 - y, x)] = move_quarters(c, "turn_cw")
        else:
            grid[(y, w + 1 - x)] = move_quarters(c, "turn_ccw")

    def turn(x, y):
        # Half-cell points: the turned pattern is nw cells wide and nh high.
        if clockwise:
            return i16(2 * nw - y), i16(x)
        return i16(y), i16(2 * nh - x)

    stitches = []
    for s in obj["stitches"]:
        x1, y1, x2, y2, pen, _ = s
        a, b = turn(x1, y1)
        c, d = turn(x2, y2)
        stitches.append([a, b, c, d, pen, kind_turned(s, clockwise)])

    def pt(p):
        x, y, pen = p
        a, b = turn(x, y)
        return [a, b, pen]

    return finish(nw, nh, grid, stitches, [pt(p) for p in obj["knots"]], [pt(p) for p in obj["beads"]])


def mirrored_cell(c, mode):
    if mode & 1:
        c = move_quarters(c, "mirror_lr")
    if mode & 2:
        c = move_quarters(c, "mirror_tb")
    return c


def repeat(obj, copies_x, copies_y, gap_x, gap_y, mirror_mode):
    # The whole object is the motif. Copy i across starts i x (motif width +
    # gap) columns to the right; odd copies use the mode of the low two bits.
    mw, mh = obj["width"], obj["height"]
    w = (copies_x + 1) * mw + copies_x * gap_x
    h = (copies_y + 1) * mh + copies_y * gap_y
    motif = cells_of(obj)
    grid = {}
    for (x, y), c in motif.items():
        grid[(x, y)] = c
    stitches = [list(s) for s in obj["stitches"]]
    knots = [list(p) for p in obj["knots"]]
    beads = [list(p) for p in obj["beads"]]
    m_st, m_kn, m_be = list(stitches), list(knots), list(beads)

    def place_point(p, mode, span_w, span_h, dx, dy):
        x, y, pen = p
        if mode & 1:
            x = 2 * span_w - x
        if mode & 2:
            y = 2 * span_h - y
        return [i16(x + dx), i16(y + dy), pen]

    def place_stitch(s, mode, span_w, span_h, dx, dy):
        x1, y1, x2, y2, pen, style = s
        a = place_point([x1, y1, 0], mode, span_w, span_h, dx, dy)
        b = place_point([x2, y2, 0], mode, span_w, span_h, dx, dy)
        return [a[0], a[1], b[0], b[1], pen, kind_mirrored(style) if mode & 2 else style]

    for i in range(1, copies_x + 1):
        mode = (mirror_mode & 3) if i % 2 else 0
        ox = i * (mw + gap_x)
        for y in range(1, mh + 1):           # later copies cover earlier ones,
            for x in range(1, mw + 1):       # their empty cells included
                c = motif.get((x, y), empty_cell())
                tx = ox + (mw + 1 - x if mode & 1 else x)
                ty = mh + 1 - y if mode & 2 else y
                grid[(tx, ty)] = mirrored_cell(c, mode)
        stitches += [place_stitch(s, mode, mw, mh, 2 * ox, 0) for s in m_st]
        knots += [place_point(p, mode, mw, mh, 2 * ox, 0) for p in m_kn]
        beads += [place_point(p, mode, mw, mh, 2 * ox, 0) for p in m_be]

    band = {(x, y): grid.get((x, y), empty_cell()) for x in range(1, w + 1) for y in range(1, mh + 1)}
    b_st, b_kn, b_be = list(stitches), list(knots), list(beads)
    for j in range(1, copies_y + 1):
        mode = (mirror_mode // 4) if j % 2 else 0
        oy = j * (mh + gap_y)
        for y in range(1, mh + 1):
            for x in range(1, w + 1):
                c = band[(x, y)]
                tx = w + 1 - x if mode & 1 else x
                ty = oy + (mh + 1 - y if mode & 2 else y)
                grid[(tx, ty)] = mirrored_cell(c, mode)
        stitches += [place_stitch(s, mode, w, mh, 0, 2 * oy) for s in b_st]
        knots += [place_point(p, mode, w, mh, 0, 2 * oy) for p in b_kn]
        beads += [place_point(p, mode, w, mh, 0, 2 * oy) for p in b_be]
    return finish(w, h, grid, stitches, knots, beads)


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def floor_half_up(v):
    # Int(v + 0.5) in single precision: the sum is a 32-bit float.
    import math
    return math.floor(f32(v + f32(0.5)))


def resample(obj, new_w, new_h):
    # Quarters form a grid twice as fine as the cells; every new quarter
    # takes the old quarter nearest to its scaled position (with its petite
    # mark), and stitch points are scaled by new / old per axis.
    w, h = obj["width"], obj["height"]
    old = cells_of(obj)

    def old_quarter(u, v):
        c = old.get(((u + 1) // 2, (v + 1) // 2), empty_cell())
        name = ("t" if v % 2 else "b") + ("l" if u % 2 else "r")
        return c[name]

    rx, ry = f32(w / new_w), f32(h / new_h)
    su_of = [0] + [min(max(floor_half_up(f32(u * rx)), 1), 2 * w) for u in range(1, 2 * new_w + 1)]
    sv_of = [0] + [min(max(floor_half_up(f32(v * ry)), 1), 2 * h) for v in range(1, 2 * new_h + 1)]
    grid = {}
    for y in range(1, new_h + 1):
        for x in range(1, new_w + 1):
            c = {}
            for name, du, dv in (("tl", -1, -1), ("tr", 0, -1), ("bl", -1, 0), ("br", 0, 0)):
                c[name] = old_quarter(su_of[2 * x + du], sv_of[2 * y + dv])
            grid[(x, y)] = c
    sx, sy = f32(new_w / w), f32(new_h / h)
    stitches = []
    for x1, y1, x2, y2, pen, style in obj["stitches"]:
        a, b = floor_half_up(f32(x1 * sx)), floor_half_up(f32(y1 * sy))
        c, d = floor_half_up(f32(x2 * sx)), floor_half_up(f32(y2 * sy))
        if (a, b) != (c, d):
            stitches.append([a, b, c, d, pen, style])

    def pt(p):
        return [floor_half_up(f32(p[0] * sx)), floor_half_up(f32(p[1] * sy)), p[2]]

    return finish(new_w, new_h, grid, stitches, [pt(p) for p in obj["knots"]], [pt(p) for p in obj["beads"]])


# ---------------------------------------------------------------------------
# The numbering of the cell records, which decides the saved bytes: the
# record list (index 0 the empty record) and the grid of record indexes. A
# transformed record goes into the list as CellRecordFindAdd does: the first
# equal record from index 0 on (pens and petite byte compared), else a new
# one at the end. Records no cell uses any more stay in the list.

MIRROR_BITS = {"lr": {1: 2, 2: 1, 4: 8, 8: 4}, "tb": {1: 4, 2: 8, 4: 1, 8: 2}}
# Where each old quarter's bit goes on a turn.
TURN_BITS = {True: {1: 2, 4: 1, 8: 4, 2: 8}, False: {8: 2, 2: 1, 1: 4, 4: 8}}


def record_mirror(rec, how):
    tl, tr, bl, br, marks = rec
    pens = (tr, tl, br, bl) if how == "lr" else (bl, br, tl, tr)
    bits = 0
    for old, new in MIRROR_BITS[how].items():
        if marks & old:
            bits |= new
    return list(pens) + [bits]


def record_turn(rec, clockwise):
    tl, tr, bl, br, marks = rec
    # Clockwise: TL from BL, TR from TL, BR from TR, BL from BR.
    pens = (bl, tl, br, tr) if clockwise else (tr, br, tl, bl)
    bits = 0
    for old, new in TURN_BITS[clockwise].items():
        if marks & old:
            bits |= new
    return list(pens) + [bits]


def find_add(records, rec):
    for i, r in enumerate(records):
        if r == rec:
            return i
    records.append(list(rec))
    return len(records) - 1


def numbered_flip(obj, left_right):
    w, h = obj["width"], obj["height"]
    records = [list(r) for r in obj["records"]]
    grid = [list(row) for row in obj["grid"]]   # grid[y - 1][x - 1]
    how = "lr" if left_right else "tb"
    if left_right:
        for x in range(1, (w + 1) // 2 + 1):
            for y in range(1, h + 1):
                a = record_mirror(records[grid[y - 1][x - 1]], how)
                b = record_mirror(records[grid[y - 1][w - x]], how)
                grid[y - 1][x - 1] = find_add(records, b)
                grid[y - 1][w - x] = find_add(records, a)
    else:
        for x in range(1, w + 1):
            for y in range(1, (h + 1) // 2 + 1):
                a = record_mirror(records[grid[y - 1][x - 1]], how)
                b = record_mirror(records[grid[h - y][x - 1]], how)
                grid[y - 1][x - 1] = find_add(records, b)
                grid[h - y][x - 1] = find_add(records, a)
    return records, grid


def numbered_rotate(obj, clockwise):
    w, h = obj["width"], obj["height"]
    records = [list(r) for r in obj["records"]]
    work = [[0] * h for _ in range(w)]   # work[y' - 1][x' - 1], h columns, w rows
    for x in range(1, w + 1):
        for y in range(1, h + 1):
            tx, ty = (h - y + 1, x) if clockwise else (y, w - x + 1)
            work[ty - 1][tx - 1] = obj["grid"][y - 1][x - 1]
    nw, nh = h, w
    grid = [[0] * nw for _ in range(nh)]
    for x in range(1, nw + 1):
        for y in range(1, nh + 1):
            grid[y - 1][x - 1] = find_add(records, record_turn(records[work[y - 1][x - 1]], clockwise))
    return records, grid


def with_numbering(result, records, grid):
    """The result with its record list and grid, after checking that the
    numbered grid gives the same cells as the content rules."""
    cells = []
    for y, row in enumerate(grid, 1):
        for x, index in enumerate(row, 1):
            rec = records[index]
            if any(rec):
                cells.append([x, y] + rec)
    if cells != result["cells"]:
        raise SystemExit("the numbered grid and the cell rules disagree:\n%s\n%s" % (cells, result["cells"]))
    result["records"] = records
    result["grid"] = grid
    return result


def flip_numbered(obj, left_right):
    result = flip(obj, left_right)
    if "records" in obj:
        result = with_numbering(result, *numbered_flip(obj, left_right))
    return result


def rotate_numbered(obj, clockwise):
    result = rotate(obj, clockwise)
    if "records" in obj:
        result = with_numbering(result, *numbered_rotate(obj, clockwise))
    return result


OPS = {"flip": flip_numbered, "rotate": rotate_numbered, "repeat": repeat, "resample": resample}


def main():
    if len(sys.argv) != 4 or sys.argv[1] != "run":
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[2]) as f:
        cases = json.load(f)
    out = []
    for case in cases:
        out.append(OPS[case["op"]](case["object"], *case["args"]))
    with open(sys.argv[3], "w") as f:
        json.dump(out, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
