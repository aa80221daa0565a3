#!/usr/bin/env python3
"""Rasterises characters of a TrueType font without hinting or smoothing,
independently of the program: a pixel is ink when its centre lies inside the
glyph's outline (non-zero winding). The glyph's origin sits on a pixel corner.

usage: font_raster.py FONTFILE PIXELSIZE CODE [CODE ...]

For every character code (Windows-1252) prints a line "CODE W H" and then H
lines of W characters, '#' ink and '.' paper: the cropped ink box.
"""
import sys

try:
    from fontTools.ttLib import TTFont
    from fontTools.pens.basePen import BasePen
except ImportError:  # the system's python packages beside another python
    sys.path.append("/usr/lib/python3/dist-packages")
    from fontTools.ttLib import TTFont
    from fontTools.pens.basePen import BasePen


class PolygonPen(BasePen):
    """Flattens the outline into closed polygons (font units)."""

    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.polygons = []
        self.current = []

    def _moveTo(self, p):
        self.current = [p]

    def _lineTo(self, p):
        self.current.append(p)

    def _curveToOne(self, p1, p2, p3):
        p0 = self.current[-1]
        for i in range(1, 17):
            t = i / 16.0
            u = 1 - t
            x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
            y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
            self.current.append((x, y))

    def _qCurveToOne(self, p1, p2):
        p0 = self.current[-1]
        for i in range(1, 17):
            t = i / 16.0
            u = 1 - t
            x = u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0]
            y = u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]
            self.current.append((x, y))

    def _closePath(self):
        if len(self.current) > 2:
            self.polygons.append(self.current)
        self.current = []

    _endPath = _closePath


def winding(polygons, x, y):
    w = 0
    for poly in polygons:
        n = len(poly)
        for i in range(n):
            x0, y0 = poly[i]
            x1, y1 = poly[(i + 1) % n]
            if y0 <= y < y1 or y1 <= y < y0:
                cross = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if cross > x:
                    w += 1 if y1 > y0 else -1
    return w


def main():
    font = TTFont(sys.argv[1])
    size = float(sys.argv[2])
    scale = size / font["head"].unitsPerEm
    cmap = font.getBestCmap()
    glyphset = font.getGlyphSet()
    for arg in sys.argv[3:]:
        code = int(arg)
        ch = bytes([code]).decode("cp1252")
        name = cmap.get(ord(ch))
        if name is None:
            print(code, 0, 0)
            continue
        pen = PolygonPen(glyphset)
        glyphset[name].draw(pen)
        # Pixel space: x right, y down, origin at the pen position.
        polys = [[(px * scale, -py * scale) for px, py in poly] for poly in pen.polygons]
        if not polys:
            print(code, 0, 0)
            continue
        xs = [p[0] for poly in polys for p in poly]
        ys = [p[1] for poly in polys for p in poly]
        x0, x1 = int(min(xs)) - 2, int(max(xs)) + 2
        y0, y1 = int(min(ys)) - 2, int(max(ys)) + 2
        rows = []
        for j in range(y0, y1 + 1):
            rows.append("".join("#" if winding(polys, i + 0.5, j + 0.5) != 0 else "." for i in range(x0, x1 + 1)))
        ink = [(i, j) for j, r in enumerate(rows) for i, c in enumerate(r) if c == "#"]
        if not ink:
            print(code, 0, 0)
            continue
        left = min(i for i, _ in ink)
        right = max(i for i, _ in ink)
        top = min(j for _, j in ink)
        bottom = max(j for _, j in ink)
        print(code, right - left + 1, bottom - top + 1)
        for j in range(top, bottom + 1):
            print(rows[j][left:right + 1])


if __name__ == "__main__":
    main()
