#!/usr/bin/env python3
"""Generates the skin pictures of the charm designers.

Writes, below the resources folder given as the only argument (default: the
resources folder of this source tree), for each of the five colour schemes:

  Skins/<scheme>/mch-fun.png  the picture charm designer's tool strip,
                              140 x 40: 7 columns and 2 rows of 20 x 20
                              cells, tools 0 to 10 row by row (cells 11 to
                              13 left plain); the dialog draws its cell
                              frames over the outer two pixels of each cell
  Skins/<scheme>/pic-set.png  the charm style dialog's slider icons,
                              270 x 182 with a transparent background: the
                              icons of sliders 0 to 6 (brightness, contrast,
                              gamma, red, green, blue, saturation) at x = 0,
                              y = 26 r + 5, and those of sliders 7 to 9
                              (light position, light strength, light size)
                              at x = 253, y = 26 (r - 7) + 5, each 16 x 16

Pure Python (zlib only); the glyphs are drawn from simple shapes with
supersampling, so every run gives the same bytes.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_skin import SCHEMES, box, capsule, disk, mix, polygon, render, rgb, ring, write  # noqa: E402

MAGENTA = (255, 0, 255, 255)
WHITE = (255, 255, 255, 255)


def hatch(x0, y0, x1, y1):
    """A magenta-and-white checked area: the part that becomes transparent."""
    return [(box(x0, y0, x1, y1), MAGENTA),
            (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1 and (int(x) + int(y)) % 4 < 2, (255, 150, 255, 255))]


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


# ---------------------------------------------------------------------------
# The tool strip: 20 x 20 cells, the glyph inside the frames (pixels 2..17).

def tool_layers(k, ink, accent):
    ink, accent = rgba(ink), rgba(accent)
    swatch_a, swatch_b = (40, 120, 220, 255), (230, 170, 40, 255)
    if k == 0:   # one pixel made transparent
        return [(box(4, 4, 15, 15), swatch_a), (box(8, 8, 11, 11), MAGENTA), (ring(9.5, 9.5, 4, 5), ink)]
    if k == 1:   # the pipette picks a colour
        return [(capsule(5, 15, 12, 8, 1.2), ink), (capsule(11, 9, 14, 6, 2.2), ink), (disk(5, 15, 1.8), swatch_b)]
    if k == 2:   # the pencil paints one pixel
        return [(capsule(6, 14, 14, 6, 1.6), ink), (polygon([(4, 16), (5, 12), (8, 15)]), swatch_b)]
    if k in (3, 4):   # one colour replaced: exactly (3) or near colours (4)
        left = [(box(3, 5, 8, 14), swatch_a)]
        if k == 4:
            left.append((box(3, 5, 5, 14), (90, 160, 240, 255)))
        return left + [(box(12, 5, 16, 14), swatch_b), (polygon([(9, 7), (11.5, 9.5), (9, 12)]), ink)]
    if k in (5, 6):   # one colour made transparent: exactly (5) or near colours (6)
        left = [(box(3, 5, 8, 14), swatch_a)]
        if k == 6:
            left.append((box(3, 5, 5, 14), (90, 160, 240, 255)))
        return left + hatch(12, 5, 16, 14) + [(polygon([(9, 7), (11.5, 9.5), (9, 12)]), ink)]
    # 7 to 10: the part beyond the click cut away (left, right, top, bottom)
    cut = {7: (3, 3, 8, 16), 8: (11, 3, 16, 16), 9: (3, 3, 16, 8), 10: (3, 11, 16, 16)}[k]
    edge = {7: box(9, 3, 10, 16), 8: box(9, 3, 10, 16), 9: box(3, 9, 16, 10), 10: box(3, 9, 16, 10)}[k]
    return [(box(3, 3, 16, 16), swatch_a)] + hatch(*cut) + [(edge, accent)]


def tool_strip(scheme):
    face, _, text = SCHEMES[scheme]
    ink, accent = rgb(text), mix(rgb(face), (0, 0, 0), 0.35)
    canvas = Rgba(140, 40, (255, 255, 255, 255))
    for k in range(11):
        rows = render(20, tool_layers(k, ink, accent))
        canvas.put(20 * (k % 7), 20 * (k // 7), rows, 20)
    return canvas.png()


# ---------------------------------------------------------------------------
# The slider icons: 16 x 16 each on transparency.

def slider_layers(r, ink):
    ink = rgba(ink)
    if r == 0:   # brightness: a sun
        rays = [capsule(8 + 5 * math.cos(a), 8 + 5 * math.sin(a), 8 + 7.2 * math.cos(a), 8 + 7.2 * math.sin(a), 0.8)
                for a in [i * math.pi / 4 for i in range(8)]]
        return [(s, (240, 190, 30, 255)) for s in rays] + [(disk(8, 8, 3.6), (250, 210, 50, 255))]
    if r == 1:   # contrast: a disc half light, half dark
        return [(disk(8, 8, 6.5), (245, 245, 245, 255)), (lambda x, y: disk(8, 8, 6.5)(x, y) and x >= 8, (40, 40, 40, 255)),
                (ring(8, 8, 6.2, 7.2), ink)]
    if r == 2:   # gamma: a bent tone curve in a frame
        curve = [capsule(2 + i * 1.2, 14 - 12 * ((i / 10) ** 0.5), 2 + (i + 1) * 1.2, 14 - 12 * (((i + 1) / 10) ** 0.5), 0.8)
                 for i in range(10)]
        frame = [capsule(2, 14, 14, 14, 0.5), capsule(2, 2, 2, 14, 0.5)]
        return [(s, ink) for s in frame] + [(s, (200, 60, 60, 255)) for s in curve]
    if r in (3, 4, 5):   # red, green, blue
        colour = {3: (220, 40, 40, 255), 4: (40, 170, 60, 255), 5: (40, 80, 220, 255)}[r]
        return [(disk(8, 8, 6.5), colour), (disk(6, 6, 2), (255, 255, 255, 140))]
    if r == 6:   # saturation: a disc of three hues
        def part(lo, hi):
            return lambda x, y: disk(8, 8, 6.5)(x, y) and lo <= (math.degrees(math.atan2(y - 8, x - 8)) % 360) < hi
        return [(part(0, 120), (230, 50, 50, 255)), (part(120, 240), (50, 180, 60, 255)),
                (part(240, 360), (50, 90, 230, 255))]
    if r == 7:   # light position: a spot in a cross
        return [(capsule(1.5, 8, 14.5, 8, 0.6), ink), (capsule(8, 1.5, 8, 14.5, 0.6), ink),
                (disk(11, 5, 2.8), (250, 220, 80, 255))]
    if r == 8:   # light strength: a bright spot with a halo
        return [(disk(8, 8, 7), (250, 230, 120, 110)), (disk(8, 8, 4.5), (250, 220, 70, 200)),
                (disk(8, 8, 2.2), (255, 255, 230, 255))]
    # 9, light size: a small and a large ring
    return [(ring(8, 8, 5.8, 7), ink), (ring(8, 8, 2.3, 3.5), (230, 170, 40, 255))]


def slider_icons(scheme):
    _, _, text = SCHEMES[scheme]
    ink = rgb(text)
    canvas = Rgba(270, 182, (0, 0, 0, 0))
    for r in range(10):
        rows = render(16, slider_layers(r, ink))
        x, y = (0, 26 * r + 5) if r < 7 else (253, 26 * (r - 7) + 5)
        canvas.put(x, y, rows, 16)
    return canvas.png()


class Rgba:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def put(self, x0, y0, rows, size):
        """RGBA rows of render() laid over the canvas."""
        for y, row in enumerate(rows):
            for x in range(size):
                r, g, b, a = row[4 * x:4 * x + 4]
                if a == 0 or not (0 <= y0 + y < self.h and 0 <= x0 + x < self.w):
                    continue
                br, bg, bb, ba = self.px[y0 + y][x0 + x]
                t = a / 255.0
                out_a = a + ba * (1 - t)
                mixed = tuple(int(round((c * a + d * ba * (1 - t)) / out_a)) for c, d in ((r, br), (g, bg), (b, bb)))
                self.px[y0 + y][x0 + x] = mixed + (int(round(out_a)),)

    def png(self):
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        raw = b"".join(b"\x00" + bytes(v for c in row for v in c) for row in self.px)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    for scheme in SCHEMES:
        folder = os.path.join(root, "Skins", scheme)
        write(os.path.join(folder, "mch-fun.png"), tool_strip(scheme))
        write(os.path.join(folder, "pic-set.png"), slider_icons(scheme))


if __name__ == "__main__":
    main()
