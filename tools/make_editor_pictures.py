#!/usr/bin/env python3
"""Generates the pictures of the pattern window's buttons and panels.

Writes, below the resources folder given as the only argument (default: the
resources folder of this source tree):

  Skins/<scheme>/edr-ico.png  the button icon strip, 60 x 360: one row of
                              20 x 20 icons per icon number (rows 1 to 17),
                              column 1 the disabled look, column 2 the
                              enabled look (column 0 is a plain face)
  Skins/<scheme>/edr-cnv.png  the picture-tool icons, 20 x 220: one column of
                              eleven icons
  Skins/<scheme>/edr-bar.png  the object toolbar, 180 x 200: nine columns of
                              20-pixel cells, the header cells in the top row
                              and each column's choices below
  Skins/<scheme>/att-inf.png  the attachments button, 20 x 20
  Skins/<scheme>/edr-inf.png  the pen box of the pattern window while the
                              pointer is over no pen, 20 x 20
  Skins/<scheme>/img-inf.png  the picture of the information dialog, 64 x 64
  Skins/qlt-edr.png           the quilting panel, 200 x 381: the mask on the
                              left half (white where the panel's background
                              shows), the picture on black on the right half:
                              the glyph of each check box and tool where the
                              panel's click map picks it
  GUI/Document<k>.ico         the pattern window's icon by pattern kind k
                              (0 cross stitch, 1 machine embroidery, 2
                              knitting, 3 other, 4 quilting), 32 x 32

for the five colour schemes. Pure Python (zlib only); each glyph is drawn
from simple shapes with supersampling, so every run gives the same bytes.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_skin import SCHEMES, arc, box, capsule, cur_bytes, disk, mix, png_bytes, polygon, render, rgb, ring  # noqa: E402

TILE = 20
SAMPLES = 4


# ---------------------------------------------------------------------------
# Shapes beyond those of the skin script

def frame(x0, y0, x1, y1, w):
    outer, inner = box(x0, y0, x1, y1), box(x0 + w, y0 + w, x1 - w, y1 - w)
    return lambda x, y: outer(x, y) and not inner(x, y)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def line(points, w):
    return union(*[capsule(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], w / 2)
                   for i in range(len(points) - 1)])


def dashed(x0, y0, x1, y1, w, dash=2.0):
    length = math.hypot(x1 - x0, y1 - y0)
    parts, t = [], 0.0
    while t < length:
        e = min(t + dash, length)
        parts.append(capsule(x0 + (x1 - x0) * t / length, y0 + (y1 - y0) * t / length,
                             x0 + (x1 - x0) * e / length, y0 + (y1 - y0) * e / length, w / 2))
        t += 2 * dash
    return union(*parts)


# ---------------------------------------------------------------------------
# Coverage of a glyph: a list of (shape, ink index) layers painted in order;
# ink 0 erases, inks 1.. are looked up in the palette given when composing.

def coverage(layers, size=TILE):
    cells = []
    for py in range(size):
        row = []
        for px in range(size):
            counts = {}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    ink = None
                    for shape, k in layers:
                        if shape(x, y):
                            ink = k
                    if ink:
                        counts[ink] = counts.get(ink, 0) + 1
            row.append(counts)
        cells.append(row)
    return cells


def paint(cells, background, inks):
    """RGB rows of a glyph on a background colour."""
    n = SAMPLES * SAMPLES
    rows = []
    for row in cells:
        out = []
        for counts in row:
            acc = [background[i] * (n - sum(counts.values())) for i in range(3)]
            for k, c in counts.items():
                for i in range(3):
                    acc[i] += inks[k][i] * c
            out.append(tuple(int(round(a / n)) for a in acc))
        rows.append(out)
    return rows


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def put(self, x0, y0, rows):
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if 0 <= y0 + y < self.h and 0 <= x0 + x < self.w:
                    self.px[y0 + y][x0 + x] = c

    def png(self):
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        raw = b"".join(b"\x00" + bytes(v for c in row for v in c) for row in self.px)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Glyphs (ink 1 the main ink, 2 an accent, 3 a light fill)

def g_magnifier(plus=None):
    layers = [(ring(8.5, 8.5, 4.2, 6.0), 1), (capsule(12.8, 12.8, 17, 17, 1.6), 1)]
    if plus is not None:
        layers.append((capsule(6, 8.5, 11, 8.5, 0.8), 2))
        if plus:
            layers.append((capsule(8.5, 6, 8.5, 11, 0.8), 2))
    return layers


def g_zoom_halves():
    """The zoom button, split along its diagonal from the top-left to the
    bottom-right corner as its clicks are: a lens with "+" in the upper-right
    half (zoom in), a lens with "-" in the lower-left half (zoom out)."""
    return [(dashed(1.5, 1.5, 18.5, 18.5, 0.7, 1.2), 3),
            (ring(13.6, 6.4, 3.3, 4.4), 1), (capsule(12.2, 6.4, 15.0, 6.4, 0.6), 2),
            (capsule(13.6, 5.0, 13.6, 7.8, 0.6), 2),
            (ring(6.4, 13.6, 3.3, 4.4), 1), (capsule(5.0, 13.6, 7.8, 13.6, 0.6), 2)]


GLYPHS = {
    # Buttons of the window, by icon number.
    "info": [(ring(10, 10, 6.2, 8), 1), (disk(10, 6.3, 1.3), 1), (capsule(10, 9, 10, 14, 1.1), 1)],
    "undo": [(arc(10.5, 11, 5, 2.2, -60, 160), 1), (polygon([(1.5, 9), (9, 9), (5, 13.8)]), 1)],
    "fullview": [(line([(3, 7), (3, 3), (7, 3)], 2), 1), (line([(13, 3), (17, 3), (17, 7)], 2), 1),
                 (line([(3, 13), (3, 17), (7, 17)], 2), 1), (line([(13, 17), (17, 17), (17, 13)], 2), 1),
                 (box(7, 7, 13, 13), 2)],
    "properties": [(frame(4, 2, 16, 18, 1.6), 1), (box(6.5, 6, 13.5, 7.3), 2), (box(6.5, 9.5, 13.5, 10.8), 2),
                   (box(6.5, 13, 11, 14.3), 2)],
    "underlay": [(box(2, 2, 13, 13), 3), (frame(2, 2, 13, 13, 1.4), 1), (box(7, 7, 18, 18), 2),
                 (frame(7, 7, 18, 18, 1.4), 1)],
    "symmetry": [(dashed(10, 1.5, 10, 18.5, 1.4), 1), (polygon([(8, 5), (8, 15), (2.5, 10)]), 2),
                 (polygon([(12, 5), (12, 15), (17.5, 10)]), 2)],
    "zoom": g_magnifier(True),
    "zoomhalves": g_zoom_halves(),
    "paste0": [(box(4, 3, 16, 18), 3), (frame(4, 3, 16, 18, 1.4), 1), (box(7.5, 1.5, 12.5, 5), 1),
               (dashed(7, 9, 13, 9, 1.1, 1.5), 2), (dashed(7, 15, 13, 15, 1.1, 1.5), 2),
               (dashed(7, 9, 7, 15, 1.1, 1.5), 2), (dashed(13, 9, 13, 15, 1.1, 1.5), 2)],
    "paste1": [(box(4, 3, 16, 18), 3), (frame(4, 3, 16, 18, 1.4), 1), (box(7.5, 1.5, 12.5, 5), 1),
               (box(7, 8.5, 13, 15.5), 2)],
    "attach": [(arc(10, 6, 3.2, 1.4, 0, 180), 1), (capsule(6.8, 6, 6.8, 14, 0.7), 1),
               (capsule(13.2, 6, 13.2, 13, 0.7), 1), (arc(8.5, 14, 1.7, 1.4, 180, 360), 1),
               (capsule(10.2, 14, 10.2, 7, 0.7), 1)],
    "cube": [(polygon([(3, 6), (10, 2.5), (17, 6), (10, 9.5)]), 3),
             (line([(3, 6), (10, 2.5), (17, 6), (17, 14), (10, 17.5), (3, 14), (3, 6), (10, 9.5), (17, 6)], 1.4), 1),
             (capsule(10, 9.5, 10, 17.5, 0.7), 1)],
    "needle": [(capsule(4, 16, 15, 5, 1.0), 1), (ring(15.5, 4.5, 0.8, 2.2), 1),
               (arc(9, 12, 6, 1.2, 100, 250), 2)],
    "histogram": [(box(2, 17, 18, 18.3), 1), (box(3.5, 10, 6.5, 17), 2), (box(8.5, 4, 11.5, 17), 2),
                  (box(13.5, 12, 16.5, 17), 2)],
    "sequence": [(line([(4, 15), (10, 5), (16, 15)], 1.2), 1), (disk(4, 15, 2.4), 2), (disk(10, 5, 2.4), 2),
                 (disk(16, 15, 2.4), 2)],
    "sequence-on": [(box(2, 2, 18, 18), 3), (line([(4, 15), (10, 5), (16, 15)], 1.2), 1), (disk(4, 15, 2.4), 2),
                    (disk(10, 5, 2.4), 2), (disk(16, 15, 2.4), 2)],
    "slow": [(ring(10, 10, 6.3, 8), 1), (capsule(10, 10, 10, 5, 0.8), 1), (capsule(10, 10, 13.5, 12, 0.8), 2)],
    "scissors": [(ring(5, 15, 1.6, 3), 1), (ring(15, 15, 1.6, 3), 1), (capsule(6.5, 12.5, 14, 2.5, 0.9), 1),
                 (capsule(13.5, 12.5, 6, 2.5, 0.9), 1)],
    # Picture tools.
    "size": [(capsule(4, 16, 16, 4, 0.9), 1), (polygon([(16.5, 3.5), (16.5, 9), (11, 3.5)]), 1),
             (polygon([(3.5, 16.5), (3.5, 11), (9, 16.5)]), 1)],
    "rotate": [(arc(10, 10, 6, 2, 30, 300), 1), (polygon([(13, 2), (18, 6.5), (12.5, 9)]), 1)],
    "mirror": [(dashed(10, 2, 10, 18, 1.2), 1), (polygon([(8, 4), (8, 16), (2, 16)]), 2),
               (polygon([(12, 4), (12, 16), (18, 16)]), 3), (line([(12, 4), (12, 16), (18, 16), (12, 4)], 1), 2)],
    "despeckle": [(disk(5, 5, 1.4), 1), (disk(14, 4, 1.1), 1), (disk(9, 10, 1.6), 1), (disk(4, 15, 1.1), 1),
                  (disk(15, 14, 1.5), 1)],
    "colours": [(disk(7, 7, 4.2), 2), (disk(13, 7, 4.2), 1), (disk(10, 12.5, 4.2), 3)],
    "colourize": [(polygon([(10, 2), (15, 10), (5, 10)]), 2), (disk(10, 12.5, 5), 2)],
    "contrast": [(ring(10, 10, 6.5, 8), 1), (lambda x, y: x <= 10 and (x - 10) ** 2 + (y - 10) ** 2 <= 49, 1)],
    "brightness": [(disk(10, 10, 4), 2)] + [
        (capsule(10 + 6 * math.cos(a * math.pi / 4), 10 + 6 * math.sin(a * math.pi / 4),
                 10 + 8.5 * math.cos(a * math.pi / 4), 10 + 8.5 * math.sin(a * math.pi / 4), 0.8), 1)
        for a in range(8)],
    "palette": [(box(2 + 6 * (i % 3), 2 + 6 * (i // 3), 6.5 + 6 * (i % 3), 6.5 + 6 * (i // 3)), 1 + i % 3)
                for i in range(9)],
    "outline": [(ring(10, 10, 5.5, 7.5), 1), (disk(10, 10, 5), 3)],
    "balance": [(capsule(3, 7, 17, 7, 0.9), 1), (polygon([(10, 7), (13, 17), (7, 17)]), 1),
                (arc(4, 9, 2.5, 1, 180, 360), 2), (arc(16, 9, 2.5, 1, 180, 360), 2)],
    # Object toolbar.
    "close": [(capsule(5, 5, 15, 15, 1.3), 1), (capsule(15, 5, 5, 15, 1.3), 1)],
    "copy": [(frame(2.5, 2.5, 12, 12, 1.2), 1), (box(7, 7, 17.5, 17.5), 3), (frame(7, 7, 17.5, 17.5, 1.2), 1)],
    "object": [(dashed(3, 3, 17, 3, 1.1, 1.5), 1), (dashed(3, 17, 17, 17, 1.1, 1.5), 1),
               (dashed(3, 3, 3, 17, 1.1, 1.5), 1), (dashed(17, 3, 17, 17, 1.1, 1.5), 1), (box(6, 6, 14, 14), 2)],
    "pen": [(disk(10, 10, 5.5), 2), (ring(10, 10, 5.5, 6.8), 1)],
    "erase": [(polygon([(3, 13), (10, 4), (17, 9), (10, 17)]), 3),
              (line([(3, 13), (10, 4), (17, 9), (10, 17), (3, 13)], 1.2), 1), (capsule(6.5, 8.5, 13.5, 13, 0.8), 1)],
    "layers": [(polygon([(10, 3), (18, 7), (10, 11), (2, 7)]), 2), (line([(2, 11), (10, 15), (18, 11)], 1.3), 1),
               (line([(2, 14.5), (10, 18.5), (18, 14.5)], 1.3), 1)],
    "layer1": [(box(3, 13, 17, 17), 2), (line([(3, 8), (17, 8)], 1.3), 1), (line([(3, 4), (17, 4)], 1.3), 1)],
    "layer2": [(line([(3, 16), (17, 16)], 1.3), 1), (box(3, 7, 17, 11), 2), (line([(3, 3), (17, 3)], 1.3), 1)],
    "layer3": [(line([(3, 16), (17, 16)], 1.3), 1), (line([(3, 12), (17, 12)], 1.3), 1), (box(3, 3, 17, 7), 2)],
    "shape": [(frame(3, 3, 17, 17, 1.3), 1), (disk(10, 10, 3.5), 2)],
    "rect": [(frame(3, 5, 17, 15, 1.5), 1)],
    "roundrect": [(minus(rounded(3, 5, 17, 15, 3), rounded(4.5, 6.5, 15.5, 13.5, 1.6)), 1)],
    "ellipse": [(lambda x, y: 0.72 <= ((x - 10) / 7.5) ** 2 + ((y - 10) / 5.5) ** 2 <= 1.0, 1)],
    "diamond": [(line([(10, 3), (17, 10), (10, 17), (3, 10), (10, 3)], 1.5), 1)],
    "triangle": [(line([(10, 3.5), (17, 16), (3, 16), (10, 3.5)], 1.5), 1)],
    "shapefile": [(polygon([(10, 2.5), (12, 8), (17.5, 8), (13, 11.5), (15, 17), (10, 13.5), (5, 17), (7, 11.5),
                            (2.5, 8), (8, 8)]), 1)],
    "mask": [(box(3, 3, 17, 17), 1), (disk(10, 10, 5), 0)],
    "fliph": [(capsule(3, 10, 17, 10, 0.8), 1), (polygon([(2, 10), (6.5, 6), (6.5, 14)]), 1),
              (polygon([(18, 10), (13.5, 6), (13.5, 14)]), 1)],
    "flipv": [(capsule(10, 3, 10, 17, 0.8), 1), (polygon([(10, 2), (6, 6.5), (14, 6.5)]), 1),
              (polygon([(10, 18), (6, 13.5), (14, 13.5)]), 1)],
    "transparency": [(box(3, 3, 10, 10), 1), (box(10, 10, 17, 17), 1), (frame(3, 3, 17, 17, 1), 1)],
    "shadow": [(box(6, 6, 17, 17), 3), (box(3, 3, 14, 14), 2), (frame(3, 3, 14, 14, 1), 1)],
    "edit": [(capsule(4, 16, 14, 6, 1.6), 1), (polygon([(14, 3), (17, 6), (15.5, 7.5), (12.5, 4.5)]), 2)],
    "zoomin": g_magnifier(True),
    "zoomout": g_magnifier(False),
    "pan": [(ring(10, 10, 5, 6.5), 1), (disk(10, 10, 1.5), 2)],
}

# Button icon rows, by icon number (the buttons' Tag).
ICON_ROWS = ["", "info", "undo", "fullview", "properties", "underlay", "symmetry", "zoomhalves", "paste0", "paste1",
             "attach", "cube", "needle", "histogram", "sequence", "sequence-on", "slow", "scissors"]

PICTURE_TOOLS = ["size", "rotate", "mirror", "despeckle", "colours", "colourize", "contrast", "brightness",
                 "palette", "outline", "balance"]

# The object toolbar: each column's header glyph, then its choices.
TOOLBAR = [
    ["close", "copy", "object", "pen"],
    ["erase"],
    ["layers", "layer1", "layer2", "layer3"],
    ["shape", "rect", "roundrect", "ellipse", "diamond", "triangle", "shapefile", "mask", "fliph", "flipv"],
    ["transparency", "trn0", "trn1", "trn2", "trn3", "mask1", "mask2", "mask3"],
    ["palette", "c-original", "c-grey", "c-sepia", "c-red", "c-green", "c-blue", "c-pink", "c-yellow", "c-gradient"],
    ["shadow", "shd1", "shd2", "shd3", "shd4"],
    ["edit", "fliph", "flipv"],
    ["zoom", "zoomin", "zoomout", "pan"],
]

SWATCHES = {
    "c-grey": (128, 128, 128), "c-sepia": (150, 110, 70), "c-red": (200, 40, 40), "c-green": (40, 160, 60),
    "c-blue": (40, 80, 200), "c-pink": (230, 120, 170), "c-yellow": (235, 210, 40),
}


def special(name):
    """Glyphs that are made from a parameter."""
    if name.startswith("trn"):
        level = int(name[3:])
        return [(frame(3, 3, 17, 17, 1), 1)] + [(box(4, 4 + 13 * level / 4, 16, 16), 3 if level else 2)]
    if name.startswith("mask") and name[4:].isdigit():
        k = int(name[4:])
        return [(box(3, 3, 17, 17), 1), (disk(10, 10, 2 + 1.5 * k), 0)]
    if name.startswith("shd"):
        d = int(name[3:])
        return [(box(3 + d, 3 + d, 14 + d, 14 + d), 3), (box(3, 3, 14, 14), 2), (frame(3, 3, 14, 14, 1), 1)]
    if name == "c-original":
        return [(box(3, 3, 10, 10), 4), (box(10, 3, 17, 10), 5), (box(3, 10, 10, 17), 6), (box(10, 10, 17, 17), 7),
                (frame(3, 3, 17, 17, 1), 1)]
    if name == "c-gradient":
        return [(box(3, 3 + i * 2, 17, 5 + i * 2), 8 + i) for i in range(7)] + [(frame(3, 3, 17, 17, 1), 1)]
    if name in SWATCHES:
        return [(box(3, 3, 17, 17), 4), (frame(3, 3, 17, 17, 1), 1)]
    return GLYPHS[name]


# ---------------------------------------------------------------------------

def scheme_colours(scheme):
    main, light, dark = (rgb(c) for c in SCHEMES[scheme])
    face = mix(light, (255, 255, 255), 0.35)
    ink = mix(dark, (20, 20, 40), 0.5) if sum(dark) < 380 else (24, 24, 48)
    accent = mix(main, (30, 60, 160), 0.55)
    fill = mix(face, main, 0.5)
    return face, ink, accent, fill


def inks(face, ink, accent, fill, swatch=None):
    table = {0: face, 1: ink, 2: accent, 3: fill,
             4: swatch or (200, 60, 60), 5: (60, 170, 70), 6: (60, 90, 200), 7: (230, 200, 50)}
    for i in range(7):
        table[8 + i] = mix((40, 60, 200), (240, 200, 60), i / 6)
    return table


def button_tile(cells, face, ink, accent, fill, enabled, swatch=None):
    if not enabled:
        grey = mix(face, (128, 128, 128), 0.55)
        ink, accent, fill = grey, mix(grey, face, 0.35), mix(face, grey, 0.25)
    rows = paint(cells, face, inks(face, ink, accent, fill, swatch))
    edge = mix(face, (0, 0, 0), 0.35)
    for i in range(TILE):
        rows[0][i] = rows[TILE - 1][i] = rows[i][0] = rows[i][TILE - 1] = edge
    return rows


def face_tile(face):
    edge = mix(face, (0, 0, 0), 0.35)
    rows = [[face] * TILE for _ in range(TILE)]
    for i in range(TILE):
        rows[0][i] = rows[TILE - 1][i] = rows[i][0] = rows[i][TILE - 1] = edge
    return rows


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


TARGET_RIM = (70, 84, 108)
TARGET_FACE = (246, 248, 252)
TARGET_INK = (30, 96, 170)


# The quilting panel's glyphs, each in the coordinates of its place on the
# panel (0, 0 its top left pixel; w x h pixels). Inks: 1 dark, 2 accent,
# 3 the path, 4 light.
QUILT_INKS = {1: (40, 52, 72), 2: (200, 40, 40), 3: (30, 96, 170), 4: (150, 160, 175)}


def q_pointer(x, y, s=1.0):
    """A mouse pointer with its tip at (x, y)."""
    pts = [(0, 0), (0, 9.5), (2.3, 7.4), (3.9, 10.5), (5.3, 9.8), (3.8, 6.8), (6.8, 6.6)]
    return polygon([(x + s * a, y + s * b) for a, b in pts])


def q_arrow(x0, y0, x1, y1, w=1.1, head=3.2):
    """A line from (x0, y0) with an arrow head at (x1, y1)."""
    d = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / d, (y1 - y0) / d
    bx, by = x1 - head * ux, y1 - head * uy
    return union(capsule(x0, y0, bx, by, w / 2),
                 polygon([(x1, y1), (bx - 0.6 * head * uy, by + 0.6 * head * ux),
                          (bx + 0.6 * head * uy, by - 0.6 * head * ux)]))


def q_plus(cx, cy, r=2.6, w=1.2):
    return union(capsule(cx - r, cy, cx + r, cy, w / 2), capsule(cx, cy - r, cx, cy + r, w / 2))


def q_arc_point(cx, cy, r, deg):
    return cx + r * math.cos(math.radians(deg)), cy - r * math.sin(math.radians(deg))


def q_grid(x0, y0, step, nx, ny, r=0.8):
    return union(*[disk(x0 + i * step, y0 + j * step, r) for i in range(nx) for j in range(ny)])


def quilt_glyph(name):
    """The layers of a glyph of the quilting panel."""
    if name == "snap-grid":        # points snap to the grid
        return [(q_grid(3.5, 3.5, 7, 3, 2), 4), (q_arrow(17.5, 1.5, 11.8, 9.2, 1.0, 3.0), 3),
                (ring(10.5, 10.5, 1.6, 2.8), 2)]
    if name == "point-marks":      # the marks of the points
        return [(capsule(2, 12, 8.5, 3, 0.6), 3), (frame(0.5, 10.5, 3.5, 13.5, 1), 1), (frame(7, 1.5, 10, 4.5, 1), 1)]
    if name == "pick-points":      # points can be picked
        return [(disk(3.5, 4.5, 1.9), 3), (q_pointer(4.2, 5.3, 0.85), 1)]
    if name == "mid-dots":         # dots in the middle of the segments
        return [(capsule(1.5, 12.5, 9.5, 2.5, 0.6), 3), (disk(5.5, 7.5, 1.6), 2)]
    if name == "pick-mids":        # segment middles can be picked
        return [(capsule(0.5, 8, 10, 1, 0.5), 4), (disk(5.2, 4.5, 1.5), 3), (q_pointer(5.6, 5.4, 0.85), 1)]
    if name == "arc-lines":        # construction lines of the arcs
        return [(arc(2, 12.5, 7.5, 1.2, 0, 90), 3), (dashed(2, 12.5, 9.5, 12.5, 0.8, 1.3), 4),
                (dashed(2, 12.5, 2, 5, 0.8, 1.3), 4)]
    if name == "pick-centres":     # arc centres can be picked
        return [(arc(2, 6, 6, 0.9, -60, 40), 4), (q_plus(3, 5, 2.2, 1.0), 2), (q_pointer(3.6, 6.2, 0.85), 1)]
    if name == "feedback-text":    # the text beside the pointer
        return [(frame(1.5, 1.5, 19.5, 9.5, 1), 1), (polygon([(5, 9.5), (9, 9.5), (4.5, 13.8)]), 1),
                (capsule(4.5, 4.3, 13, 4.3, 0.6), 4), (capsule(4.5, 6.8, 16.5, 6.8, 0.6), 4)]
    if name == "point-numbers":    # numbers of the points
        one = line([(3.5, 4), (5.5, 2.5), (5.5, 12)], 1.2)
        two = line([(9.5, 4), (11, 2.5), (13.5, 2.5), (14.8, 3.8), (14.8, 5.4), (9.5, 12), (15.3, 12)], 1.2)
        return [(one, 1), (two, 1), (disk(18.5, 11.5, 1.4), 3)]
    if name == "direction":        # direction of the path
        return [(capsule(2, 12, 19, 3, 0.6), 3), (q_arrow(8, 8.8, 14, 5.6, 1.0, 4.2), 3)]
    if name == "crosshair":        # crosshair while a tool is chosen
        return [(capsule(1.5, 7, 7.5, 7, 0.5), 1), (capsule(13.5, 7, 19.5, 7, 0.5), 1),
                (capsule(10.5, 0.5, 10.5, 4.5, 0.5), 1), (capsule(10.5, 9.5, 10.5, 13.5, 0.5), 1),
                (disk(10.5, 7, 0.9), 2)]
    if name == "angle-snap":       # angles snap while drawing
        return [(capsule(1.5, 12, 10.5, 12, 0.6), 1), (capsule(1.5, 12, 9, 4.5, 0.6), 1),
                (arc(1.5, 12, 5.5, 1.0, 0, 45), 2)]
    if name == "marker-snap":      # points snap to the guide markers
        return [(dashed(7.5, 0.5, 7.5, 13.5, 1.0, 1.5), 2), (capsule(0.5, 12, 7, 6.5, 0.6), 3),
                (ring(7.5, 6.3, 1.2, 2.3), 3)]
    if name == "mode-none":        # no tool
        return [(q_pointer(7.5, 1.5, 1.15), 1)]
    if name == "draw-straight":    # straight segments
        pts = [(2, 12), (7, 3.5), (12.5, 10), (18.5, 3)]
        return [(line(pts, 1.2), 3)] + [(disk(x, y, 1.4), 1) for x, y in pts]
    if name == "draw-arcs":        # arcs through three points
        pts = [q_arc_point(7, 13.5, 6.5, a) for a in (20, 90, 160)]
        return [(arc(7, 13.5, 6.5, 1.2, 20, 160), 3)] + [(disk(x, y, 1.4), 1) for x, y in pts]
    if name == "move-point":       # move a point
        return [(ring(4, 10.5, 1.3, 2.4), 4), (q_arrow(6, 9.4, 14.5, 5, 1.0, 3.4), 1), (disk(16.8, 4, 2.0), 3)]
    if name == "delete-point":     # delete a point
        return [(line([(0.5, 12), (7.5, 7), (14.5, 12)], 0.9), 4), (disk(7.5, 7, 1.5), 3),
                (capsule(4.5, 3.5, 10.5, 10, 0.75), 2), (capsule(4.5, 10, 10.5, 3.5, 0.75), 2)]
    if name == "insert-before":    # insert points before a point
        return [(capsule(8, 10, 19.5, 10, 0.6), 3), (disk(14, 10, 1.6), 1), (disk(8, 10, 1.3), 2),
                (q_plus(4, 5, 2.6, 1.2), 2)]
    if name == "insert-after":     # insert points after a point
        return [(capsule(0.5, 10, 8, 10, 0.6), 3), (disk(4, 10, 1.6), 1), (disk(8, 10, 1.3), 2),
                (q_plus(11.5, 5, 2.6, 1.2), 2)]
    if name == "arc-middle":       # a point becomes the middle of an arc
        return [(arc(10.5, 15.5, 9.5, 1.2, 25, 155), 3), (ring(10.5, 6, 1.5, 2.7), 2)]
    if name == "corner-point":     # a point becomes a corner point
        return [(line([(1, 12.5), (7.5, 3), (14, 12.5)], 1.2), 3), (frame(5.5, 1, 9.5, 5, 1), 2)]
    if name == "grid-origin":      # the grid's origin from a point (a low row)
        return [(q_grid(3.5, 1.5, 6, 3, 2), 4), (q_plus(13.5, 4.5, 3.0, 1.1), 2), (disk(13.5, 4.5, 1.3), 3)]
    if name == "markers":          # guide markers through a point (a low row)
        return [(dashed(7, 0.3, 7, 8.7, 1.0, 1.4), 2), (dashed(0.5, 4.5, 13.5, 4.5, 1.0, 1.5), 2),
                (disk(7, 4.5, 1.7), 3)]
    if name == "pick-distance":    # the pick distance (the list beside it)
        return [(ring(8.5, 7.5, 5.0, 6.1), 4), (capsule(8.5, 7.5, 14, 7.5, 0.6), 2), (disk(8.5, 7.5, 1.3), 1)]
    if name == "stitch-length":    # the machine stitch length (the list beside it)
        return [(dashed(3, 8.5, 21, 8.5, 1.4, 2.4), 3), (capsule(1.5, 4.5, 1.5, 12.5, 0.6), 1),
                (capsule(22.5, 4.5, 22.5, 12.5, 0.6), 1)]
    raise KeyError(name)


# The click targets of the panel (x0, y0, x1, y1 inclusive, as the panel's
# click map picks them) with their glyphs, and two labels of lists.
QUILT_TARGETS = [
    ((22, 32, 43, 46), "snap-grid"),
    ((22, 55, 32, 69), "point-marks"), ((33, 55, 43, 69), "pick-points"),
    ((22, 78, 32, 92), "mid-dots"), ((33, 78, 43, 92), "pick-mids"),
    ((22, 101, 32, 115), "arc-lines"), ((33, 101, 43, 115), "pick-centres"),
    ((22, 124, 43, 138), "feedback-text"),
    ((22, 147, 43, 161), "point-numbers"), ((84, 147, 99, 161), "angle-snap"),
    ((22, 170, 43, 184), "direction"), ((84, 170, 99, 184), "marker-snap"),
    ((22, 193, 43, 207), "crosshair"),
    ((22, 251, 42, 265), "mode-none"),
    ((22, 274, 42, 288), "draw-straight"), ((80, 274, 95, 288), "draw-arcs"),
    ((22, 297, 42, 311), "move-point"), ((80, 297, 95, 311), "delete-point"),
    ((22, 320, 42, 334), "insert-before"), ((70, 320, 85, 334), "insert-after"),
    ((22, 343, 42, 357), "arc-middle"), ((80, 343, 95, 357), "corner-point"),
    ((22, 366, 42, 380), "grid-origin"), ((80, 366, 95, 380), "markers"),
]
QUILT_LABELS = [((46, 124, 64, 138), "pick-distance"), ((5, 222, 27, 238), "stitch-length")]


def quilt_paint(canvas, x0, y0, w, h, name, background):
    """Paints a glyph onto the canvas's picture half at its place."""
    layers = quilt_glyph(name)
    n = SAMPLES * SAMPLES
    for py in range(h):
        for px in range(w):
            counts = {}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES
                    ink = None
                    for shape, k in layers:
                        if shape(x, y):
                            ink = k
                    if ink:
                        counts[ink] = counts.get(ink, 0) + 1
            back = background if background else canvas.px[y0 + py][100 + x0 + px]
            acc = [back[i] * (n - sum(counts.values())) for i in range(3)]
            for k, c in counts.items():
                for i in range(3):
                    acc[i] += QUILT_INKS[k][i] * c
            canvas.px[y0 + py][100 + x0 + px] = tuple(int(round(a / n)) for a in acc)


def quilting_panel():
    """200 x 381: the mask (white outside a rounded panel, black under it) and
    the panel's picture on black: a raised button with its glyph wherever the
    panel's click map picks a check box or a tool, and the glyphs of two
    lists."""
    w, h = 100, 381
    canvas = Canvas(200, 381, (0, 0, 0))
    body = (226, 232, 240)
    edge = (96, 110, 130)
    # The last row of tools reaches the picture's last row: the panel's
    # bottom edge is thin and its lower corners small, and the buttons stand
    # on it, as high as the others.
    bottom = h - 1
    for y in range(h):
        for x in range(w):
            inside = 2 <= x <= w - 3 and 2 <= y <= bottom
            for r, cy in ((8, 2 + 8), (2, bottom - 2)):
                for cx in (2 + r, w - 3 - r):
                    near = (x < 2 + r or x > w - 3 - r) and (y < cy if cy < h / 2 else y > cy)
                    if near and (x - cx) ** 2 + (y - cy) ** 2 > r * r and abs(x - cx) <= r + 2 and abs(y - cy) <= r + 2:
                        inside = False
            canvas.px[y][x] = (0, 0, 0) if inside else (255, 255, 255)
            if inside:
                border = x < 4 or x > w - 5 or y < 4 or y > bottom - 2
                shade = mix(body, (200, 210, 225), y / h)
                canvas.px[y][100 + x] = edge if border else shade
    for (x0, y0, x1, y1), name in QUILT_TARGETS:
        x1, y1 = min(x1, w - 5), min(y1, bottom)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                rim = x in (x0, x1) or y in (y0, y1)
                canvas.px[y][100 + x] = TARGET_RIM if rim else TARGET_FACE
        quilt_paint(canvas, x0 + 1, y0 + 1, x1 - x0 - 1, y1 - y0 - 1, name, TARGET_FACE)
    for (x0, y0, x1, y1), name in QUILT_LABELS:
        quilt_paint(canvas, x0, y0, x1 - x0 + 1, y1 - y0 + 1, name, None)
    return canvas.png()


def info_picture(scheme):
    """64 x 64: an information disk in a shade of the scheme's main colour."""
    main_colour = rgb(SCHEMES[scheme][0])
    body = mix(main_colour, (20, 110, 170), 0.6)
    edge = mix(body, (0, 0, 0), 0.45)
    shine = mix(body, (255, 255, 255), 0.22)
    white = (255, 255, 255, 255)
    layers = [
        (disk(32.5, 34.0, 27.0), (0, 0, 0, 60)),
        (disk(32.0, 32.0, 27.0), edge + (255,)),
        (disk(32.0, 32.0, 25.0), body + (255,)),
        (disk(28.0, 26.0, 17.0), shine + (255,)),
        (disk(32.0, 18.5, 3.8), white),
        (capsule(32.0, 28.0, 32.0, 46.0, 3.4), white),
        (capsule(27.0, 28.0, 32.0, 28.0, 1.6), white),
        (capsule(26.5, 46.5, 37.5, 46.5, 1.6), white),
    ]
    return png_bytes(64, render(64, layers))


# The kinds' marks on the document icon: colour and the stitch drawn.
DOCUMENT_KINDS = [
    ((200, 40, 60), "cross"),
    ((40, 120, 200), "run"),
    ((60, 150, 70), "knit"),
    ((120, 120, 120), "cross"),
    ((170, 90, 180), "quilt"),
]


def document_icon(k):
    colour, mark = DOCUMENT_KINDS[k]
    ink = colour + (255,)
    paper = (250, 250, 246, 255)
    edge = (90, 90, 90, 255)
    page = polygon([(6, 2), (21, 2), (27, 8), (27, 30), (6, 30)])
    layers = [(page, edge), (polygon([(7, 3), (20.5, 3), (26, 8.5), (26, 29), (7, 29)]), paper),
              (polygon([(20.5, 3), (20.5, 8.5), (26, 8.5)]), (200, 200, 200, 255))]
    if mark == "cross":
        for cx, cy in ((12, 14), (20, 14), (16, 22)):
            layers += [(capsule(cx - 3, cy - 3, cx + 3, cy + 3, 1.1), ink), (capsule(cx + 3, cy - 3, cx - 3, cy + 3, 1.1), ink)]
    elif mark == "run":
        layers += [(line([(9, 24), (13, 12), (17, 22), (21, 11), (24, 20)], 1.6), ink)]
    elif mark == "knit":
        for cx in (12, 18):
            for cy in (13, 21):
                layers += [(capsule(cx - 3, cy - 3, cx, cy + 3, 1.2), ink), (capsule(cx + 3, cy - 3, cx, cy + 3, 1.2), ink)]
    else:
        layers += [(ring(16, 18, 5.7, 7.3), ink), (ring(16, 18, 2.2, 3.8), ink)]
    rows = render(32, layers)
    # An icon file: the cursor layout with type 1 and planes and depth in
    # place of the hot spot.
    data = bytearray(cur_bytes(32, rows, (1, 32)))
    data[2:4] = struct.pack("<H", 1)
    return bytes(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    cache = {}

    def cells(name):
        if name not in cache:
            cache[name] = coverage(special(name))
        return cache[name]

    for scheme in SCHEMES:
        face, ink, accent, fill = scheme_colours(scheme)
        folder = os.path.join(root, "Skins", scheme)

        icons = Canvas(3 * TILE, len(ICON_ROWS) * TILE, face)
        for row, name in enumerate(ICON_ROWS):
            icons.put(0, row * TILE, face_tile(face))
            if not name:
                continue
            icons.put(TILE, row * TILE, button_tile(cells(name), face, ink, accent, fill, False))
            icons.put(2 * TILE, row * TILE, button_tile(cells(name), face, ink, accent, fill, True))
        write(os.path.join(folder, "edr-ico.png"), icons.png())

        tools = Canvas(TILE, len(PICTURE_TOOLS) * TILE, face)
        for i, name in enumerate(PICTURE_TOOLS):
            tools.put(0, i * TILE, button_tile(cells(name), face, ink, accent, fill, True))
        write(os.path.join(folder, "edr-cnv.png"), tools.png())

        bar = Canvas(9 * TILE, 10 * TILE, face)
        for col, names in enumerate(TOOLBAR):
            for row, name in enumerate(names):
                tile_face = mix(face, accent, 0.18) if row == 0 else face
                bar.put(col * TILE, row * TILE,
                        button_tile(cells(name), tile_face, ink, accent, fill, True, SWATCHES.get(name)))
        write(os.path.join(folder, "edr-bar.png"), bar.png())

        write(os.path.join(folder, "img-inf.png"), info_picture(scheme))
        pen = Canvas(TILE, TILE, face)
        pen.put(0, 0, button_tile(cells("info"), face, ink, accent, fill, False))
        write(os.path.join(folder, "edr-inf.png"), pen.png())

        attach = Canvas(TILE, TILE, face)
        attach.put(0, 0, button_tile(cells("attach"), face, ink, accent, fill, True))
        write(os.path.join(folder, "att-inf.png"), attach.png())

    write(os.path.join(root, "Skins", "qlt-edr.png"), quilting_panel())
    for k in range(len(DOCUMENT_KINDS)):
        write(os.path.join(root, "GUI", "Document%d.ico" % k), document_icon(k))


if __name__ == "__main__":
    main()
