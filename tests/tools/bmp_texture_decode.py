#!/usr/bin/env python3
"""Independent reader of the texture bitmaps (uncompressed BMP with a colour
table, 4 or 8 bits per pixel), for the tests.

Usage: bmp_texture_decode.py FILE...
Prints one line per file:
  name width height bpp colours sum_palette sum_pixels
where sum_palette = sum over entries i of (i + 1) * (r + 256 g + 65536 b) and
sum_pixels = sum over pixels k (row-major from the top) of (k + 1) * index,
both modulo 2**32; then, with --check, verifies the layout the program needs
and prints "ok" or the first problem.
"""
import os
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    magic, size, _r1, _r2, offset = struct.unpack_from("<2sIHHI", data, 0)
    if magic != b"BM":
        raise ValueError("not a bitmap")
    (hsize, width, height, planes, bpp, comp, _simg, _xp, _yp, used,
     _imp) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    if hsize != 40 or planes != 1 or comp != 0 or bpp not in (4, 8):
        raise ValueError("unexpected header")
    colours = used or (1 << bpp)
    palette = []
    for i in range(colours):
        b, g, r, _ = struct.unpack_from("<BBBB", data, 14 + hsize + 4 * i)
        palette.append((r, g, b))
    row_bytes = ((width * bpp + 31) // 32) * 4
    rows = []
    top_down = height < 0
    h = abs(height)
    for y in range(h):
        src = y if top_down else h - 1 - y
        line = data[offset + src * row_bytes: offset + (src + 1) * row_bytes]
        if len(line) < row_bytes:
            raise ValueError("pixel data cut short")
        row = []
        for x in range(width):
            if bpp == 8:
                row.append(line[x])
            else:
                byte = line[x // 2]
                row.append(byte >> 4 if x % 2 == 0 else byte & 0x0F)
        rows.append(row)
    return width, h, bpp, palette, rows


def sums(palette, rows):
    sp = 0
    for i, (r, g, b) in enumerate(palette):
        sp = (sp + (i + 1) * (r + 256 * g + 65536 * b)) % (1 << 32)
    spx = 0
    k = 0
    for row in rows:
        for v in row:
            k += 1
            spx = (spx + k * v) % (1 << 32)
    return sp, spx


def check(name, w, h, bpp, palette, rows):
    base = os.path.basename(name)
    if base.startswith(("Thread", "Bead", "Fabric")):
        slots = 7 if base.startswith("Thread") else 8
        min_w, min_h = (40, 20) if base.startswith("Thread") else (26, 13)
        if w < min_w or h < min_h:
            return "too small"
        if len(palette) < slots or len(set(palette[:slots])) != slots:
            return "shade slots not distinct"
        if len(set(palette[:16])) != len(palette[:16]):
            return "table entries repeat"
        for row in rows:
            for v in row:
                if v >= slots:
                    return "pixel outside the shade slots"
        return "ok"
    if base.startswith(("Stitch", "Knit", "Knot")):
        if (w, h, bpp) != (294, 84, 8):
            return "wrong layout"
        if palette != [(i, i, i) for i in range(256)]:
            return "not a grey ramp"
        for y in range(42):
            for x in range(294):
                colour, mask = rows[y][x], rows[y + 42][x]
                if mask not in (0, 255):
                    return "mask not black and white"
                if (mask == 255) != (colour == 0):
                    return "image and mask disagree at %d,%d" % (x, y)
        for f in range(7):
            if all(rows[y + 42][f * 42 + x] == 255 for y in range(42) for x in range(42)):
                return "frame %d empty" % f
        return "ok"
    return "unknown texture"


def main():
    args = sys.argv[1:]
    do_check = "--check" in args
    for path in [a for a in args if a != "--check"]:
        w, h, bpp, palette, rows = read(path)
        sp, spx = sums(palette, rows)
        line = "%s %d %d %d %d %d %d" % (os.path.basename(path), w, h, bpp, len(palette), sp, spx)
        if do_check:
            line += " " + check(path, w, h, bpp, palette, rows)
        print(line)


if __name__ == "__main__":
    main()
