#!/usr/bin/env python3
"""Independent encoder of small machine-embroidery fixtures, written from the
format descriptions (DST, EXP, JEF, SEW, PES).

Usage: emb_encode.py FORMAT OUT SPEC.json

Relative formats (dst, exp, jef, sew): SPEC is
  {"events": [["stitch", dx, dy], ["jump", dx, dy], ["color"], ["raw", [bytes]]],
   "colours": [chart index, ...]}        # jef / sew colour list
with dx, dy in file units (y up). DST adds the end record 00 00 F3 and 1A;
JEF and SEW add the end unit 80 10; EXP has no end.

PES: SPEC is
  {"version": 1 | 60, "name": text,
   "blocks": [{"t": 0 | 1, "colour": index, "points": [[x, y], ...]}, ...],
   "threads": [[catalog, [r, g, b], description, brand], ...],   # version 60
   "colour_count": n}                                               # PEC byte
The first block opens as a jump block (its first point is where the needle
starts, its second the jump target). Every later block is announced by the
mark 0x8003 and a flag t (non-zero: a jump block), then its colour index and
its point count. The block list ends with the mark 1, two bytes and a zero.
"""
import json
import struct
import sys


def dst_code(dx, dy, b3):
    b = [0, 0, b3]

    def digits(n):
        out = []
        for _ in range(5):
            r = n % 3
            d = -1 if r == 2 else r
            out.append(d)
            n = (n - d) // 3
        if n != 0:
            raise ValueError("move beyond 121")
        return out

    # (byte, plus bit, minus bit) of the weights 1, 3, 9, 27, 81
    xs = [(0, 0x01, 0x02), (1, 0x01, 0x02), (0, 0x04, 0x08), (1, 0x04, 0x08), (2, 0x04, 0x08)]
    ys = [(0, 0x80, 0x40), (1, 0x80, 0x40), (0, 0x20, 0x10), (1, 0x20, 0x10), (2, 0x20, 0x10)]
    for n, table in ((dx, xs), (dy, ys)):
        for d, (byte, plus, minus) in zip(digits(n), table):
            if d == 1:
                b[byte] |= plus
            elif d == -1:
                b[byte] |= minus
    return bytes(b)


def enc_dst(spec):
    body = b""
    records = changes = 0
    for e in spec["events"]:
        if e[0] == "stitch":
            body += dst_code(e[1], e[2], 0x03)
        elif e[0] == "jump":
            body += dst_code(e[1], e[2], 0x83)
        elif e[0] == "color":
            body += b"\x00\x00\xc3"
            changes += 1
        elif e[0] == "raw":
            body += bytes(e[1])
            continue
        records += 1
    head = "LA:%-16s\rST:%7d\rCO:%3d\r+X:%5d\r-X:%5d\r+Y:%5d\r-Y:%5d\r" % (
        spec.get("label", ""), records, changes, 0, 0, 0, 0)
    head += "AX:%6d\rAY:%6d\rMX:%6d\rMY:%6d\rPD:******\r\x1a" % (0, 0, 0, 0)
    head = head.ljust(512, " ").encode("latin-1")
    return head + body + b"\x00\x00\xf3\x1a"


def enc_exp(spec):
    out = b""
    for e in spec["events"]:
        if e[0] == "stitch":
            out += struct.pack("<bb", e[1], e[2])
        elif e[0] == "jump":
            out += bytes([0x80, e[3] if len(e) > 3 else 0x02]) + struct.pack("<bb", e[1], e[2])
        elif e[0] == "color":
            out += b"\x80\x01\x00\x00"
        elif e[0] == "raw":
            out += bytes(e[1])
    return out


def units_of(spec):
    out = []
    for e in spec["events"]:
        if e[0] == "stitch":
            out.append(struct.pack("<bb", e[1], e[2]))
        elif e[0] == "jump":
            out.append(b"\x80\x02")
            out.append(struct.pack("<bb", e[1], e[2]))
        elif e[0] == "color":
            out.append(b"\x80\x01")
        elif e[0] == "raw":
            out.append(bytes(e[1]))
    out.append(b"\x80\x10")
    return out


def enc_jef(spec):
    cols = spec["colours"]
    n = len(cols)
    units = units_of(spec)
    head = struct.pack("<ii", 116 + 8 * n, 10) + b"\x00" * 16
    head += struct.pack("<iii", n, len(units), -1) + struct.pack("<4i", 0, 0, 0, 0) + struct.pack("<16i", *([-1] * 16))
    head += struct.pack("<%di" % n, *cols) + struct.pack("<%di" % n, *([13] * n))
    return head + b"".join(units)


def enc_sew(spec):
    cols = spec["colours"]
    n = len(cols)
    units = units_of(spec)
    head = struct.pack("<h", n) + struct.pack("<%dh" % n, *cols)
    head = head.ljust(50, b"\x00")
    counts = [0] * n
    if n:
        counts[0] = len(units)
    head += struct.pack("<%dh" % n, *counts)
    head = head.ljust(7544, b"\x00")
    return head + b"".join(units)


def s8(text):
    raw = text.encode("latin-1")
    return bytes([len(raw)]) + raw


def enc_pes(spec):
    version = spec["version"]
    out = bytearray(b"#PES" + ("%04d" % version).encode())
    out += b"\x00" * 8          # PEC offset (filled below) and 4 bytes
    out += s8(spec.get("name", ""))
    if version in (50, 56, 60):
        out += s8("") + s8("")
        out += b"\x00" * (69 if version == 60 else 57)
        threads = spec.get("threads", [])
        out += struct.pack("<h", len(threads))
        for cat, (r, g, b), desc, brand in threads:
            out += s8(cat) + bytes([r, g, b, 0]) + b"\x00" * 4 + s8(desc) + s8(brand) + b"\x00"
    out += b"\x00" * 8
    emb = len(out)
    out += b"CEmbOne" + b"\x00" * 46 + struct.pack("<hh", 123, 45) + b"\x00" * 10
    sew = len(out)
    out += b"CSewSeg" + b"\x00\x00"
    assert len(out) == sew + 9
    blocks = spec["blocks"]
    for k, blk in enumerate(blocks):
        if k > 0:
            out += struct.pack("<hh", -32765, blk["t"])
        out += struct.pack("<hh", blk["colour"], len(blk["points"]))
        for x, y in blk["points"]:
            out += struct.pack("<hh", x, y)
    out += struct.pack("<hhh", 1, 0, 0)
    out += b"\x00" * 16
    pec = len(out)
    out += b" " * 48 + bytes([spec.get("colour_count", len(blocks)) - 1]) + b"\x00" * 16
    struct.pack_into("<i", out, 8, pec)
    return bytes(out)


def main():
    fmt, path, spec_path = sys.argv[1].lower(), sys.argv[2], sys.argv[3]
    with open(spec_path) as f:
        spec = json.load(f)
    data = {"dst": enc_dst, "exp": enc_exp, "jef": enc_jef, "sew": enc_sew, "pes": enc_pes}[fmt](spec)
    with open(path, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
