#!/usr/bin/env python3
"""Independent model of what placing, moving, turning, flipping, locking and
removing placed objects does to a saved pattern. A placed object is saved as
a block after the pattern's own content (its place, size, lock byte and its
own pens, cells and stitches); the pattern's own cells stay as they were.
Written from the rules of the tools and of the pattern format, not from the
program's code.

  placed_object_check.py CASES_JSON

CASES_JSON: a list of cases, each
  {"name": text, "before": content file, "after": content file, "ops": [OP, ...]}
with OP one of (placements numbered from 1 in drawing order)
  ["place", x, y, item]   a copy of the item (a content file) is placed with
                          its top-left cell at column x, row y (last in order)
  ["move", i, dx, dy]     placement i moves by whole cells
  ["turn", i, clockwise]  placement i turns a quarter (1 clockwise)
  ["flip", i, leftRight]  placement i is mirrored (1 left to right)
  ["lock", i, locked]     placement i is locked (1) or unlocked (0)
  ["top", i]              placement i is drawn last (on top)
  ["erase", i]            placement i is gone
  ["merge", i]            placement i is gone; its stitched quarters replace
                          those of the pattern under it
Cells are compared by the threads of their pens (a block has pens of its
own), back stitches as multisets. Prints "ok" or the differences and exits
with status 1.
"""
import json
import os
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kxpat_decode  # noqa: E402
import transform_check as tc  # noqa: E402

QNAMES = ("tl", "tr", "bl", "br")


def thread(pens, index):
    if index == 0:
        return None
    p = pens[index]
    return tuple(p["MakerCode"]) + tuple(p["FlossNo"])


def piece(body):
    """A body as a transform_check object whose pens are thread keys."""
    pens = body["Pens"]
    recs = body["CellRecords"]
    w = body["Width"]
    cells = []
    for i, idx in enumerate(body["Grid"]):
        if idx:
            tl, tr, bl, br, marks = recs[idx - 1]
            c = tc.cell_from([0, 0, tl, tr, bl, br, marks])
            if not tc.cell_empty(c):
                keyed = {q: (thread(pens, c[q][0]), c[q][1]) for q in QNAMES}
                cells.append((i % w + 1, i // w + 1, keyed))
    return {"width": w, "height": body["Height"], "cells": cells,
            "stitches": [[s["X1"], s["Y1"], s["X2"], s["Y2"], thread(pens, s["Pen"]), s["Style"]]
                         for s in body["BackStitches"]]}


def as_tc(p):
    """To transform_check's form: pens numbered by a table of thread keys."""
    keys = []

    def num(k):
        if k is None:
            return 0
        if k not in keys:
            keys.append(k)
        return keys.index(k) + 1
    obj = {"width": p["width"], "height": p["height"],
           "cells": [[x, y] + [num(c[q][0]) for q in QNAMES] +
                     [sum(b for q, b in zip(QNAMES, (1, 2, 4, 8)) if c[q][1])] for x, y, c in p["cells"]],
           "stitches": [s[:4] + [num(s[4]), s[5]] for s in p["stitches"]], "knots": [], "beads": []}
    return obj, keys


def from_tc(obj, keys):
    def key(n):
        return keys[n - 1] if n else None
    cells = []
    for row in obj["cells"]:
        c = tc.cell_from(row)
        if not tc.cell_empty(c):
            cells.append((row[0], row[1], {q: (key(c[q][0]), c[q][1]) for q in QNAMES}))
    return {"width": obj["width"], "height": obj["height"], "cells": cells,
            "stitches": [s[:4] + [key(s[4]), s[5]] for s in obj["stitches"]]}


def transformed(p, how, arg):
    obj, keys = as_tc(p)
    out = tc.rotate(obj, arg) if how == "turn" else tc.flip(obj, arg)
    return from_tc(out, keys)


def read(path):
    with open(path, "rb") as f:
        r = kxpat_decode.R(f.read())
    head = kxpat_decode.header(r)
    main = kxpat_decode.body(r, True)
    blocks = []
    for _ in range(head["Placements"]):
        b = kxpat_decode.body(r, False)
        pc = piece(b)
        pc.update({"x": b["PosX"], "y": b["PosY"], "locked": b["Locked"]})
        blocks.append(pc)
    if r.p != len(r.d):
        raise SystemExit("%s: bytes left over" % path)
    return piece(main), blocks


def expected(case):
    main, blocks = read(case["before"])
    cells = {(x, y): c for x, y, c in main["cells"]}
    for op in case["ops"]:
        kind = op[0]
        if kind == "place":
            item, _ = read(op[3])
            item.update({"x": op[1], "y": op[2], "locked": 0})
            blocks.append(item)
        elif kind == "move":
            b = blocks[op[1] - 1]
            b["x"] += op[2]
            b["y"] += op[3]
        elif kind in ("turn", "flip"):
            b = blocks[op[1] - 1]
            t = transformed(b, kind, op[2])
            t.update({"x": b["x"], "y": b["y"], "locked": b["locked"]})
            blocks[op[1] - 1] = t
        elif kind == "lock":
            blocks[op[1] - 1]["locked"] = op[2]
        elif kind == "top":
            blocks.append(blocks.pop(op[1] - 1))
        elif kind == "erase":
            blocks.pop(op[1] - 1)
        elif kind == "merge":
            b = blocks.pop(op[1] - 1)
            for x, y, c in b["cells"]:
                at = (x + b["x"] - 1, y + b["y"] - 1)
                old = cells.get(at, {q: (None, False) for q in QNAMES})
                cells[at] = {q: c[q] if c[q][0] is not None else old[q] for q in QNAMES}
        else:
            raise SystemExit("unknown operation %r" % (kind,))
    main["cells"] = [(x, y, c) for (x, y), c in cells.items()]
    return main, blocks


def norm_cells(p):
    return sorted((x, y, tuple((c[q][0], c[q][1]) for q in QNAMES)) for x, y, c in p["cells"])


def compare(want, got):
    bad = []
    if norm_cells(want[0]) != norm_cells(got[0]):
        bad.append("the pattern's own cells differ")
    if len(want[1]) != len(got[1]):
        return bad + ["%d placements, expected %d" % (len(got[1]), len(want[1]))]
    for i, (a, b) in enumerate(zip(want[1], got[1]), 1):
        for k in ("x", "y", "width", "height", "locked"):
            if a[k] != b[k]:
                bad.append("placement %d: %s %r, expected %r" % (i, k, b[k], a[k]))
        if norm_cells(a) != norm_cells(b):
            bad.append("placement %d: cells %r, expected %r" % (i, norm_cells(b), norm_cells(a)))
        if Counter(map(repr, a["stitches"])) != Counter(map(repr, b["stitches"])):
            bad.append("placement %d: back stitches differ" % i)
    return bad


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for case in json.loads(sys.argv[1]):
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
