#!/usr/bin/env python3
"""Checks a styled charm picture at chosen pixels against the style
processing as the charm style description gives it, computed here on its own:

  1. tone: the picture library's colour adjustment (brightness, contrast,
     gamma) when any differs from neutral; its lookup table is asked of the
     library itself (FreeImage_GetAdjustColorsLookupTable through ctypes);
  2. channel curves red, green, blue: entry 0 stays 0, entry i is
     clamp(i x (1 + v x 0.1), 0, 255) rounded, in single precision;
  3. saturation x (1 + v x 0.01) in hue, saturation and lightness (a
     saturation above 1 counts as 1), channels rounded and limited;
  4. light spot: outside the spot's rectangle the mask is black (white when
     the strength is negative), and each channel becomes
     round(w x picture + (1 - w) x mask) with w = 0.95 .. 0.5 for |strength|
     1 .. 10; pixels inside the rectangle are not checked;
  5. every source pixel of the key colour 0xFF00FF is exactly 0xFF00FF.

Usage: charm_style_check.py source.bmp result.bmp tolerance v0 .. v9 x,y ...
Prints one line per pixel checked; exit status 1 on any mismatch."""
import colorsys
import ctypes
import ctypes.util
import struct
import sys


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise SystemExit(path + ": not a Windows bitmap")
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    comp = struct.unpack_from("<I", data, 30)[0]
    if bpp not in (24, 32) or comp not in (0, 3):
        raise SystemExit(path + ": only 24 and 32-bit bitmaps are read here")
    top_down = h < 0
    h = abs(h)
    stride = ((w * bpp // 8) + 3) & ~3
    px = {}

    def get(x, y):
        row = y if top_down else h - 1 - y
        at = offset + row * stride + x * (bpp // 8)
        b, g, r = data[at], data[at + 1], data[at + 2]
        return (r, g, b)

    return w, h, get


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def tone_lut(b, c, g):
    name = ctypes.util.find_library("freeimage") or "libfreeimage.so.3"
    lib = ctypes.CDLL(name)
    fn = lib.FreeImage_GetAdjustColorsLookupTable
    fn.argtypes = [ctypes.POINTER(ctypes.c_ubyte), ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.c_int]
    lut = (ctypes.c_ubyte * 256)()
    fn(lut, float(b), float(c), float(g), 0)
    return list(lut)


def curve(v):
    factor = f32(1.0 + f32(f32(v) * f32(0.1)))
    table = [0] * 256
    for i in range(1, 256):
        x = f32(i * factor)
        x = min(max(x, 0.0), 255.0)
        table[i] = int(round(x))
    return table


def main():
    src_path, out_path, tol = sys.argv[1], sys.argv[2], int(sys.argv[3])
    v = [int(a) for a in sys.argv[4:14]]
    points = [tuple(int(p) for p in a.split(",")) for a in sys.argv[14:]]
    w, h, src = read_bmp(src_path)
    w2, h2, out = read_bmp(out_path)
    if (w, h) != (w2, h2):
        print("size %dx%d, expected %dx%d" % (w2, h2, w, h))
        return 1
    lut = tone_lut(v[0], v[1], v[2] * 0.01) if (v[0] != 0 or v[1] != 0 or v[2] != 100) else None
    curves = [curve(v[3 + c]) if v[3 + c] != 0 else None for c in range(3)]
    weights = [0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55, 0.5]
    spot = None
    if v[8] != 0:
        f = f32(f32(v[9] - 1) * f32(0.1) + f32(0.5))
        ws, hs = round(f * w), round(f * h)
        p = v[7] - 1

        def place(col, size, part):
            if col == 0:
                return round(size * 0.333 - part / 2)
            if col == 1:
                return round((size - part) / 2)
            return round(size * 0.666 - part / 2)

        sx, sy = place(p % 3, w, ws), place(p // 3, h, hs)
        spot = (sx, sy, ws, hs, weights[abs(v[8]) - 1], 0 if v[8] > 0 else 255)
    bad = 0
    for (x, y) in points:
        s = src(x, y)
        got = out(x, y)
        if s == (255, 0, 255):
            exp = (255, 0, 255)
            t = 0
        else:
            c = list(s)
            if lut:
                c = [lut[k] for k in c]
            for k in range(3):
                if curves[k]:
                    c[k] = curves[k][c[k]]
            if v[6] != 0:
                hh, ll, ss = colorsys.rgb_to_hls(c[0] / 255, c[1] / 255, c[2] / 255)
                ss = min(1.0, ss * (1 + v[6] * 0.01))
                r, g, b = colorsys.hls_to_rgb(hh, ll, ss)
                c = [min(255, max(0, int(round(q * 255)))) for q in (r, g, b)]
            if spot:
                sx, sy, ws, hs, wt, m = spot
                if sx <= x < sx + ws and sy <= y < sy + hs:
                    print("%d,%d inside the spot, not checked" % (x, y))
                    continue
                c = [int(round(wt * q + (1 - wt) * m)) for q in c]
            exp = tuple(c)
            t = tol
        ok = all(abs(a - b) <= t for a, b in zip(got, exp))
        print("%d,%d got %s expected %s %s" % (x, y, got, exp, "ok" if ok else "MISMATCH"))
        bad += 0 if ok else 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
