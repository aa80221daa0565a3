#!/usr/bin/env python3
"""Knitting design files: encoders and decoders.

usage: knit_codec.py encode description.json out.file
       knit_codec.py decode file out.json

Encoded kinds (description "kind"):
  cut  {width, height, rows: [[packet bytes...], ...] or cells: [[row pens], ...],
        block: n skipped bytes, pal: [[r, g, b], ...] or pal_raw: [bytes] (a .pal
        beside the image), table: [colours] (a WcrFls1.tbl at "table_path")}
  nit  {version, pens (colours with the background), height, width, colours: [10],
        note1, note2, stream: [bytes] or cells: [[row pens from the top], ...]}
  d4c  {signature, map: {code: pen}, colours: [[r, g, b]] (23), width, height,
        stream: [bytes]}
  bmp  {pixels: [[[r, g, b], ...] rows from the top], reserved: byte}
Decoded kinds (by the file's extension): .cut (width, height, block, rows as
cell pens), .pal (magic, header, colours), .nit (header fields, notes, the
stream's records and the cells it gives).
"""
import json
import os
import struct
import sys


def cut_row(pens):
    """Packets of one row: runs of 2 or more as run packets, single cells as
    literal packets, a closing 0 (long stretches split at 127)."""
    out = bytearray()
    singles = []

    def flush():
        while singles:
            part = singles[:127]
            del singles[:127]
            out.append(len(part))
            out.extend(part)

    x = 0
    while x < len(pens):
        c = 1
        while x + c < len(pens) and pens[x + c] == pens[x]:
            c += 1
        if c == 1:
            singles.append(pens[x])
        else:
            flush()
            left = c
            while left:
                part = min(left, 127)
                out += bytes([part + 128, pens[x]])
                left -= part
        x += c
    flush()
    out.append(0)
    return bytes(out)


def encode_cut(d, path):
    out = bytearray(struct.pack("<hhh", d["width"], d["height"], d.get("block", 0)))
    out += b"\x55" * d.get("block", 0)
    rows = d["rows"] if "rows" in d else [cut_row(r) for r in d["cells"]]
    for r in rows:
        out += struct.pack("<h", len(r)) + bytes(r)
    with open(path, "wb") as f:
        f.write(out)
    pal = os.path.splitext(path)[0] + ".pal"
    if "pal" in d:
        head = struct.pack("<10h", 0x4841, 226, 0, 10, 60, 195, 255, 63, 63, 63) + b"Dr. Halo" + b"\0" * 12
        body = b"".join(struct.pack("<hhh", *c) for c in d["pal"])
        with open(pal, "wb") as f:
            f.write((head + body).ljust(2048, b"\0"))
    if "pal_raw" in d:
        with open(pal, "wb") as f:
            f.write(bytes(d["pal_raw"]))
    if "table" in d:
        with open(d["table_path"], "wb") as f:
            f.write(struct.pack("<256i", *(d["table"] + [0] * (256 - len(d["table"])))))


def nit_stream(cells, width, height):
    """Column by column from the bottom row, 200 positions a column, 35,801
    positions; runs over 4 as 0x32 records."""
    def colour(q):
        x, row = q // 200, q % 200
        if x >= width or row >= height:
            return 0
        return cells[height - 1 - row][x]
    out = bytearray()
    q, n = 0, 179 * 200 + 1
    while q < n:
        c, run = colour(q), 1
        while q + run < n and colour(q + run) == c:
            run += 1
        if run <= 4 and q + run < n:
            out += bytes([c]) * run
        else:
            out += bytes([0x32, c]) + struct.pack("<H", min(run, 65535))
        q += run
    return bytes(out)


def encode_nit(d, path):
    out = bytearray(d.get("version", "KnitPad Version 2.00").encode("latin-1").ljust(23, b" ")[:23])
    out += d.get("title", "").encode("latin-1").ljust(47, b"\0")
    out += ("%-3s" % d["pens"]).encode()[:1] + b"  0  1  2  3 1 0  "
    out += ("%4d" % (d["height"] - 1)).encode() + ("%4d" % (d["width"] - 1)).encode() + b"\0" * 3
    colours = d.get("colours", [])
    out += struct.pack("<10i", *(colours + [0] * (10 - len(colours))))
    out += d.get("note1", "").encode("latin-1").ljust(60, b"\0") + d.get("note2", "").encode("latin-1").ljust(60, b"\0")
    assert len(out) == 260
    if "stream" in d:
        out += bytes(d["stream"])
    else:
        out += nit_stream(d["cells"], d["width"], d["height"])
    with open(path, "wb") as f:
        f.write(out)


def encode_d4c(d, path):
    out = bytearray(d.get("signature", "D4C").encode("latin-1"))
    m = [0] * 128
    for k, v in d.get("map", {}).items():
        m[int(k)] = v
    out += bytes(m) + b"\0" * 130
    cols = d.get("colours", [])
    for i in range(23):
        out += bytes(cols[i] if i < len(cols) else [0, 0, 0])
    out += b"\0" * 23 + struct.pack("<hh", d["width"], d["height"]) + bytes(d.get("stream", []))
    with open(path, "wb") as f:
        f.write(out)


def encode_bmp(d, path):
    """A 32-bit bitmap (BITMAPINFOHEADER), rows stored bottom-up."""
    rows = d["pixels"]
    h, w = len(rows), len(rows[0])
    res = d.get("reserved", 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b in row:
            pixels += bytes([b, g, r, res])
    info = struct.pack("<iiihhiiiiii", 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<ihhi", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + pixels)


def decode_cut(b):
    w, h, r = struct.unpack_from("<hhh", b, 0)
    pos = 6 + r
    rows, lengths = [], []
    for _ in range(h):
        n, = struct.unpack_from("<h", b, pos)
        lengths.append(n)
        data = b[pos + 2:pos + 2 + n]
        pos += 2 + n
        cells, i = [], 0
        while i < len(data):
            p = data[i]
            if p < 128:
                cells += list(data[i + 1:i + 1 + p])
                i += 1 + p
            else:
                cells += [data[i + 1]] * (p - 128)
                i += 2
        rows.append(cells)
    return {"width": w, "height": h, "block": r, "rows": rows, "lengths": lengths,
            "raw": [list(b[6:])], "size": len(b)}


def decode_pal(b):
    head = list(struct.unpack_from("<10h", b, 0))
    colours = [list(struct.unpack_from("<hhh", b, 40 + 6 * i)) for i in range((len(b) - 40) // 6)]
    return {"header": head, "text": b[20:28].decode("latin-1"), "colours": colours, "size": len(b)}


def decode_nit(b):
    d = {"version": b[0:23].decode("latin-1"), "title": b[23:70].split(b"\0")[0].decode("latin-1"),
         "pens": b[70:71].decode(), "fixed": b[71:89].decode(), "height": b[89:93].decode(),
         "width": b[93:97].decode(), "reserved": list(b[97:100]),
         "colours": list(struct.unpack_from("<10i", b, 100)),
         "note1": b[140:200].split(b"\0")[0].decode("latin-1"),
         "note2": b[200:260].split(b"\0")[0].decode("latin-1")}
    records, pos, q = [], 260, 0
    h, w = int(d["height"]) + 1, int(d["width"]) + 1
    cells = [[0] * w for _ in range(h)]
    while pos < len(b):
        if b[pos] == 0x32:
            c = b[pos + 1]
            n, = struct.unpack_from("<H", b, pos + 2)
            records.append([0x32, c, n])
            pos += 4
        else:
            c, n = b[pos], 1
            records.append([c])
            pos += 1
        for _ in range(n):
            x, row = q // 200, q % 200
            if x < w and row < h:
                cells[h - 1 - row][x] = c
            q += 1
    d.update(records=records, positions=q, cells=cells)
    return d


def main():
    mode, src, dst = sys.argv[1:4]
    if mode == "encode":
        with open(src) as f:
            d = json.load(f)
        {"cut": encode_cut, "nit": encode_nit, "d4c": encode_d4c, "bmp": encode_bmp}[d["kind"]](d, dst)
    else:
        with open(src, "rb") as f:
            b = f.read()
        ext = os.path.splitext(src)[1].lower()
        out = {".cut": decode_cut, ".pal": decode_pal, ".nit": decode_nit}[ext](b)
        with open(dst, "w") as f:
            json.dump(out, f)


if __name__ == "__main__":
    main()
