#!/usr/bin/env python3
"""Writes an I.L.Soft pattern file (.pt5/.pt6/.pt7/.jgg) from a JSON description.

usage: ilsoft_encode.py description.json out.file

The description:
  variant   1 ("I.L.SOFT Stitch R-XP  "), 2 ("I.L.SOFT Stitch2000/PP"),
            3 (Gold 3.0), 4 (Gold 2.0) or 0 (Gold of another version)
  version   [major, minor] (default from the variant)
  signature a raw signature text in place of the variant's
  size      [width, height] written into the header (default [0, 0])
  cells     [[column, row, pen, p1, code], ...] from 0; variants 1 and 2 use
            p1 and code (hex cell code, default 0x0001 the full cross),
            variants 3 and 4 store full crosses of pen
  stream    a list of raw bytes in place of the coded cells
  colours   {pen: [r, g, b]}
  texts     {pen: "thread text"} (variant 4: pens 64..71 are the further block)
  elements  [[type, ...values], ...] (variant 4: [x1, y1, x2, y2, pen code])
  notes     [[a, b, c, d, "text"], ...] the records before the end record
  symbols   {pen: value}
  note600   variant 4's 600-character notes text
  note      the 2000-character notes text
  font      the second font record's text
  tail      bytes appended behind everything (default 0)
"""
import json
import struct
import sys

SIGNATURES = {1: "I.L.SOFT Stitch R-XP  ", 2: "I.L.SOFT Stitch2000/PP", 3: "X-Stitch Designer Gold",
              4: "X-Stitch Designer Gold", 0: "X-Stitch Designer Gold"}
VERSIONS = {1: [5, 0], 2: [6, 0], 3: [3, 0], 4: [2, 0], 0: [2, 1]}
GRID = {1: 1000, 2: 1000, 3: 500, 4: 300}


def text(t, n):
    return t.encode("latin-1")[:n].ljust(n, b"\0")


def i16(*v):
    return struct.pack("<%dh" % len(v), *v)


class Position:
    """The column p and row l of the decoder, with its wrap rule."""

    def __init__(self, g):
        self.g, self.p, self.l = g, 0, 0

    def wrap(self):
        if self.p > self.g - 1:
            self.l += 1
            self.p -= self.g

    def index(self):
        return self.l * self.g + self.p


def stream_tokens(cells, g):
    """Variants 1 and 2: empty runs of 25 (token 128) or 1 (token 250),
    each with its skipped byte; each stitched cell as token 1 and four bytes
    P0, P1, C0, C1 (budget 2: C1 is read)."""
    out = bytearray()
    pos = Position(g)
    wanted = sorted(((c[1] * g + c[0]), c) for c in cells)
    targets = [t for t, _ in wanted] + [None]
    k = 0
    while True:
        target = targets[k]
        here = pos.index()
        if target is not None and here == target:
            c = wanted[k][1]
            code = c[4] if len(c) > 4 else 1
            pos.wrap()
            out += bytes([1, c[2], c[3] if len(c) > 3 else 0, code >> 8, code & 0xFF])
            pos.p += 1
            k += 1
        else:
            gap = (target - here) if target is not None else 25
            pos.wrap()
            if gap >= 25:
                out += bytes([128, 0])
                pos.p += 25
            else:
                out += bytes([250, 0])
                pos.p += 1
        if pos.l >= g - 1 and pos.p >= g - 1:
            assert target is None or k == len(wanted), "cells beyond the grid"
            return bytes(out)


def run_lengths(cells, g):
    """(pen, count) runs over the whole grid, row by row, runs of at most 128."""
    grid = {(c[0], c[1]): c[2] for c in cells}
    runs = []
    for y in range(g):
        for x in range(g):
            pen = grid.get((x, y), 0)
            if runs and runs[-1][0] == pen and runs[-1][1] < 128:
                runs[-1][1] += 1
            else:
                runs.append([pen, 1])
    # The stream stops once a token ends one cell before the last: a lone
    # last cell takes one cell of the run before it (same pen) or is kept
    # off by the caller.
    if len(runs) > 1 and runs[-1][1] == 1:
        assert runs[-2][0] == runs[-1][0], "the last cell cannot stand alone"
        runs[-2][1] -= 1
        runs[-1][1] += 1
    return runs


def stream_runs(cells, g):
    """Variant 3: one 16-bit word per run, pen in the high byte, low byte x
    with (257 - x) // 2 cells."""
    out = bytearray()
    for pen, n in run_lengths(cells, g):
        out += struct.pack("<H", (pen << 8) | (257 - 2 * n))
    return bytes(out)


def stream_literals(cells, g):
    """Variant 4: empty runs as words with high byte 0; each stitched cell
    as a word with its pen in the high byte and 0 literal bytes."""
    out = bytearray()
    for pen, n in run_lengths(cells, g):
        if pen == 0:
            out += struct.pack("<H", 257 - 2 * n)
        else:
            out += struct.pack("<H", pen << 8) * n
    return bytes(out)


def encode(d):
    v = d["variant"]
    major, minor = d.get("version", VERSIONS[v])
    out = bytearray(i16(major, minor) + text(d.get("signature", SIGNATURES[v]), 22))
    w, h = d.get("size", [0, 0])
    if v == 4:
        out += i16(w, h) + b"\0" * 256
    else:
        out += b"\0" * 68 + i16(w, h) + b"\0" * 188
    assert len(out) == 286
    cells = d.get("cells", [])
    if "stream" in d:
        out += bytes(d["stream"])
    elif v in (1, 2):
        out += stream_tokens(cells, GRID[v])
    elif v == 3:
        out += stream_runs(cells, GRID[v])
    elif v == 4:
        out += stream_literals(cells, GRID[v])
    colours = {int(k): c for k, c in d.get("colours", {}).items()}
    texts = {int(k): t for k, t in d.get("texts", {}).items()}
    ncol, cbytes, ntext = {1: (200, 4, 200), 2: (200, 4, 200), 3: (150, 4, 125), 4: (64, 3, 64), 0: (1, 4, 1)}[v]

    def colour(i, n):
        c = colours.get(i, [0, 0, 0])
        return bytes(c) + (b"\0" if n == 4 else b"")

    for i in range(ncol):
        out += colour(i, cbytes)
    if v in (0, 1, 2):
        out += b"\0" * 400
    for i in range(ntext):
        out += text(texts.get(i, ""), 50)
    if v == 4:
        for i in range(64, 72):
            out += colour(i, 3)
        for i in range(64, 72):
            out += text(texts.get(i, ""), 50)
    if v in (0, 1, 2):
        out += b"\0" * 2500
    for e in d.get("elements", []):
        if v == 4:
            out += i16(*e)
            continue
        t = e[0]
        if t in (1, 6):
            out += i16(t, *e[1:6])
        elif t in (2, 4):
            out += i16(t, e[1], e[2]) + b"\0" * 4 + i16(e[3])
        elif t == 3:
            out += i16(t, *e[1:5]) + b"\0" * 2
        else:
            out += i16(t)
        out += b"\0" * 2
    out += i16(999 if v == 4 else 0)
    if v in (0, 1, 2):
        out += b"\0" * 12
        for n in d.get("notes", []):
            out += i16(*n[:4]) + text(n[4], 300)
        out += i16(0, 0, 0, 0) + text("", 300)
        symbols = {int(k): s for k, s in d.get("symbols", {}).items()}
        for i in range(250):
            out += i16(symbols.get(i, 0))
        out += b"\0" * 1250
    if v == 4:
        out += b"\0" * 208
    out += b"\0" * 600
    if v == 4:
        out += text(d.get("note600", ""), 600)
    out += text(d.get("note", ""), 2000)
    if v in (0, 1, 2):
        out += b"\0" * 16
        for k in range(4):
            out += b"\0" * 12 + text(d.get("font", "") if k == 1 else "other", 48)
    out += b"\0" * d.get("tail", 0)
    return bytes(out)


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    with open(sys.argv[2], "wb") as f:
        f.write(encode(d))


if __name__ == "__main__":
    main()
