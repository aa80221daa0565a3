#!/usr/bin/env python3
"""Generates the main window's skin pictures, the start logo, the clock face,
the web-site banners and the page templates of the help menu.

Writes, below the resources folder given as the only argument (default: the
resources folder of this source tree):

  Skins/<scheme>/main-avc.png    strip of the available-colours panel, 160 x 20
  Skins/<scheme>/main-txt.png    strip of the text panel, 160 x 20
  Skins/<scheme>/main-fun1..5.png  button pictures of the tool palette, 300 x 40
                                 (row 0 unavailable, row 20 available)
  Skins/<scheme>/main-btn.png    arrows of the colour strip, 40 x 40 (row 0
                                 active, row 20 inactive)
  Skins/<scheme>/cha-inf.png     information button of the lists, 16 x 16
  Skins/<scheme>/mrk-usr.png     user-marker button, 16 x 16
  Skins/<scheme>/edr-ruh.png     horizontal ruler skin (3-D style), 122 x 22
  Skins/<scheme>/edr-ruv.png     vertical ruler skin, 22 x 122
  Skins/<scheme>/main-clk.png    clock face, 30 x 30
  Skins/str-lgo.png              start logo, 587 x 820: rows 0..409 the mask
                                 (black on the logo, white elsewhere), rows
                                 410..819 the logo on black (8-bit, with its
                                 colour table)
  GUI/main-find.png              grey picture of the search box (8-bit grey)
  GUI/EmbBack.png                background texture of the embroidery view
  Banners/<stem>.jpg             the six web-site banners, 140 x 32 (baseline
                                 JPEG)
  Languages/Welcome-en.rtf, Help-en.rtf, About-en.rtf, More-en.rtf and the
  pieces Help-fp.rt$, Help-cp.rt$, Help-p1..F.rt$, About-logo.rt$

for the five colour schemes Orange, Grey, Yellow, Black and Blue. Pure Python
(zlib only); every run gives the same bytes.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_skin import SCHEMES, rgb, mix, write  # noqa: E402


# ---------------------------------------------------------------------------
# PNG

def png(width, height, rows, mode="rgb"):
    """rows: list of bytes; mode rgb (3 bytes a pixel), grey (1 byte) or
    palette (rgb rows written with a colour table of 256 entries, for a
    picture of at most 256 colours: a third of the bytes to unpack)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    table = b""
    if mode == "palette":
        index = {}
        indexed = []
        for r in rows:
            out = bytearray()
            for x in range(0, len(r), 3):
                out.append(index.setdefault(r[x:x + 3], len(index)))
            indexed.append(bytes(out))
        if len(index) > 256:
            raise ValueError("more than 256 colours for a palette picture")
        # Always 256 colours (the rest black): no index can lie past the
        # table, and the program reads such a file with the toolkit alone.
        table = b"".join(sorted(index, key=index.get)) + b"\x00\x00\x00" * (256 - len(index))
        rows = indexed
    colour_type = {"rgb": 2, "grey": 0, "palette": 3}[mode]
    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + (chunk(b"PLTE", table) if table else b"")
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[tuple(fill) for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = tuple(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = tuple(c)

    def shape(self, inside, c, box=None, samples=2):
        """Paints c over the pixels inside (x, y) -> bool, antialiased by
        samples x samples supersampling."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        n = samples * samples
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                if hits:
                    self.px[y][x] = mix(self.px[y][x], c, hits / n)

    def line(self, x0, y0, x1, y1, width, c):
        r = width / 2.0
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            l2 = dx * dx + dy * dy
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / l2))
            return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= r * r
        box = (int(min(x0, x1) - r - 1), int(min(y0, y1) - r - 1), int(max(x0, x1) + r + 2), int(max(y0, y1) + r + 2))
        self.shape(inside, c, box)

    def disk(self, cx, cy, rad, c):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad, c,
                   (int(cx - rad - 1), int(cy - rad - 1), int(cx + rad + 2), int(cy + rad + 2)))

    def ring(self, cx, cy, r_in, r_out, c):
        self.shape(lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out, c,
                   (int(cx - r_out - 1), int(cy - r_out - 1), int(cx + r_out + 2), int(cy + r_out + 2)))

    def gradient(self, top, bottom):
        for y in range(self.h):
            c = mix(top, bottom, y / max(1, self.h - 1))
            self.px[y] = [c] * self.w

    def cross(self, x, y, size, c, width=2.0):
        self.line(x + 1, y + 1, x + size - 1, y + size - 1, width, c)
        self.line(x + size - 1, y + 1, x + 1, y + size - 1, width, c)

    def png(self):
        return png(self.w, self.h, [bytes(v for p in row for v in p) for row in self.px])


# ---------------------------------------------------------------------------
# A 5 x 7 letter set for the few words the pictures carry.

GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    " ": ["00000"] * 7,
}


def text_cells(word):
    cells = []
    x = 0
    for ch in word:
        g = GLYPHS[ch]
        for gy, row in enumerate(g):
            for gx, bit in enumerate(row):
                if bit == "1":
                    cells.append((x + gx, gy))
        x += 6
    return cells, x - 1


def stitch_text(canvas, word, left, top, cell, colour, shade):
    """Draws the word as cross stitches, one cross a cell."""
    cells, _ = text_cells(word)
    for gx, gy in cells:
        x, y = left + gx * cell, top + gy * cell
        canvas.line(x + 1.5, y + 1.5, x + cell - 1.5, y + cell - 1.5, cell * 0.28, shade)
        canvas.line(x + cell - 1.5, y + 1.5, x + 1.5, y + cell - 1.5, cell * 0.28, colour)


# ---------------------------------------------------------------------------
# Skin pictures

def scheme_colours(scheme):
    main, light, dark = (rgb(c) for c in SCHEMES[scheme])
    return main, light, dark


def strip(scheme):
    main, light, dark = scheme_colours(scheme)
    c = Canvas(160, 20)
    c.gradient(mix(light, (255, 255, 255), 0.3), main)
    for i in range(8):
        c.rect(i * 20 + 1, 1, i * 20 + 19, 19, mix(light, (255, 255, 255), 0.5))
    return c.png()


def text_strip(scheme):
    main, light, dark = scheme_colours(scheme)
    c = Canvas(160, 20)
    c.gradient(mix(light, (255, 255, 255), 0.3), main)
    for i in range(8):
        c.cross(i * 20 + 4, 4, 12, dark, 1.6)
    return c.png()


def tool_icon(c, k, x, y, ink, accent):
    """Tool button k (0..14) drawn in the 20 x 20 square at (x, y)."""
    if k == 0:    # selection: a dashed frame
        for i in range(4, 16, 3):
            c.line(x + i, y + 4, x + i + 1.5, y + 4, 1.2, ink)
            c.line(x + i, y + 15, x + i + 1.5, y + 15, 1.2, ink)
            c.line(x + 4, y + i, x + 4, y + i + 1.5, 1.2, ink)
            c.line(x + 15, y + i, x + 15, y + i + 1.5, 1.2, ink)
    elif k == 1:  # full cross
        c.cross(x + 3, y + 3, 14, accent, 2.6)
    elif k == 2:  # three-quarter stitch
        c.line(x + 4, y + 16, x + 16, y + 4, 2.6, accent)
        c.line(x + 4, y + 4, x + 10, y + 10, 2.6, accent)
    elif k == 3:  # half stitch
        c.line(x + 4, y + 16, x + 16, y + 4, 2.6, accent)
    elif k == 4:  # quarter stitch
        c.line(x + 4, y + 16, x + 10, y + 10, 2.6, accent)
        c.rect(x + 3, y + 3, x + 17, y + 4, ink)
    elif k == 5:  # petite stitch
        c.cross(x + 4, y + 10, 7, accent, 2.0)
    elif k == 6:  # back stitch
        c.line(x + 3, y + 15, x + 17, y + 5, 2.0, ink)
        c.disk(x + 3.5, y + 15, 1.6, accent)
        c.disk(x + 16.5, y + 5, 1.6, accent)
    elif k == 7:  # French knot
        c.disk(x + 10, y + 10, 4.5, accent)
        c.ring(x + 10, y + 10, 4.5, 5.8, ink)
    elif k == 8:  # bead
        c.ring(x + 10, y + 10, 3.0, 6.5, accent)
    elif k == 9:  # specialty stitch: a star
        for a in range(4):
            ang = a * math.pi / 4
            c.line(x + 10 - 6 * math.cos(ang), y + 10 - 6 * math.sin(ang), x + 10 + 6 * math.cos(ang),
                   y + 10 + 6 * math.sin(ang), 1.8, accent)
    elif k == 10:  # motif: four squares
        for dx in (0, 7):
            for dy in (0, 7):
                c.rect(x + 4 + dx, y + 4 + dy, x + 10 + dx, y + 10 + dy, accent if dx == dy else ink)
    elif k == 11:  # charm: a heart
        c.disk(x + 7.5, y + 8, 3.6, accent)
        c.disk(x + 12.5, y + 8, 3.6, accent)
        c.shape(lambda px, py: py >= y + 8 and abs(px - (x + 10)) <= (y + 16.5 - py) * 0.85, accent,
                (x, y, x + 20, y + 20))
    elif k == 12:  # text
        c.line(x + 5, y + 5, x + 15, y + 5, 2.6, ink)
        c.line(x + 10, y + 5, x + 10, y + 16, 2.6, ink)
    elif k == 13:  # fill: a drop
        c.disk(x + 10, y + 12.5, 4.5, accent)
        c.shape(lambda px, py: y + 3 <= py <= y + 12.5 and abs(px - (x + 10)) <= (py - (y + 3)) * 0.47, accent,
                (x, y, x + 20, y + 20))
    else:         # colour picker: a pipette
        c.line(x + 5, y + 15, x + 13, y + 7, 2.2, ink)
        c.disk(x + 14.5, y + 5.5, 2.8, accent)


def function_picture(scheme, n):
    """300 x 40: row 0 the fifteen buttons unavailable, row 20 available.
    n = 1..5 the set of a pattern kind (cross stitch, embroidery, knitting,
    latch hook, quilting); the sets differ in their accent colour."""
    main, light, dark = scheme_colours(scheme)
    accents = [(190, 30, 40), (30, 110, 190), (40, 140, 60), (170, 90, 20), (120, 60, 160)]
    accent = accents[n - 1]
    c = Canvas(300, 40, mix(light, (255, 255, 255), 0.4))
    grey_back = (214, 214, 214)
    for k in range(15):
        x = 20 * k
        c.rect(x + 1, 1, x + 19, 19, grey_back)
        tool_icon(c, k, x, 0, (150, 150, 150), (170, 170, 170))
        c.rect(x + 1, 21, x + 19, 39, mix(light, (255, 255, 255), 0.7))
        tool_icon(c, k, x, 20, dark, accent)
    return c.png()


def button_picture(scheme):
    """40 x 40: left arrow at x 0, right arrow at x 20; row 0 active, row 20
    inactive."""
    main, light, dark = scheme_colours(scheme)
    c = Canvas(40, 40, light)
    for row, colour in ((0, dark), (20, (170, 170, 170))):
        c.disk(10, row + 10, 8.5, mix(main, (255, 255, 255), 0.3 if row else 0.0))
        c.line(12.5, row + 5, 7, row + 10, 2.4, colour)
        c.line(7, row + 10, 12.5, row + 15, 2.4, colour)
        c.disk(30, row + 10, 8.5, mix(main, (255, 255, 255), 0.3 if row else 0.0))
        c.line(27.5, row + 5, 33, row + 10, 2.4, colour)
        c.line(33, row + 10, 27.5, row + 15, 2.4, colour)
    return c.png()


def info_picture(scheme):
    main, light, dark = scheme_colours(scheme)
    c = Canvas(16, 16, light)
    c.disk(8, 8, 7, main)
    c.disk(8, 4.5, 1.3, dark)
    c.line(8, 7.5, 8, 12, 2, dark)
    return c.png()


def marker_picture(scheme):
    main, light, dark = scheme_colours(scheme)
    c = Canvas(16, 16, light)
    c.disk(8, 6, 4.5, main)
    c.line(8, 9, 8, 15, 2, dark)
    return c.png()


def ruler_picture(scheme, horizontal):
    """11-pixel caps and a 100-pixel tile along the long side, 22 across."""
    main, light, dark = scheme_colours(scheme)
    long_side, thick = 122, 22
    c = Canvas(long_side, thick) if horizontal else Canvas(thick, long_side)
    for a in range(long_side):
        for b in range(thick):
            t = b / (thick - 1)
            shade = mix(mix(light, (255, 255, 255), 0.5), main, t)
            if a < 2 or a >= long_side - 2:
                shade = mix(shade, dark, 0.3)
            c.set(a, b, shade) if horizontal else c.set(b, a, shade)
    return c.png()


def clock_face(scheme):
    main, light, dark = scheme_colours(scheme)
    c = Canvas(30, 30, light)
    c.disk(15, 15, 14, (255, 255, 255))
    c.ring(15, 15, 12.8, 14.2, main)
    for h in range(12):
        a = math.radians(h * 30)
        r0 = 10.5 if h % 3 else 9.5
        c.line(15 + math.cos(a) * r0, 15 + math.sin(a) * r0, 15 + math.cos(a) * 12.2, 15 + math.sin(a) * 12.2,
               1.2, dark)
    return c.png()


def find_picture():
    """The magnifier of the search box in greys: 0 black .. 255 white."""
    c = Canvas(16, 16, (255, 255, 255))
    c.ring(6.5, 6.5, 3.5, 5.2, (40, 40, 40))
    c.line(10, 10, 14.5, 14.5, 2.4, (40, 40, 40))
    return png(16, 16, [bytes(p[0] for p in row) for row in c.px], mode="grey")


def embroidery_background():
    """A soft linen texture: the background of the embroidery view."""
    w = h = 64
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            weave = ((x * 7 + y * 3) % 5) * 2 + (3 if (x // 2 + y // 2) % 2 else 0)
            v = 226 + weave
            row += bytes((v, v - 4, v - 14))
        rows.append(bytes(row))
    return png(w, h, rows)


# ---------------------------------------------------------------------------
# Start logo

LOGO_W, LOGO_H = 587, 410


def start_logo():
    logo = Canvas(LOGO_W, LOGO_H)
    # A hoop: a ring of wood, the fabric inside it.
    cx, cy = LOGO_W / 2, 150
    logo.disk(cx, cy, 128, (246, 241, 228))
    # The fabric's weave.
    for k in range(-120, 121, 10):
        half = math.sqrt(max(0.0, 128 * 128 - k * k))
        logo.line(cx + k, cy - half, cx + k, cy + half, 0.8, (226, 220, 204))
        logo.line(cx - half, cy + k, cx + half, cy + k, 0.8, (226, 220, 204))
    logo.ring(cx, cy, 126, 140, (170, 116, 62))
    logo.ring(cx, cy, 129, 137, (196, 140, 80))
    # A heart of cross stitches in the middle.
    heart = ["0110110", "1111111", "1111111", "0111110", "0011100", "0001000"]
    for gy, row in enumerate(heart):
        for gx, bit in enumerate(row):
            if bit == "1":
                x, y = cx - 3.5 * 20 + gx * 20, cy - 60 + gy * 20
                logo.line(x + 3, y + 3, x + 17, y + 17, 5, (150, 20, 40))
                logo.line(x + 17, y + 3, x + 3, y + 17, 5, (200, 30, 50))
    # The needle and its thread.
    logo.line(cx + 50, cy + 60, cx + 125, cy - 85, 5, (120, 120, 130))
    logo.ring(cx + 119, cy - 74, 2, 4, (200, 200, 210))
    for t in range(60):
        a = t / 59.0
        x = cx + 119 - a * 170
        y = cy - 74 + math.sin(a * math.pi * 1.5) * 34 + a * 125
        logo.disk(x, y, 1.6, (200, 30, 50))
    # The name in stitches below the hoop.
    for word, top, cell in (("THREADMOOR", 304, 8), ("EDITOR", 374, 4)):
        _, width = text_cells(word)
        stitch_text(logo, word, int((LOGO_W - width * cell) / 2), top, cell, (40, 52, 120), (96, 108, 170))
    rows_mask = []
    rows_logo = []
    for row in logo.px:
        rows_mask.append(bytes(v for p in row for v in ((0, 0, 0) if p != (0, 0, 0) else (255, 255, 255))))
        rows_logo.append(bytes(v for p in row for v in p))
    # Written with its colour table: the start unpacks a third of the bytes.
    return png(LOGO_W, LOGO_H * 2, rows_mask + rows_logo, mode="palette")


# ---------------------------------------------------------------------------
# Baseline JPEG writer (4:4:4, standard tables) for the banners.

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
          14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46,
          53, 60, 61, 54, 47, 55, 62, 63]
Q_LUMA = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17,
          22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78,
          87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
Q_CHROMA = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66,
            99, 99, 99, 99, 99, 99] + [99] * 32
DC_L_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_L_VALS = list(range(12))
DC_C_BITS = [0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]
DC_C_VALS = list(range(12))
AC_L_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_L_VALS = bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738"
    "393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5"
    "a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa")
AC_C_BITS = [0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77]
AC_C_VALS = bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a353637"
    "38393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495969798999aa2a3"
    "a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa")


def huff_codes(bits, vals):
    codes = {}
    code = 0
    k = 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def scaled_table(base, quality):
    scale = 5000 / quality if quality < 50 else 200 - quality * 2
    return [max(1, min(255, int((q * scale + 50) / 100))) for q in base]


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, code, length):
        self.acc = (self.acc << length) | code
        self.n += length
        while self.n >= 8:
            byte = (self.acc >> (self.n - 8)) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
            self.n -= 8
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)


COS = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)] for u in range(8)]


def fdct(block):
    out = [0.0] * 64
    for v in range(8):
        for u in range(8):
            s = 0.0
            for y in range(8):
                cy = COS[v][y]
                row = block[y * 8:(y + 1) * 8]
                cu = COS[u]
                s += cy * sum(row[x] * cu[x] for x in range(8))
            cu_ = 1 / math.sqrt(2) if u == 0 else 1.0
            cv_ = 1 / math.sqrt(2) if v == 0 else 1.0
            out[v * 8 + u] = 0.25 * cu_ * cv_ * s
    return out


def magnitude(v):
    n = abs(v).bit_length()
    bits = v if v >= 0 else v + (1 << n) - 1
    return n, bits


def jpeg(canvas, quality=90):
    w, h = canvas.w, canvas.h
    qt = [scaled_table(Q_LUMA, quality), scaled_table(Q_CHROMA, quality)]
    dc = [huff_codes(DC_L_BITS, DC_L_VALS), huff_codes(DC_C_BITS, DC_C_VALS)]
    ac = [huff_codes(AC_L_BITS, AC_L_VALS), huff_codes(AC_C_BITS, AC_C_VALS)]
    ycc = []
    for row in canvas.px:
        out = []
        for r, g, b in row:
            out.append((0.299 * r + 0.587 * g + 0.114 * b,
                        128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
                        128 + 0.5 * r - 0.418688 * g - 0.081312 * b))
        ycc.append(out)
    bw = BitWriter()
    prev = [0, 0, 0]
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            for comp in range(3):
                t = 0 if comp == 0 else 1
                block = []
                for y in range(8):
                    yy = min(h - 1, by + y)
                    for x in range(8):
                        block.append(ycc[yy][min(w - 1, bx + x)][comp] - 128)
                coef = fdct(block)
                q = [int(round(coef[ZIGZAG[i]] / qt[t][ZIGZAG[i]])) for i in range(64)]
                diff = q[0] - prev[comp]
                prev[comp] = q[0]
                n, bits = magnitude(diff)
                code, length = dc[t][n]
                bw.put(code, length)
                if n:
                    bw.put(bits, n)
                run = 0
                for i in range(1, 64):
                    if q[i] == 0:
                        run += 1
                        continue
                    while run > 15:
                        code, length = ac[t][0xF0]
                        bw.put(code, length)
                        run -= 16
                    n, bits = magnitude(q[i])
                    code, length = ac[t][(run << 4) | n]
                    bw.put(code, length)
                    bw.put(bits, n)
                    run = 0
                if run:
                    code, length = ac[t][0x00]
                    bw.put(code, length)
    bw.flush()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data
    out = b"\xff\xd8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    for t in range(2):
        out += segment(0xDB, bytes([t]) + bytes(qt[t][ZIGZAG[i]] for i in range(64)))
    out += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for cls, t, bits, vals in ((0, 0, DC_L_BITS, DC_L_VALS), (1, 0, AC_L_BITS, AC_L_VALS),
                               (0, 1, DC_C_BITS, DC_C_VALS), (1, 1, AC_C_BITS, AC_C_VALS)):
        out += segment(0xC4, bytes([(cls << 4) | t]) + bytes(bits) + bytes(vals))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    out += bytes(bw.out) + b"\xff\xd9"
    return out


# The six banners: file stem and two colours of its motif.
BANNERS = [
    ("threadmoor", (170, 40, 60), (250, 236, 220)),
    ("vorudedudazove", (40, 110, 60), (230, 245, 225)),
    ("PMcharts", (40, 70, 150), (228, 236, 250)),
    ("EMScsb", (120, 60, 140), (243, 230, 246)),
    ("pointcompte", (30, 60, 160), (250, 250, 250)),
    ("OWEmb", (130, 90, 30), (246, 238, 220)),
]


def banner(index):
    stem, fg, bg = BANNERS[index]
    c = Canvas(140, 32)
    c.gradient(bg, mix(bg, fg, 0.25))
    c.rect(0, 0, 140, 1, fg)
    c.rect(0, 31, 140, 32, fg)
    c.rect(0, 0, 1, 32, fg)
    c.rect(139, 0, 140, 32, fg)
    # Each banner has its own row pattern of crosses.
    for k in range(12):
        if (k + index) % (index % 3 + 2) == 0:
            continue
        c.cross(6 + k * 11, 10, 10, fg, 1.8)
    return jpeg(c)


# ---------------------------------------------------------------------------
# Page templates (rich text). The colour tables hold the four fixed entries
# that the program replaces by skin colours.

RTF_HEAD = ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
            "{\\colortbl ;\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red128\\green0\\blue0;"
            "\\red255\\green0\\blue0;\\red0\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ")


def rtf(body):
    return (RTF_HEAD + body + "\r\n}\r\n").encode("cp1252")


def title(text):
    return "\\cf1\\b\\fs32 " + text + "\\b0\\fs20\\cf5\\par\\par "


def heading(text):
    return "\\cf3\\b\\fs24 " + text + "\\b0\\fs20\\cf5\\par "


def para(text):
    return text + "\\par\\par "


WELCOME = rtf(
    title("Welcome to Threadmoor editor")
    + para("Threadmoor editor makes charts for counted cross stitch, knitting, latch hook and quilting, and "
           "patterns for machine embroidery.")
    + heading("To begin")
    + para("\\cf2 File > New...\\cf5  starts an empty pattern; \\cf2 File > Open...\\cf5  opens a pattern you "
           "have. The start-up window offers the same choices and your most recent files.")
    + para("Help > Content shows how the editor is used. You can switch this page off in the options.")
    + "\\cf4 Happy stitching!\\cf5\\par ")

HELP = rtf(title("Threadmoor editor help") + "$FP$" + "$CP$" + "".join("$P%X$" % n for n in range(1, 16)))

HELP_PIECES = {
    "fp": heading("First steps") + para("Create a pattern with File > New or open one with File > Open. The "
                                        "pattern opens in its own window beside the docked panels."),
    "cp": heading("Contents") + para("The topics below describe the windows, the panels and the menus."),
    1: heading("The main window") + para("The tool palette and the colour strip run across the top. Lists of "
                                         "colours, stitches, libraries, texts and symbols dock at the side."),
    2: heading("Colours") + para("The available-colours panel lists the threads of a maker; click one to put it "
                                 "into the pattern's palette."),
    3: heading("Stitches") + para("Choose a tool on the tool palette and draw into the pattern window."),
    4: heading("Texts") + para("The text panel writes words in stitched fonts."),
    5: heading("Symbols") + para("The symbols panel chooses the symbol that a colour shows on printed charts."),
    6: heading("Libraries") + para("Motif and charm libraries hold pieces to reuse in your patterns."),
    7: heading("Printing") + para("File > Print and the PDF export make charts of the pattern."),
    8: heading("Embroidery") + para("Machine embroidery patterns are drawn as runs of stitches."),
    9: heading("Knitting and latch hook") + para("Knitting and latch-hook patterns use their own cells."),
    10: heading("Quilting") + para("Quilting patterns are built from blocks."),
    11: heading("Skins") + para("View > Skin chooses the colours of the interface."),
    12: heading("Options") + para("The options menu keeps your settings; they are saved when the editor ends."),
    13: heading("Files") + para("Recent files and folders are listed in the File menu."),
    14: heading("Keys") + para("Most commands have keys; the menus show them."),
    15: heading("More help") + para("Help > I want more! shows what else the editor offers."),
}

ABOUT = rtf(
    "$LGO$\\par " + title("Threadmoor editor")
    + para("Version $VER$ ($DAT$)") + para("$CPY$")
    + heading("This installation")
    + para("CD version: $CDV$\\line Installed: $INS$\\line Picture library: $FIV$")
    + para("Started $CNT$ times, in use for $TIM$."))

ABOUT_LOGO = "\\cf3\\b\\fs40 X X X\\b0\\fs20\\cf5\\par "

MORE = rtf(
    title("I want more!")
    + para("The web-sites panel at the bottom of the main window links to pattern sites and forums; switch it "
           "on in the Help menu.")
    + para("The libraries hold motifs and charms to reuse, and the online library fetches free patterns."))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resources")
    for scheme in SCHEMES:
        folder = os.path.join(root, "Skins", scheme)
        write(os.path.join(folder, "main-avc.png"), strip(scheme))
        write(os.path.join(folder, "main-txt.png"), text_strip(scheme))
        for n in range(1, 6):
            write(os.path.join(folder, "main-fun%d.png" % n), function_picture(scheme, n))
        write(os.path.join(folder, "main-btn.png"), button_picture(scheme))
        write(os.path.join(folder, "cha-inf.png"), info_picture(scheme))
        write(os.path.join(folder, "mrk-usr.png"), marker_picture(scheme))
        write(os.path.join(folder, "edr-ruh.png"), ruler_picture(scheme, True))
        write(os.path.join(folder, "edr-ruv.png"), ruler_picture(scheme, False))
        write(os.path.join(folder, "main-clk.png"), clock_face(scheme))
    write(os.path.join(root, "Skins", "str-lgo.png"), start_logo())
    write(os.path.join(root, "GUI", "main-find.png"), find_picture())
    write(os.path.join(root, "GUI", "EmbBack.png"), embroidery_background())
    for i, (stem, _, _) in enumerate(BANNERS):
        write(os.path.join(root, "Banners", stem + ".jpg"), banner(i))
    lang = os.path.join(root, "Languages")
    write(os.path.join(lang, "Welcome-en.rtf"), WELCOME)
    write(os.path.join(lang, "Help-en.rtf"), HELP)
    write(os.path.join(lang, "About-en.rtf"), ABOUT)
    write(os.path.join(lang, "More-en.rtf"), MORE)
    write(os.path.join(lang, "About-logo.rt$"), ABOUT_LOGO.encode("cp1252"))
    for key, body in HELP_PIECES.items():
        name = "Help-%s.rt$" % key if isinstance(key, str) else "Help-p%X.rt$" % key
        write(os.path.join(lang, name), body.encode("cp1252"))


if __name__ == "__main__":
    main()
