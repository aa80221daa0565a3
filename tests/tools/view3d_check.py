#!/usr/bin/env python3
"""Checks a 3-D view of a pattern against the geometry of its description.

  view3d_check.py KIND PNG S TL TR BL BR [W3 H3 AXIS PRESET SHADE]

KIND 1 biscornu (9000 twips wide), 2 cube (7500 wide), 3 whole cylinder,
4 rear wall, 5 front wall (7500 high), 6 perspective (7500 on the longer
side). PNG is the finished view; S the side of the square pattern picture
in pixels (the work picture of the views); TL, TR, BL, BR the colours of the
pattern's four quadrants (RRGGBB); for kind 6 W3 x H3 the pixel size of the
perspective picture, the tilt axis (0/1), the preset and the shading (0/1).
Twips per pixel are 15.

The expected size of the view and, at chosen points of the pattern (away
from the quadrants' borders), where they land and in which colour
(brightness factors of each face or strip), are computed here from the
description's formulas: the turned square of side floor(S x 15 x 1.4142135
+ 0.5) twips, the assembly of each view, its margin and the final fit.
Exits 0 when every probe matches (within a tolerance for the averaging of
the stretches), 1 otherwise, printing each mismatch.
"""
import math
import struct
import sys
import zlib

TPP = 15


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), "8-bit RGB or RGBA PNGs only"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        prev = line
    return w, h, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])


def rgb(text):
    v = int(text, 16)
    return ((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)


def scaled(c, k):
    # Each channel times the factor, halves to even, as the brightness pass.
    return tuple(min(255, int(round(ch * k))) for ch in c)


def px(twips):
    """A twips value in pixels: made whole (halves to even), then divided."""
    return int(round(twips)) // TPP


class Checker:
    def __init__(self, path):
        self.w, self.h, self.at = read_png(path)
        self.failures = []

    def size(self, w, h):
        if (self.w, self.h) != (w, h):
            self.failures.append("size %dx%d, expected %dx%d" % (self.w, self.h, w, h))

    def probe(self, name, x, y, colour, tol=14, reach=None):
        x, y = int(round(x)), int(round(y))
        if not (0 <= x < self.w and 0 <= y < self.h):
            self.failures.append("%s: (%d, %d) lies outside the view" % (name, x, y))
            return
        if reach is None:
            reach = 0 if tol == 0 else 6
        # The pixel nearest the expected colour within `reach` pixels (the
        # probes lie far further than that from the quadrants' edges): the
        # cells' own look (their dark edges) is not the geometry checked.
        near = [self.at(i, j) for i in range(max(0, x - reach), min(self.w, x + reach + 1))
                for j in range(max(0, y - reach), min(self.h, y + reach + 1))]
        got = min(near, key=lambda p: max(abs(a - b) for a, b in zip(p, colour)))
        if any(abs(a - b) > tol for a, b in zip(got, colour)):
            self.failures.append("%s at (%d, %d): %s, expected %s" % (name, x, y, got, colour))


def turned(u, v):
    """Where the pattern point (u, v) (0..1, y down) lies in the square turned
    by 45 degrees counter-clockwise, relative to its centre, in units of the
    side: the top-right corner goes to the top."""
    x, y = u - 0.5, v - 0.5
    c = s = math.sqrt(0.5)
    return x * c + y * s, -x * s + y * c


def quadrant(colours, u, v):
    return colours[(1 if u >= 0.5 else 0) + (2 if v >= 0.5 else 0)]


def check_cube(ck, s, colours):
    sw = s * TPP
    d = math.floor(sw * 1.4142135 + 0.5)
    dpx = px(d)
    a_w, a_h = dpx, int(math.floor(round(d * 1.059) / TPP))
    mw, mh = a_w + px(240), a_h + px(240)
    tw = 7500 // TPP
    th = int(math.floor(mh * TPP * (7500.0 / (mw * TPP)) / TPP))
    ck.size(tw, th)
    kx, ky = tw / mw, th / mh
    face_w, face_h = math.floor(d / TPP + 0.5), math.floor(d * 0.5 / TPP + 0.5)
    side_w = math.floor(sw * 0.7071 / TPP + 0.5)
    side_h = math.floor(sw * 0.7904 / TPP + 0.5)
    for (u, v) in ((0.3, 0.3), (0.7, 0.3), (0.3, 0.7), (0.7, 0.7)):
        c = quadrant(colours, u, v)
        rx, ry = turned(u, v)
        # The top face: the turned square flattened to half its height.
        tx = (dpx / 2 + rx * s) * face_w / dpx
        ty = (dpx / 2 + ry * s) * face_h / dpx
        ck.probe("top %.1f,%.1f" % (u, v), (tx + 8 + 0.5) * kx, (ty + 8 + 0.5) * ky, c)
        # The left face: the whole pattern at 0.75, its right edge sheared down.
        lx, ly = u * side_w, v * side_h + 0.5 * u * side_w + dpx // 4
        ck.probe("left %.1f,%.1f" % (u, v), (lx + 8 + 0.5) * kx, (ly + 8 + 0.5) * ky, scaled(c, 0.75))
        # The right face at 0.5, its left edge sheared down.
        rx2, ry2 = dpx // 2 + u * side_w, v * side_h + 0.5 * (1 - u) * side_w + dpx // 4
        ck.probe("right %.1f,%.1f" % (u, v), (rx2 + 8 + 0.5) * kx, (ry2 + 8 + 0.5) * ky, scaled(c, 0.5))
    # The black bands along the top and the left.
    ck.probe("top band", tw / 2, 2, (0, 0, 0), 0)
    ck.probe("left band", 2, th / 2, (0, 0, 0), 0)


def check_biscornu(ck, s, colours):
    sw = s * TPP
    d = math.floor(sw * 1.4142135 + 0.5)
    dpx = px(d)
    a_w = dpx
    a_h = int(math.floor(round(d * 0.45745) / TPP))
    mw, mh = a_w + px(240), a_h + px(480)
    tw = 9000 // TPP
    th = int(math.floor(mh * TPP * (9000.0 / (mw * TPP)) / TPP))
    ck.size(tw, th)
    kx, ky = tw / mw, th / mh
    top_w = math.floor((int(round(d)) // 2) / TPP + 0.5)
    top_h = math.floor(d * 0.4149 / 2 / TPP + 0.5)
    for (u, v) in ((0.6, 0.4), (0.4, 0.4), (0.4, 0.6), (0.6, 0.6)):
        c = quadrant(colours, u, v)
        rx, ry = turned(u, v)
        # The top face: the middle of the turned square (from a quarter to
        # three quarters of it) flattened, set a quarter of the width in.
        mx = (dpx / 2 + rx * s - dpx // 4) * top_w / (dpx // 2)
        my = (dpx / 2 + ry * s - dpx // 4) * top_h / (dpx // 2)
        ck.probe("top %.1f,%.1f" % (u, v), (dpx // 4 + mx + 8 + 0.5) * kx, (my + 16 + 0.5) * ky, c)
    ck.probe("top band", tw / 2, 3, (0, 0, 0), 0)
    ck.probe("left band", 2, th / 2, (0, 0, 0), 0)


def check_cylinder(ck, s, colours, mode):
    sw = s * TPP
    a_w, a_h = s, px(0.5 * sw + sw + 120)
    mw, mh = a_w + px(240), a_h + px(240)
    th = 7500 // TPP
    tw = int(math.floor(mw * TPP * (7500.0 / (mh * TPP)) / TPP))
    ck.size(tw, th)
    kx, ky = tw / mw, th / mh
    c1 = 0.1113
    w1 = px(max(c1 * sw, TPP))   # the first strip, next to the centre line
    right_x = px(sw * 0.5)
    left_x = px(sw * 0.5 + TPP - max(c1 * sw, TPP))
    probes = []
    if mode & 1:
        y0 = 0 if mode == 3 else px(int(round(sw)) // 8)
        probes.append(("rear right", right_x, y0, 0.8 - 0.06))
        probes.append(("rear left", left_x, y0, 0.74 - 0.06))
    if mode & 2:
        y0 = px(sw * 0.5) if mode == 3 else px(int(round(sw)) // 3)
        probes = [p for p in probes]
        probes.append(("front right", right_x, y0, 1.0 - 0.06))
        probes.append(("front left", left_x, y0, 0.94 - 0.06))
    for (name, x0, y0, k) in probes:
        if mode == 3 and name.startswith("rear"):
            continue   # the front wall lies over the rear wall's middle
        for v in (0.3, 0.7):
            u = (x0 + w1 / 2) / s
            c = quadrant(colours, u, v)
            ck.probe("%s v=%.1f" % (name, v), (x0 + w1 / 2 + 8 + 0.5) * kx, (y0 + v * s + 8 + 0.5) * ky,
                     scaled(c, k), 18)
    ck.probe("top band", tw / 2, 2, (0, 0, 0), 0)


def check_perspective(ck, w3, h3, axis, preset, shade, plain=None):
    if w3 > h3:
        tw, th = 500, px(h3 * TPP * 7500.0 / (w3 * TPP))
    else:
        th, tw = 500, px(w3 * TPP * 7500.0 / (h3 * TPP))
    ck.size(tw, th)
    for (x, y) in ((3, th // 2), (tw - 4, th // 2), (tw // 2, 3), (tw // 2, th - 4)):
        ck.probe("margin", x, y, (0, 0, 0), 0)
    if shade and plain is not None:
        # Against the same view unshaded: half brightness at the starting
        # edge, full brightness at the far edge (pixels the picture covers).
        pl = Checker(plain)
        n = tw if not axis else th

        def ratio(lo, hi):
            got = ref = 0
            for t in range(lo, hi):
                for o in range(10, (th if not axis else tw) - 10):
                    x, y = (t, o) if not axis else (o, t)
                    r = sum(pl.at(x, y))
                    if r > 60:
                        got += sum(ck.at(x, y))
                        ref += r
            return got / ref if ref else None

        first_band, far_band = (10, 10 + n // 4), (n - 10 - n // 4, n - 10)
        if preset > 5:
            first_band, far_band = far_band, first_band
        first, far = ratio(*first_band), ratio(*far_band)
        if first is None or far is None or not (0.45 <= first <= 0.7 and far >= 0.85):
            ck.failures.append("shading: %s of the unshaded brightness at the starting edge, %s at the far edge"
                               % (first, far))


def main():
    kind, path, s = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    colours = [rgb(t) for t in sys.argv[4:8]]
    ck = Checker(path)
    if kind == 1:
        check_biscornu(ck, s, colours)
    elif kind == 2:
        check_cube(ck, s, colours)
    elif kind in (3, 4, 5):
        check_cylinder(ck, s, colours, {3: 3, 4: 1, 5: 2}[kind])
    elif kind == 6:
        w3, h3, axis, preset, shade = (int(v) for v in sys.argv[8:13])
        check_perspective(ck, w3, h3, axis, preset, shade, sys.argv[13] if len(sys.argv) > 13 else None)
    for f in ck.failures:
        print(f)
    print("kind %d: %d failures" % (kind, len(ck.failures)))
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
