#!/usr/bin/env python3
"""Makes the program's shape and look libraries (standard library only).

Everything is drawn from geometry or from seeded procedural noise, so the
same files come out on every run:

* resources/Shapes
    <Name>.osh      outline shapes (cut-outs of the new-pattern dialog)
    <Name>.csh      shapes of the cross-stitch shape tool; an empty file means
                    "the .osh of the same name"
    <Name>.psh      charm outlines; empty likewise
    <Name>.fsh      frame descriptions, with their pictures <Name>.fpn (PNG)
  A shape file is text: its first field the labels ("en:Heart"), then one to
  eight polygon blocks, each a point count and that many x, y pairs in units
  of the shape's square (-0.5 .. 0.5). A frame description holds its label,
  the picture's width and height, the border across and down in pixels, and
  up to two options (TRANSMSK: the picture is twice as wide, its left half
  the mask, black where the frame is opaque; NOSHADOW).
* resources/Shapes/Masks
    NNN.png         charm masks, 500 x 500 grey: white keeps, black cuts;
                    801.. soft masks with a graded edge
    en.masks.lbl    their labels: first number, last number (empty: one
                    mask), text
* resources/Papers  NNN-<name>.png, 256 x 256 paper textures for underlays
* resources/GUI
    CanvasNN.png    canvas textures of charms, 100 x 100 grey
    GridN.bmp       fabric looks of cross-stitch views (1..42), GridKN.bmp
                    of knitting views (1..2), GridLHN.bmp of latch-hook views
                    (1..5): 4-bit bitmaps whose 16 table entries are greys,
                    72 x 96, two 48-pixel tiles stacked (the view lays the
                    top one on odd cells, the bottom one on even cells)
    MatN.png        mats around a mounted view (0..31), 128 x 128 grey
    QEffect1.png    the quilting effects, 4 x 5 cells of 50 x 50 on black
    QEffect2.png    the quilting word effects, 4 x 2 cells on white

Usage: make_shape_library.py [resources folder]   (default: resources beside
this tool's folder)
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Writers


def png_bytes(width, height, rows, color_type):
    """A PNG of 8-bit samples: colour type 0 (grey rows of ints) or 2 (RGB
    rows of (r, g, b))."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        if color_type == 0:
            raw += bytes(row)
        else:
            for (r, g, b) in row:
                raw += bytes((r, g, b))

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def bmp4_bytes(width, height, greys, rows):
    """A bottom-up 4-bit bitmap whose table entries are the given greys."""
    row_bytes = ((width * 4 + 31) // 32) * 4
    body = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray(row_bytes)
        for x in range(width):
            v = rows[y][x]
            if x % 2 == 0:
                line[x // 2] |= v << 4
            else:
                line[x // 2] |= v
        body += line
    table = b"".join(struct.pack("<BBBB", g, g, g, 0) for g in greys)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(body), 2835, 2835, len(greys), 0)
    return header + info + table + bytes(body)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def num(v):
    """A number as the shape files write it: up to four decimals."""
    t = ("%.4f" % v).rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


# ---------------------------------------------------------------------------
# Noise and raster helpers


def hash01(*values):
    h = 2166136261
    for v in values:
        h ^= (int(v) & 0xFFFFFFFF)
        h = (h * 16777619) & 0xFFFFFFFF
        h ^= h >> 13
        h = (h * 0x5bd1e995) & 0xFFFFFFFF
        h ^= h >> 15
    return (h & 0xFFFF) / 65535.0


def value_noise(x, y, cell, seed, wrap):
    """Smooth noise 0..1, periodic with `wrap` cells."""
    gx, gy = x / cell, y / cell
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def corner(i, j):
        return hash01(seed, i % wrap, j % wrap)

    a = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx
    b = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx
    return a + (b - a) * sy


def clamp(v, lo=0, hi=255):
    return lo if v < lo else hi if v > hi else v


def inside_polygon(px, py, poly):
    """Even-odd test of a point against a closed polygon."""
    c = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
            if px < xc:
                c = not c
    return c


def polygon_distance(px, py, poly):
    """Distance of a point to the edges of a polygon."""
    best = 1e9
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        dx, dy = x2 - x1, y2 - y1
        ll = dx * dx + dy * dy
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / ll))
        qx, qy = x1 + t * dx, y1 + t * dy
        best = min(best, math.hypot(px - qx, py - qy))
    return best


class Canvas:
    """A grey canvas with thick-line drawing."""

    def __init__(self, w, h, value):
        self.w, self.h = w, h
        self.px = [[value] * w for _ in range(h)]

    def dot(self, x, y, r, v):
        for yy in range(int(y - r), int(y + r) + 1):
            for xx in range(int(x - r), int(x + r) + 1):
                if 0 <= xx < self.w and 0 <= yy < self.h and (xx - x) ** 2 + (yy - y) ** 2 <= r * r:
                    self.px[yy][xx] = v

    def line(self, x1, y1, x2, y2, r, v):
        steps = max(1, int(math.hypot(x2 - x1, y2 - y1) * 2))
        for i in range(steps + 1):
            t = i / steps
            self.dot(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, r, v)

    def path(self, points, r, v):
        for (a, b) in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], r, v)


# ---------------------------------------------------------------------------
# Shapes


def regular(n, r=0.48, start=-90.0, cx=0.0, cy=0.0):
    return [(cx + r * math.cos(math.radians(start + 360.0 * k / n)), cy + r * math.sin(math.radians(start + 360.0 * k / n)))
            for k in range(n)]


def ellipse(rx, ry, n=36, cx=0.0, cy=0.0):
    return [(cx + rx * math.cos(2 * math.pi * k / n), cy + ry * math.sin(2 * math.pi * k / n)) for k in range(n)]


def star(points, outer=0.49, inner=0.2, cx=0.0, cy=0.0):
    out = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90.0 + 180.0 * k / points)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def heart(scale=1.0, cx=0.0, cy=0.0):
    pts = []
    for k in range(40):
        t = 2 * math.pi * k / 40
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x / 34.0 * scale, cy - (y + 2.5) / 34.0 * scale))
    return pts


def rounded_square(half=0.46, radius=0.12):
    pts = []
    for (qx, qy, a0) in ((half - radius, -half + radius, -90), (half - radius, half - radius, 0),
                         (-half + radius, half - radius, 90), (-half + radius, -half + radius, 180)):
        for k in range(7):
            a = math.radians(a0 + 15 * k)
            pts.append((qx + radius * math.cos(a), qy + radius * math.sin(a)))
    return pts


def flower(petals=6):
    pts = []
    for k in range(72):
        t = 2 * math.pi * k / 72
        r = 0.33 + 0.15 * math.cos(petals * t)
        pts.append((r * math.cos(t), r * math.sin(t)))
    return pts


def arch():
    pts = [(-0.4, 0.48), (-0.4, 0.0)]
    for k in range(19):
        a = math.radians(180 + 10 * k)
        pts.append((0.4 * math.cos(a), 0.4 * math.sin(a) * 1.2))
    pts.append((0.4, 0.48))
    return pts


def cross_shape():
    a, b = 0.16, 0.48
    return [(-a, -b), (a, -b), (a, -a), (b, -a), (b, a), (a, a), (a, b), (-a, b), (-a, a), (-b, a), (-b, -a), (-a, -a)]


def moon():
    """A crescent: the left part of a circle less a circle set to the right."""
    pts = []
    for k in range(25):
        a = math.radians(60 + 240 * k / 24)        # from lower right round the left to upper right
        pts.append((0.46 * math.cos(a), 0.46 * math.sin(a)))
    for k in range(25):
        a = math.radians(300 - 240 * k / 24)       # back inside, round a smaller circle to the right
        pts.append((0.2 + 0.36 * math.cos(a) * 0.8, 0.4 * math.sin(a)))
    return pts


# Name, label, outline polygons, drawing-shape polygons (None: as the
# outline), charm-outline polygons (None: as the outline).
SHAPES = [
    ("Arch", "Arch", [arch()], None, None),
    ("Circle", "Circle", [ellipse(0.48, 0.48)], None, None),
    ("Cross", "Cross", [cross_shape()], None, None),
    ("Diamond", "Diamond", [[(0, -0.49), (0.38, 0), (0, 0.49), (-0.38, 0)]], None, None),
    ("Flower", "Flower", [flower()], None, None),
    ("Heart", "Heart", [heart()], None, None),
    ("Hexagon", "Hexagon", [regular(6, 0.48, 0)], None, None),
    ("Moon", "Crescent moon", [moon()], None, None),
    ("Octagon", "Octagon", [regular(8, 0.48, 22.5)], None, None),
    ("Oval", "Oval", [ellipse(0.36, 0.48)], None, None),
    ("Ring", "Ring", [ellipse(0.48, 0.48), ellipse(0.3, 0.3)], [ellipse(0.48, 0.48), ellipse(0.3, 0.3)], None),
    ("RoundSquare", "Rounded square", [rounded_square()], None, None),
    ("Square", "Square", [[(-0.46, -0.46), (0.46, -0.46), (0.46, 0.46), (-0.46, 0.46)]], None, None),
    ("Star", "Star", [star(5)], None, None),
    ("Stars", "Three stars", [star(5, 0.2, 0.08, -0.25, -0.22), star(5, 0.2, 0.08, 0.25, -0.22),
                              star(5, 0.2, 0.08, 0.0, 0.24)], None, None),
    ("Triangle", "Triangle", [[(0, -0.46), (0.48, 0.42), (-0.48, 0.42)]], None, None),
    ("TwoHearts", "Two hearts", [heart(0.55, -0.2, -0.05), heart(0.55, 0.2, 0.05)], None,
     [heart(0.55, -0.2, -0.05), heart(0.55, 0.2, 0.05)]),
]


def shape_text(label, polys):
    lines = ['"en:%s"' % label]
    for poly in polys:
        lines.append(str(len(poly)))
        lines.extend("%s,%s" % (num(x), num(y)) for (x, y) in poly)
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def make_shapes(folder):
    for (name, label, outline, drawing, charm) in SHAPES:
        write(os.path.join(folder, name + ".osh"), shape_text(label, outline))
        write(os.path.join(folder, name + ".csh"), shape_text(label, drawing) if drawing else b"")
        write(os.path.join(folder, name + ".psh"), shape_text(label, charm) if charm else b"")


# ---------------------------------------------------------------------------
# Frames: (name, label, width, height, border, options, colour function)


def frame_pixel(style, x, y, w, h, b):
    """Colour of a frame pixel (in the border)."""
    d = min(x, y, w - 1 - x, h - 1 - y)
    if style == "wood":
        grain = value_noise(x * 0.3, y * 4.0 if x < b or x >= w - b else y * 0.3, 6, 11, 1000)
        k = 0.75 + 0.35 * grain - 0.2 * abs(d - b / 2) / b
        return (clamp(int(150 * k)), clamp(int(96 * k)), clamp(int(52 * k)))
    if style == "gilded":
        k = 0.6 + 0.4 * math.cos(math.pi * (d / b - 0.5))
        return (clamp(int(220 * k)), clamp(int(180 * k)), clamp(int(70 * k)))
    # lace: white with a scalloped, holed edge
    hole = ((x // 6 + y // 6) % 2 == 0) and d > 4
    return (252, 250, 245) if not hole else (214, 208, 200)


FRAMES = [
    ("Gilded", "Gilded", 160, 120, 18, ["TRANSMSK"], "gilded"),
    ("Lace", "Lace", 150, 150, 14, ["NOSHADOW"], "lace"),
    ("Wood", "Wood", 160, 120, 16, [], "wood"),
]


def make_frames(folder):
    for (name, label, w, h, b, options, style) in FRAMES:
        text = ['"en:%s"' % label, "%d,%d" % (w, h), "%d,%d" % (b, b)] + options
        write(os.path.join(folder, name + ".fsh"), ("\r\n".join(text) + "\r\n").encode("cp1252"))
        image = []
        for y in range(h):
            row = []
            for x in range(w):
                inner = b <= x < w - b and b <= y < h - b
                row.append((255, 255, 255) if inner else frame_pixel(style, x, y, w, h, b))
            image.append(row)
        if "TRANSMSK" in options:
            # The mask half: black where the frame is opaque; rounded outer
            # corners stay transparent (white).
            rows = []
            for y in range(h):
                mask = []
                for x in range(w):
                    inner = b <= x < w - b and b <= y < h - b
                    cx, cy = min(x, w - 1 - x), min(y, h - 1 - y)
                    corner = cx < 6 and cy < 6 and (6 - cx) ** 2 + (6 - cy) ** 2 > 36
                    mask.append((255, 255, 255) if inner or corner else (0, 0, 0))
                img = [(0, 0, 0) if mask[x] == (255, 255, 255) else image[y][x] for x in range(w)]
                rows.append(mask + img)
            write(os.path.join(folder, name + ".fpn"), png_bytes(2 * w, h, rows, 2))
        else:
            write(os.path.join(folder, name + ".fpn"), png_bytes(w, h, image, 2))


# ---------------------------------------------------------------------------
# Masks


MASKS = [
    (1, "Circle", lambda u, v: u * u + v * v <= 0.24),
    (2, "Oval", lambda u, v: (u / 0.36) ** 2 + (v / 0.49) ** 2 <= 1),
    (3, "Heart", lambda u, v: inside_polygon(u, v, heart())),
    (4, "Star", lambda u, v: inside_polygon(u, v, star(5))),
    (5, "Diamond", lambda u, v: abs(u) / 0.45 + abs(v) / 0.49 <= 1),
    (6, "Rounded square", lambda u, v: inside_polygon(u, v, rounded_square(0.48, 0.15))),
    (7, "Hexagon", lambda u, v: inside_polygon(u, v, regular(6, 0.49, 0))),
    (8, "Flower", lambda u, v: inside_polygon(u, v, flower())),
    (9, "Arch", lambda u, v: inside_polygon(u, v, arch())),
    (10, "Ring", lambda u, v: 0.09 <= u * u + v * v <= 0.24),
    (11, "Triangle", lambda u, v: inside_polygon(u, v, [(0, -0.47), (0.49, 0.43), (-0.49, 0.43)])),
    (12, "Wave", lambda u, v: v <= 0.35 + 0.08 * math.sin(u * 4 * math.pi) and v >= -0.35 + 0.08 * math.sin(u * 4 * math.pi)),
]
SOFT_MASKS = [
    (801, "Soft circle", lambda u, v: clamp(int((0.49 - math.hypot(u, v)) / 0.14 * 255))),
    (802, "Soft square", lambda u, v: clamp(int((0.49 - max(abs(u), abs(v))) / 0.12 * 255))),
]


def mask_rows(test, size=500, soft=False):
    rows = []
    for y in range(size):
        v = (y + 0.5) / size - 0.5
        row = []
        for x in range(size):
            u = (x + 0.5) / size - 0.5
            row.append(test(u, v) if soft else (255 if test(u, v) else 0))
        rows.append(row)
    return rows


def make_masks(folder):
    os.makedirs(folder, exist_ok=True)
    labels = []
    for (n, label, test) in MASKS:
        write(os.path.join(folder, "%03d.png" % n), png_bytes(500, 500, mask_rows(test), 0))
        labels.append("%d,,%s" % (n, label))
    for (n, label, test) in SOFT_MASKS:
        write(os.path.join(folder, "%03d.png" % n), png_bytes(500, 500, mask_rows(test, soft=True), 0))
    labels.append("801,802,Soft edge")
    write(os.path.join(folder, "en.masks.lbl"), ("\r\n".join(labels) + "\r\n").encode("cp1252"))


# ---------------------------------------------------------------------------
# Papers and canvases


PAPERS = [
    (1, "Parchment", (236, 222, 186), (196, 170, 122), 40, 1),
    (2, "Linen", (232, 228, 214), (200, 192, 170), 0, 2),
    (3, "Kraft", (186, 146, 102), (150, 110, 70), 24, 3),
    (4, "Rose", (246, 222, 224), (220, 180, 190), 64, 4),
    (5, "Slate", (120, 128, 138), (80, 88, 98), 32, 5),
]


def make_papers(folder):
    os.makedirs(folder, exist_ok=True)
    for (n, name, light, dark, cell, seed) in PAPERS:
        rows = []
        for y in range(256):
            row = []
            for x in range(256):
                if cell:
                    t = 0.65 * value_noise(x, y, cell, seed, 256 // cell) + 0.35 * value_noise(x, y, cell / 4, seed + 9, 1024 // cell)
                else:
                    # woven: threads across and down
                    t = 0.5 + 0.25 * math.sin(x * math.pi / 2) * math.sin(y * math.pi / 2) + 0.25 * value_noise(x, y, 16, seed, 16)
                t = round(t * 12) / 12.0
                row.append(tuple(clamp(int(d + (l - d) * t)) for (l, d) in zip(light, dark)))
            rows.append(row)
        write(os.path.join(folder, "%03d-%s.png" % (n, name)), png_bytes(256, 256, rows, 2))


def make_canvases(folder):
    for n in range(6):
        rows = []
        period = 4 + n
        for y in range(100):
            row = []
            for x in range(100):
                over = ((x // period) + (y // period)) % 2 == 0
                fx = (x % period) / period
                fy = (y % period) / period
                ridge = math.sin(math.pi * (fy if over else fx))
                t = 0.55 + 0.35 * ridge + 0.1 * value_noise(x, y, 10, 50 + n, 10)
                row.append(clamp(int(255 * t)))
            rows.append(row)
        write(os.path.join(folder, "Canvas%02d.png" % n), png_bytes(100, 100, rows, 0))


# ---------------------------------------------------------------------------
# Fabric looks of the views


GREYS = [int(round(255 * k / 15)) for k in range(16)]


def fabric_tile(kind, n, size, shift):
    """A 48-pixel tile of fabric look n: an index into GREYS per pixel."""
    hole = 2 + (n % 4)            # hole size
    soft = (n // 4) % 3           # thread shading strength
    slub = (n // 12) % 4          # irregularity
    tile = []
    for y in range(size):
        row = []
        for x in range(size):
            if kind == "cross":
                period = 12
                lx, ly = (x + shift) % period, (y + shift) % period
                in_hole = lx < hole and ly < hole
                if in_hole:
                    g = 4
                else:
                    ridge = math.cos(math.pi * (lx - period / 2) / period) * math.cos(math.pi * (ly - period / 2) / period)
                    g = 11 + soft * ridge * 2 + slub * (value_noise(x, y, 6, n, 8) - 0.5) * 2
            elif kind == "knit":
                lx, ly = x % 12, y % 16
                v = abs(lx - 6) - ly * 0.5
                g = 8 + 5 * math.cos(v) + (n - 1) * 1.5 * (value_noise(x, y, 8, 70 + n, 6) - 0.5)
            else:
                lx, ly = x % 8, y % 8
                tuft = math.hypot(lx - 4, ly - 4)
                g = 13 - tuft * (1 + n * 0.2) + (value_noise(x, y, 4, 90 + n, 12) - 0.5) * 3
            row.append(int(clamp(round(g), 0, 15)))
        tile.append(row)
    return tile


def make_looks(folder):
    sets = [("Grid", "cross", 42), ("GridK", "knit", 2), ("GridLH", "knot", 5)]
    for (stem, kind, count) in sets:
        for n in range(1, count + 1):
            a = fabric_tile(kind, n, 48, 0)
            b = fabric_tile(kind, n, 48, 6)
            rows = [a[y] + a[y][:24] for y in range(48)] + [b[y] + b[y][:24] for y in range(48)]
            write(os.path.join(folder, "%s%d.bmp" % (stem, n)), bmp4_bytes(72, 96, GREYS, rows))


def make_mats(folder):
    for n in range(32):
        family, step = n // 8, n % 8
        rows = []
        for y in range(128):
            row = []
            for x in range(128):
                if family == 0:      # suede: smooth noise
                    t = 0.75 + 0.25 * value_noise(x, y, 8 + 4 * step, 200 + n, 128 // (8 + 4 * step) or 1)
                elif family == 1:    # linen: threads
                    t = 0.78 + 0.12 * math.sin(x * math.pi / (2 + step % 4)) + 0.1 * value_noise(x, y, 16, 300 + n, 8)
                elif family == 2:    # dots
                    p = 8 + 2 * step
                    d = math.hypot(x % p - p / 2, y % p - p / 2)
                    t = 0.9 if d > p / 4 else 0.65
                else:                # stripes and grooves
                    p = 6 + 2 * step
                    t = 0.7 + 0.25 * abs(math.sin((x + y) * math.pi / p))
                row.append(clamp(int(255 * t)))
            rows.append(row)
        write(os.path.join(folder, "Mat%d.png" % n), png_bytes(128, 128, rows, 0))


def effect_paths(k):
    """The stitch path of quilting effect k in a 50-pixel cell."""
    pts = []
    if k % 5 == 0:      # waves
        for i in range(41):
            pts.append((5 + i, 25 + (6 + k // 5 * 2) * math.sin(i / 40 * 2 * math.pi * (1 + k // 5))))
    elif k % 5 == 1:    # zigzag
        teeth = 3 + k // 5
        for i in range(teeth * 2 + 1):
            pts.append((5 + 40 * i / (teeth * 2), 15 if i % 2 == 0 else 35))
    elif k % 5 == 2:    # loops
        for i in range(121):
            t = i / 120 * 2 * math.pi * (2 + k // 5)
            pts.append((8 + i / 120 * 34 + 6 * math.cos(t), 25 + 8 * math.sin(t)))
    elif k % 5 == 3:    # spiral
        for i in range(121):
            t = i / 120 * 2 * math.pi * (2 + k // 5 * 0.5)
            r = 2 + 18 * i / 120
            pts.append((25 + r * math.cos(t), 25 + r * math.sin(t)))
    else:               # meander
        for i in range(121):
            t = i / 120
            pts.append((5 + 40 * t, 25 + 12 * math.sin(t * 9) * math.cos(t * (3 + k // 5))))
    return pts


def make_effects(folder):
    sheet = Canvas(200, 250, 0)
    for k in range(20):
        cx, cy = (k % 4) * 50, (k // 4) * 50
        sheet.path([(cx + x, cy + y) for (x, y) in effect_paths(k)], 0.9, 230)
    write(os.path.join(folder, "QEffect1.png"), png_bytes(200, 250, sheet.px, 0))
    words = Canvas(200, 100, 255)
    for k in range(8):
        cx, cy = (k % 4) * 50, (k // 4) * 50
        # a word line: a baseline of little humps, shaped by the effect
        pts = []
        for i in range(61):
            t = i / 60
            base = 25 + (k - 3.5) * 2 * math.sin(t * math.pi) if k < 4 else 25 + (k - 5.5) * 3 * (t - 0.5)
            pts.append((cx + 6 + 38 * t, cy + base - 5 * abs(math.sin(t * 5 * math.pi))))
        words.path(pts, 0.9, 30)
    write(os.path.join(folder, "QEffect2.png"), png_bytes(200, 100, words.px, 0))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    shapes = os.path.join(root, "Shapes")
    gui = os.path.join(root, "GUI")
    for folder in (shapes, gui):
        os.makedirs(folder, exist_ok=True)
    make_shapes(shapes)
    make_frames(shapes)
    make_masks(os.path.join(shapes, "Masks"))
    make_papers(os.path.join(root, "Papers"))
    make_canvases(gui)
    make_looks(gui)
    make_mats(gui)
    make_effects(gui)


if __name__ == "__main__":
    main()
