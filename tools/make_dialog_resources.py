#!/usr/bin/env python3
"""Generates the resources of the new-pattern dialog.

Writes, below the resources folder given as the only argument (default: the
resources folder of this source tree):

  Skins/<scheme>/img-new.png   picture of the new-pattern dialog, 32 x 32
  Skins/<scheme>/img-prn.png   picture of the print dialog, 64 x 64
  Skins/<scheme>/img-typ.png   the four pattern-type icons, 187 x 16: cross
                               stitch at x 0, knitting at 57, latch hook at
                               114, quilting at 171, each 16 pixels wide
  Fabrics/Aida.plx, Fabrics/Evenweave.plx, Fabrics/Linen.plx
                               cloth colour lists (plain colour names of our
                               own, no maker's range)
  Fabrics/CUS.plx              the user's own cloth list, started with a few
                               colours
  Fabrics/EMB.plx              the embroidery backgrounds of quilting
                               designs: 7 hues by 11 brightness steps, the
                               colours the program draws them in

List files: 3 header bytes, the title (1-byte length), two texts with 2-byte
lengths, a 16-bit count, per entry a packed number, the name (1-byte length)
and the colour (32-bit, red in the low byte); then the trailer byte, the list
kind 2 (fabric) and the pattern-kind bits. Pure Python; the same bytes on
every run.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)

SCHEMES = {
    "Orange": (0x64B4FF, 0x80C0FF, 0x000080),
    "Grey": (0xA0A0A0, 0xC0C0C0, 0x000000),
    "Yellow": (0xB6E3EB, 0xCCF2FF, 0x720609),
    "Black": (0x303030, 0x404040, 0xD0FFFF),
    "Blue": (0xFFB0A4, 0xFFC0B4, 0x000000),
}


def rgb(bgr):
    return (bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)


def png_bytes(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(v for p in pixels[y * width:(y + 1) * width] for v in p)
                   for y in range(height))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, w, h, back):
        self.w, self.h = w, h
        self.px = [back] * (w * h)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)


def new_picture(scheme):
    main, light, dark = (rgb(v) for v in SCHEMES[scheme])
    cv = Canvas(32, 32, light)
    # A piece of cloth with its grid and three crosses, and a corner folded.
    cv.rect(3, 3, 28, 28, (255, 255, 255))
    for k in range(3, 29, 5):
        cv.line(k, 3, k, 28, (200, 200, 200))
        cv.line(3, k, 28, k, (200, 200, 200))
    for cx, cy, col in ((4, 4, (200, 40, 40)), (9, 9, (40, 120, 40)), (14, 4, (40, 60, 180))):
        cv.line(cx, cy, cx + 3, cy + 3, col)
        cv.line(cx + 3, cy, cx, cy + 3, col)
    for i in range(8):
        cv.line(28 - i, 20 + i, 28, 20 + i, main)
    cv.line(21, 28, 28, 21, dark)
    for x0, y0, x1, y1 in ((2, 2, 29, 2), (2, 29, 29, 29), (2, 2, 2, 29), (29, 2, 29, 29)):
        cv.line(x0, y0, x1, y1, dark)
    return png_bytes(32, 32, cv.px)


def print_picture(scheme):
    main, light, dark = (rgb(v) for v in SCHEMES[scheme])
    cv = Canvas(64, 64, light)
    # A sheet with a chart coming out of a printer.
    cv.rect(16, 4, 47, 34, (255, 255, 255))
    for k in range(18, 46, 4):
        cv.line(k, 6, k, 32, (200, 200, 200))
    for k in range(6, 33, 4):
        cv.line(18, k, 45, k, (200, 200, 200))
    for cx, cy, col in ((22, 10, (200, 40, 40)), (26, 14, (40, 120, 40)), (34, 10, (40, 60, 180)),
                        (38, 22, (200, 40, 40))):
        cv.line(cx, cy, cx + 3, cy + 3, col)
        cv.line(cx + 3, cy, cx, cy + 3, col)
    cv.rect(6, 30, 57, 52, main)
    cv.rect(12, 40, 51, 42, dark)
    cv.rect(48, 34, 52, 36, (60, 180, 60))
    for x0, y0, x1, y1 in ((6, 30, 57, 30), (6, 52, 57, 52), (6, 30, 6, 52), (57, 30, 57, 52)):
        cv.line(x0, y0, x1, y1, dark)
    cv.rect(12, 52, 51, 58, (255, 255, 255))
    cv.line(12, 58, 51, 58, dark)
    return png_bytes(64, 64, cv.px)


def type_picture(scheme):
    main, light, dark = (rgb(v) for v in SCHEMES[scheme])
    cv = Canvas(187, 16, light)
    ink = dark
    # Cross stitch: two crosses.
    cv.line(1, 1, 7, 7, ink); cv.line(7, 1, 1, 7, ink)
    cv.line(8, 8, 14, 14, ink); cv.line(14, 8, 8, 14, ink)
    # Knitting: rows of V stitches.
    for row in (1, 8):
        for col in (57, 65):
            cv.line(col, row, col + 3, row + 6, ink)
            cv.line(col + 3, row + 6, col + 6, row, ink)
    # Latch hook: a hook with a loop of yarn.
    cv.line(118, 1, 118, 12, ink)
    cv.line(118, 12, 121, 14, ink)
    cv.line(121, 14, 124, 12, ink)
    cv.line(124, 12, 124, 9, ink)
    cv.line(115, 5, 128, 5, main); cv.line(115, 6, 128, 6, main)
    # Quilting: a wavy running line over a square.
    cv.rect(171, 2, 186, 13, (255, 255, 255))
    prev = None
    for x in range(171, 187):
        y = 8 + round(3 * __import__("math").sin((x - 171) / 2.5))
        if prev:
            cv.line(prev[0], prev[1], x, y, ink)
        prev = (x, y)
    return png_bytes(187, 16, cv.px)


def string8(s):
    b = s.encode("cp1252")
    return struct.pack("<B", len(b)) + b


def string16(s):
    b = s.encode("cp1252")
    return struct.pack("<h", len(b)) + b


def packed_number(n):
    return b"\x00" + struct.pack("<B", n) if n <= 255 else b"\x40" + struct.pack("<h", n)


def colour(r, g, b):
    return r | (g << 8) | (b << 16)


def cloth_list(title, entries, bits=1 | 8 | 128):
    out = b"\x00\x00\x00" + string8(title) + string16("Cloth colours of ThreadmoorEdt") + string16("")
    out += struct.pack("<h", len(entries))
    for i, (name, value) in enumerate(entries, 1):
        out += packed_number(i) + string8(name) + struct.pack("<I", value)
    return out + b"\x00" + struct.pack("<hh", 2, bits)


AIDA = [
    ("White", colour(255, 255, 255)), ("Antique white", colour(250, 240, 222)),
    ("Ivory", colour(255, 250, 232)), ("Cream", colour(245, 234, 206)),
    ("Ecru", colour(232, 220, 190)), ("Light grey", colour(214, 214, 214)),
    ("Pale pink", colour(246, 222, 226)), ("Pale blue", colour(218, 230, 244)),
    ("Pale green", colour(222, 238, 218)), ("Lemon", colour(250, 244, 196)),
    ("Navy", colour(30, 40, 80)), ("Black", colour(20, 20, 20)),
]
EVENWEAVE = [
    ("White", colour(252, 252, 250)), ("Antique white", colour(247, 238, 220)),
    ("Oatmeal", colour(222, 208, 182)), ("Sand", colour(214, 196, 160)),
    ("Mushroom", colour(190, 176, 160)), ("Sky", colour(200, 220, 240)),
    ("Sage", colour(196, 210, 184)), ("Dusty rose", colour(222, 190, 190)),
]
LINEN = [
    ("Bleached", colour(250, 250, 246)), ("Natural", colour(216, 200, 168)),
    ("Flax", colour(200, 180, 140)), ("Ivory", colour(248, 242, 226)),
    ("Stone", colour(180, 172, 160)), ("Charcoal", colour(70, 70, 72)),
]
CUSTOM = [("Aida", colour(255, 255, 255)), ("Linen", colour(216, 200, 168))]

# The embroidery background ramps the program draws (rows of brightness -70
# .. 30, columns of the seven hues), as 0xBBGGRR.
RAMPS = [
    [0x3A3A3A, 0x30304D, 0x4D3030, 0x333A44, 0x1D373A, 0x2B1D3A, 0x1D1D3A],
    [0x4D4D4D, 0x404066, 0x664040, 0x434D5A, 0x27484D, 0x3A274D, 0x27274D],
    [0x616161, 0x515180, 0x805151, 0x546171, 0x305B61, 0x483061, 0x303061],
    [0x737373, 0x616199, 0x996161, 0x647387, 0x3A6D73, 0x573A73, 0x3A3A73],
    [0x878787, 0x7171B3, 0xB37171, 0x75879D, 0x447F87, 0x654487, 0x444487],
    [0x9A9A9A, 0x8181CC, 0xCC8181, 0x869AB4, 0x4D919A, 0x734D9A, 0x4D4D9A],
    [0xADADAD, 0x9191E6, 0xE69191, 0x97ADCA, 0x57A3AD, 0x8257AD, 0x5757AD],
    [0xC1C1C1, 0xA2A2FF, 0xFFA2A2, 0xA8C1E1, 0x60B5C1, 0x9160C1, 0x6060C1],
    [0xD4D4D4, 0xB2B2FF, 0xFFB2B2, 0xB8D4F6, 0x6AC8D4, 0x9F6AD4, 0x6A6AD4],
    [0xE7E7E7, 0xC2C2FF, 0xFFC2C2, 0xC9E7FF, 0x74DAE7, 0xAE74E7, 0x7474E7],
    [0xF8F8F8, 0xD2D2FF, 0xFFD2D2, 0xDAF8FF, 0x7DECF8, 0xBC7DF8, 0x7D7DF8],
]
HUES = ["Grey", "Red", "Blue", "Steel", "Teal", "Violet", "Purple"]


def emb_list():
    entries = []
    for hue in range(7):
        for step in range(11):
            entries.append((f"{HUES[hue]} {(step - 7) * 10:+d}", RAMPS[step][hue]))
    return cloth_list("Embroidery backgrounds", entries, bits=32)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(PROJECT, "resources")
    for scheme in SCHEMES:
        write(os.path.join(out, "Skins", scheme, "img-new.png"), new_picture(scheme))
        write(os.path.join(out, "Skins", scheme, "img-typ.png"), type_picture(scheme))
        write(os.path.join(out, "Skins", scheme, "img-prn.png"), print_picture(scheme))
    fabrics = os.path.join(out, "Fabrics")
    write(os.path.join(fabrics, "Aida.plx"), cloth_list("Aida", AIDA))
    write(os.path.join(fabrics, "Evenweave.plx"), cloth_list("Evenweave", EVENWEAVE))
    write(os.path.join(fabrics, "Linen.plx"), cloth_list("Linen", LINEN))
    write(os.path.join(fabrics, "CUS.plx"), cloth_list("My cloth colours", CUSTOM))
    write(os.path.join(fabrics, "EMB.plx"), emb_list())
    return 0


if __name__ == "__main__":
    sys.exit(main())
