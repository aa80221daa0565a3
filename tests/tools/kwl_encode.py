#!/usr/bin/env python3
"""Writes a KWLIB chart file (.sth) from a JSON description.

usage: kwl_encode.py description.json out.sth

The description: mark (the format mark Long; 16777216 short table entries),
blocks: list of blocks in file order, each one of
  {"name": "INF", "fabric": n, "author": t, "title": t}
  {"name": "IMG", "pixels": [[rgb, ...], ...]}   rows top down, 0xRRGGBB
  {"name": "IMG", "raw": "hex bytes"}              a body as given
  {"name": "CTBL", "entries": [[colour (red low), "number"], ...]}
  {"name": "other", "size": n}
end: true writes the closing block length 0.
The picture is a plain PNG (8-bit RGB, no filter) written here.
"""
import json
import struct
import sys
import zlib


def png(rows):
    h = len(rows)
    w = len(rows[0]) if h else 0
    raw = b""
    for row in rows:
        raw += b"\0" + b"".join(bytes([(p >> 16) & 255, (p >> 8) & 255, p & 255]) for p in row)

    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def s4(t):
    b = t.encode("latin-1")
    return struct.pack("<i", len(b)) + b


def body(block, mark):
    name = block["name"]
    if name == "INF":
        return (b"\0" * 48 + struct.pack("<h", block["fabric"]) + b"\0\0" + s4(block.get("author", "")) +
                s4(block.get("title", "")) + s4("third") + struct.pack("<i", 0) + b"rest")
    if name == "IMG":
        if "raw" in block:
            return bytes.fromhex(block["raw"])
        return png(block["pixels"])
    if name == "CTBL":
        out = struct.pack("<i", len(block["entries"]))
        for colour, number in block["entries"]:
            out += struct.pack("<i", colour) + b"\0" * 6 + s4(number)
            out += b"\0" * (4 if mark == 0x01000000 else 16)
        return out + b"tail"
    return b"\x55" * block.get("size", 3)


def encode(d):
    mark = d.get("mark", 0x01000000)
    out = b"KWLIB/KDOCF_PACK/L  " + struct.pack("<i", mark) + b"KWLIB/KWL5004   /APP" + b"\0" * 8
    for block in d["blocks"]:
        b = body(block, mark)
        name = block["name"].encode("latin-1")
        out += struct.pack("<ii", len(b), 0) + b"\0" * 12 + struct.pack("<h", len(name)) + name + b + b"\0" * 4
    if d.get("end", True):
        out += struct.pack("<i", 0)
    return out


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    with open(sys.argv[2], "wb") as f:
        f.write(encode(d))


if __name__ == "__main__":
    main()
