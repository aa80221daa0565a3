#!/usr/bin/env python3
"""Writes a DigiStitch pattern file (.ptn) from a JSON description.

usage: ptn_encode.py description.json out.ptn

The description: version (3, 4 or other: no thread table), width, height,
pens (header thread count), font, author, notes, fabric [A, B], count
(fabric count), threads (list of entries from 1: {used, colour, symbol,
name, number, maker, a, b}), cells (list of [x, y, code, b1, b2, b3, b4],
1-based, others code 0), backs ([pen code, y1, x1, y2, x2]), knots
([y, x, position, pen code]).
"""
import json
import struct
import sys

SIGNATURE = b"Copyright (C) Creative Craftware (TM), All Rights Reserved"


def text(t, n):
    return t.encode("latin-1")[:n].ljust(n, b"\0")


def encode(d):
    v = d["version"]
    out = bytearray(struct.pack("<h", v) + SIGNATURE + b"\0" * 42)
    out += struct.pack("<iii", d["height"], d["width"], d.get("pens", 0)) + b"\0" * 2500
    out += text(d.get("font", "Font"), 50) + text(d.get("author", ""), 50) + text(d.get("notes", ""), 256)
    out += b"\0" * 4 + text(d["fabric"][0], 31) + text(d["fabric"][1], 31) + struct.pack("<i", d.get("count", 14))
    out += b"\0" * 496
    assert len(out) == 3536
    entries = {3: 108, 4: 236}.get(v, 0)
    threads = d.get("threads", [])
    for k in range(entries):
        t = threads[k] if k < len(threads) else {}
        out += struct.pack("<iih", t.get("used", 0), t.get("colour", 0), t.get("symbol", 0)) + b"\0" * 4
        out += text(t.get("name", ""), 31) + text(t.get("number", ""), 6) + text(t.get("maker", ""), 16)
        if v == 4:
            out += struct.pack("<ii", t.get("a", 0), t.get("b", 0)) + b"\0" * 4
    w, h = d["width"], d["height"]
    out += b"\x77" * (w * h)
    cells = {(c[0], c[1]): c[2:] for c in d.get("cells", [])}
    for y in range(1, h + 1):
        for x in range(1, w + 1):
            out += bytes(cells.get((x, y), [0, 0, 0, 0, 0]))
    out += struct.pack("<i", len(d.get("backs", [])))
    for b in d.get("backs", []):
        out += struct.pack("<hhhhh", *b)
    out += struct.pack("<i", len(d.get("knots", [])))
    for k in d.get("knots", []):
        out += struct.pack("<hhhh", *k)
    return bytes(out)


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    with open(sys.argv[2], "wb") as f:
        f.write(encode(d))


if __name__ == "__main__":
    main()
