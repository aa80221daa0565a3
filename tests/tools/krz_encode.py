#!/usr/bin/env python3
"""Writes a krz pattern file ("KRZv2") from a JSON description.

usage: krz_encode.py description.json out.krz

Common: version v (0, 1 -> plain layout; 2 -> chunks), colours (list of
colours, red in the low byte).
Plain layout: width, height, cell (cell size s), a, b, optional "b1b0" and
"bac1" (lengths of the two optional blocks before the colour count),
stream: list of ["skip", s] or ["run", c, flags, [A, B, C, D] (0-based),
[left, top, diag, anti] (0-based)], notes (absent: the file ends after the
stream).
Chunks: width, height, cells: list of [x, y, [9 bytes]] (1-based, others 0),
backs: list of [x1, y1, x2, y2, pen] in quarter cells or null (absent),
knots: list of [x, y, pen] or null, desi: [a, b, s, extra] or null,
note: text or null, order: the tags in file order.
"""
import json
import struct
import sys
import zlib


def s4(b):
    return struct.pack("<i", len(b)) + b


def plain(d):
    out = struct.pack("<iiiii", d["width"], d["height"], d["cell"], d["a"], d["b"])
    out += b"\0" * 5
    if "b1b0" in d:
        out += struct.pack("<i", 0xB1B0) + b"\x11" * 8
    if "bac1" in d:
        out += struct.pack("<i", 0xBAC1) + struct.pack("<i", d["bac1"]) + b"\x22" * d["bac1"]
    out += struct.pack("<i", len(d["colours"]))
    for c in d["colours"]:
        out += struct.pack("<i", c) + b"\0" * 4
    out += b"\0" * 4
    for item in d["stream"]:
        if item[0] == "skip":
            out += struct.pack("<h", -item[1])
        else:
            _, count, flags, quarters, edges = item
            out += struct.pack("<hH", count, flags) + bytes(quarters) + bytes(edges)
    if d.get("notes") is not None:
        out += s4(d["notes"].encode("latin-1"))
    return out


def chunks(d):
    colours = struct.pack("<i", len(d["colours"])) + b"\0" * 4
    for c in d["colours"]:
        colours += b"\0" * 8 + struct.pack("<i", c) + b"\0" * 170
    w, h = d["width"], d["height"]
    grid = {}
    for x, y, rec in d.get("cells", []):
        grid[(x, y)] = bytes(rec)
    data = bytearray(struct.pack("<ii", w, h))
    for y in range(1, h + 2):
        for x in range(1, w + 2):
            data += grid.get((x, y), b"\0" * 9)
    if d.get("backs") is not None:
        data += struct.pack("<i", len(d["backs"]))
        for x1, y1, x2, y2, p in d["backs"]:
            data += struct.pack("<hhhhBB", x1, y1, x2, y2, p, 0)
        if d.get("knots") is not None:
            data += struct.pack("<i", len(d["knots"]))
            for x, y, p in d["knots"]:
                data += struct.pack("<hhBB", x, y, p, 0)
    body = {
        "colS": s4(zlib.compress(colours)),
        "data": s4(zlib.compress(bytes(data))),
    }
    if d.get("desi") is not None:
        a, b, s, extra = d["desi"]
        body["DesI"] = struct.pack("<iBBBh", 5 + extra, a, b, 0, s) + b"\x33" * extra
    if d.get("note") is not None:
        body["Note"] = s4(d["note"].encode("latin-1"))
    out = b""
    for tag in d.get("order", ["colS", "data", "DesI", "Note"]):
        if tag in body:
            out += tag.encode() + body[tag]
    return out


def encode(d):
    v = d["version"]
    out = b"KRZv2" + b"\0" * 3 + struct.pack("<h", v) + b"\0" * 4
    return out + (chunks(d) if v == 2 else plain(d))


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    with open(sys.argv[2], "wb") as f:
        f.write(encode(d))


if __name__ == "__main__":
    main()
