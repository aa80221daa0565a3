#!/usr/bin/env python3
"""Writes an early (.uxs) pattern file from a JSON description.

usage: uxs_encode.py description.json out.uxs

The description holds: version (int), kind (0 cross stitch, -2 quilting,
-1 machine), width, height, fabric [x, y], pens (list of pens 0..n, each
{kind, codes [2], ranges [2], names [2], colors [2], numbers [2],
flossnames [2], strands [7], symbol, font, last [3]}), info (9 texts),
runs ([count, [tl, tr, bl, br, mask]]), backs / lines ([x1, x2, y1, y2, pen,
style]: the four Integers in the back-stitch record's order, the style as
stored), knots / beads ([x, y, pen, flags]),
texts (count), names (count n), stitches ([x, y, pen, flag]),
points ([x, y, flag]), jumps.
Little-endian throughout; texts with Long (4-byte) or Integer (2-byte) length.
"""
import json
import struct
import sys


def version_text(v):
    s = str(v)
    if len(s) == 5:
        return s[0] + "." + s[1:3] + "." + s[3:5]
    if len(s) == 6:
        return s[0:2] + "." + s[2:4] + "." + s[4:6]
    return s


def s4(t):
    b = t.encode("latin-1")
    return struct.pack("<i", len(b)) + b


def s2(t):
    b = t.encode("latin-1")
    return struct.pack("<h", len(b)) + b


def pen(p, new):
    out = bytes([p.get("kind", 0)])
    out += s2(p["codes"][0]) + s2(p["codes"][1])
    out += s2(p.get("ranges", ["", ""])[0]) + s2(p.get("ranges", ["", ""])[1])
    keys = p.get("keys", [1, 2, 3, 4])
    out += bytes(keys if new else [keys[0], keys[2], keys[3]])
    out += s2(p.get("makers", ["", ""])[0]) + s2(p.get("makers", ["", ""])[1])
    out += struct.pack("<ii", *p.get("colors", [0, 0]))
    out += s2(p.get("numbers", ["", ""])[0]) + s2(p.get("numbers", ["", ""])[1])
    out += s2(p.get("flossnames", ["", ""])[0]) + s2(p.get("flossnames", ["", ""])[1])
    if new:
        out += b"\0\0"
    out += bytes(p.get("strands", [2, 2, 1, 1, 1, 1, 1]))
    out += struct.pack("<h", p.get("symbol", 65)) + b"\0\0"
    out += s2(p.get("font", ""))
    out += bytes(p.get("last", [0, 0, 1]))
    out += b"\0" * 24
    return out


def encode(d):
    v = d["version"]
    vt = version_text(v)
    kind = d.get("kind", 0)
    out = b"Threadmoor UXS" + struct.pack("<i", v)
    out += struct.pack("<hhh", 7, d.get("variant", 3), 9)
    out += struct.pack("<i", 3) + b"abc"           # skipped block
    out += struct.pack("<h", 1) + s4("D")
    out += struct.pack("<f", d.get("format_version", 1.5))
    out += struct.pack("<i", d.get("source_number", 10400)) + s4(d.get("source_text", "1.04"))
    out += struct.pack("<hh", d["width"], d["height"])
    out += struct.pack("<hh", *d.get("fabric", [14, 14]))
    out += struct.pack("<h", len(d["pens"]) - 1)
    if vt >= "1.02.00":
        out += struct.pack("<h", kind)
    else:
        kind = 0
    if kind == -2:
        out += struct.pack("<ii", len(d["points"]), d.get("jumps", 0))
    elif kind != 0:
        out += struct.pack("<i", len(d["stitches"]))
        if vt >= "1.05.00":
            out += struct.pack("<i", d.get("jumps", 0))
    else:
        out += struct.pack("<iiihh", len(d.get("backs", [])), len(d.get("knots", [])),
                           len(d.get("beads", [])), len(d.get("lines", [])), d.get("texts", 0))
    for t in d["info"]:
        out += s4(t)
    out += struct.pack("<i", 2) + b"zz"             # skipped block
    if kind == 0:
        out += struct.pack("<i", d.get("names", 0))
    new = vt >= "1.04.00"
    for p in d["pens"]:
        out += pen(p, new)
    if kind == -2:
        for x, y, f in d["points"]:
            out += struct.pack("<iiB", x, y, f)
        return out
    if kind != 0:
        for x, y, p, f in d["stitches"]:
            out += struct.pack("<hhBB", x, y, p, f)
        return out
    if vt >= "1.07.00":
        table = []
        for _, rec in d["runs"]:
            if rec != [0, 0, 0, 0, 0] and rec not in table:
                table.append(rec)
        out += struct.pack("<h", len(table))
        for rec in table:
            out += bytes(rec)
        for count, rec in d["runs"]:
            index = 0 if rec == [0, 0, 0, 0, 0] else table.index(rec) + 1
            out += struct.pack("<hh", count, index)
    else:
        for count, rec in d["runs"]:
            out += struct.pack("<h", count) + bytes(rec)
    for a, b, c, e, p, s in d.get("backs", []):
        out += struct.pack("<hhhhBB", a, b, c, e, p, s)
    for x, y, p, f in d.get("knots", []):
        out += struct.pack("<hhBB", x, y, p, f)
    if vt >= "1.01.00":
        for x, y, p, f in d.get("beads", []):
            out += struct.pack("<hhBB", x, y, p, f)
    for a, b, c, e, p, s in d.get("lines", []):
        out += struct.pack("<hhhhBB", a, b, c, e, p, s)
    for i in range(d.get("texts", 0)):
        out += s2("text%d" % i) + b"\0" * 2 + b"\0" * 12 + s2("font") + b"\0" * 4
    n = d.get("names", 0)
    if n:
        first = 0 if vt >= "1.03.00" else 1
        for i in range(first, n + 1):
            out += struct.pack("<h", i) + s2("name%d" % i)
    return out


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    with open(sys.argv[2], "wb") as f:
        f.write(encode(d))


if __name__ == "__main__":
    main()
