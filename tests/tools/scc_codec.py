#!/usr/bin/env python3
"""StitchCraft pattern files (.scc): an encoder and a decoder.

usage: scc_codec.py encode description.json out.scc
       scc_codec.py decode file.scc out.json

The description (and the decoder's output):
  signature, version, filetype  the three 16-character header texts
  width, height                 cells
  fabric                        fabric colour (red in the low byte)
  count                         [x, y] fabric counts in threads per 10 cm
  fabric_type, fabric_maker     the two fabric bytes; fabric_name (10 chars)
  pens       [{range, brand, number, colour, symbol}, ...] pens 1..P
  cells      {"x,y": stored Integer} from 1 (others 0); the decoder gives
             every non-zero cell
  backs      [[pen, x1, y1, x2, y2], ...]
  lines      [[code, x1, y1, x2, y2], ...]
  records    number of 16-byte records opening the text section
  texts      ["text", ...] text items
  used       (decoder) the header's count of pens used by crosses or back stitches
  sections   (decoder) the 15 section offsets; length (decoder) the Long at 316
The encoder places cells, pens, back stitches and lines in this order behind
the 322-byte header, as the section table says.
"""
import json
import struct
import sys


def text(t, n):
    return t.encode("latin-1")[:n].ljust(n, b"\0")


def field(b):
    return b.split(b"\0")[0].decode("latin-1").strip(" ")


def encode(d):
    w, h = d["width"], d["height"]
    pens = d.get("pens", [])
    backs, lines, texts = d.get("backs", []), d.get("lines", []), d.get("texts", [])
    head = bytearray(322)
    head[0:48] = text(d.get("signature", "StitchCraft"), 16) + text(d.get("version", "Version  3.00"), 16) + \
        text(d.get("filetype", "SCC File"), 16)
    struct.pack_into("<hhh", head, 52, w, h, len(backs))
    struct.pack_into("<h", head, 80, len(pens))
    struct.pack_into("<hhh", head, 90, d.get("records", 0), len(lines), len(texts))
    struct.pack_into("<i", head, 168, d.get("fabric", 0xFFFFFF))
    cx, cy = d.get("count", [55.11, 55.11])
    struct.pack_into("<ff", head, 278, cx, cy)
    head[286] = d.get("fabric_type", 121)
    head[287] = d.get("fabric_maker", 251)
    head[288:298] = text(d.get("fabric_name", ""), 10)
    cells = {tuple(int(v) for v in k.split(",")): c for k, c in d.get("cells", {}).items()}
    body = bytearray()
    sections = [0] * 15
    sections[0] = 322
    for x in range(1, w + 1):
        for y in range(1, h + 1):
            body += struct.pack("<H", cells.get((x, y), 0) & 0xFFFF)
    sections[1] = sections[2] = 322 + len(body)
    for p in pens:
        body += bytes([p.get("range", 1), p.get("brand", 1)]) + text(p.get("number", ""), 8)
        body += struct.pack("<ih", p.get("colour", 0), p.get("symbol", 20001)) + bytes([1, 1]) + b"\0" * 14
    sections[4] = 322 + len(body)
    for b in backs:
        body += struct.pack("<hhhhh", *b) + b"\0" * 6
    sections[5] = 322 + len(body)
    for l in lines:
        body += struct.pack("<hhhhh", *l) + b"\0" * 6
    end = 322 + len(body)
    body += b"\0" * (16 * d.get("records", 0))
    for t in texts:
        body += b"\0" * 18 + text("item", 32) + b"\0\0" + struct.pack("<hhhhh", len(t), 0, 0, 0, 0) + b"\0\0"
    for t in texts:
        body += t.encode("latin-1")
    for k in (6, 7, 8, 11, 13):
        sections[k] = end
    sections[9] = sections[12] = 322 + len(body)
    struct.pack_into("<15i", head, 172, *sections)
    struct.pack_into("<i", head, 316, 322 + len(body))
    return bytes(head) + bytes(body)


def decode(b):
    d = {"signature": field(b[0:16]), "version": field(b[16:32]), "filetype": field(b[32:48])}
    w, h, n = struct.unpack_from("<hhh", b, 52)
    p, = struct.unpack_from("<h", b, 80)
    a, l, t = struct.unpack_from("<hhh", b, 90)
    d.update(width=w, height=h, records=a)
    d["used"], = struct.unpack_from("<h", b, 98)
    d["fabric"], = struct.unpack_from("<i", b, 168)
    sections = list(struct.unpack_from("<15i", b, 172))
    d["sections"] = sections
    d["count"] = list(struct.unpack_from("<ff", b, 278))
    d["fabric_type"], d["fabric_maker"] = b[286], b[287]
    d["fabric_name"] = field(b[288:298])
    d["length"], = struct.unpack_from("<i", b, 316)
    cells = {}
    pos = sections[0]
    for x in range(1, w + 1):
        for y in range(1, h + 1):
            v, = struct.unpack_from("<h", b, pos)
            pos += 2
            if v:
                cells["%d,%d" % (x, y)] = v
    d["cells"] = cells
    pens = []
    pos = sections[2]
    for _ in range(p):
        colour, symbol = struct.unpack_from("<ih", b, pos + 10)
        pens.append({"range": b[pos], "brand": b[pos + 1], "number": field(b[pos + 2:pos + 10]),
                     "colour": colour, "symbol": symbol})
        pos += 32
    d["pens"] = pens
    pos = sections[4]
    d["backs"] = [list(struct.unpack_from("<hhhhh", b, pos + 16 * i)) for i in range(n)]
    pos += 16 * n
    d["lines"] = [list(struct.unpack_from("<hhhhh", b, pos + 16 * i)) for i in range(l)]
    d["file_length"] = len(b)
    return d


def main():
    mode, src, dst = sys.argv[1:4]
    if mode == "encode":
        with open(src) as f:
            data = encode(json.load(f))
        with open(dst, "wb") as f:
            f.write(data)
    else:
        with open(src, "rb") as f:
            data = decode(f.read())
        with open(dst, "w") as f:
            json.dump(data, f)


if __name__ == "__main__":
    main()
