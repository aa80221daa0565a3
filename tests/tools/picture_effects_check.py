#!/usr/bin/env python3
"""Independent calculator of the picture effects, written from their formulas.

Usage: picture_effects_check.py COMMAND [PARAMS...] [-- W H PIXELS...]

Pictures are given and printed as "W H" and then W x H pixel values in hex,
row by row from the top; a pixel value holds red in bits 16-23, green in
8-15 and blue in 0-7. Single-precision steps are rounded to 32-bit floats
after every operation; rounding to integers is half to even (Python round).
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', float(x)))[0]


def rgb(p):
    return (p >> 16) & 255, (p >> 8) & 255, p & 255


def pix(r, g, b):
    return (r << 16) | (g << 8) | b


class Pic:
    def __init__(self, w, h, px=None):
        self.w, self.h = w, h
        self.px = list(px) if px is not None else [0] * (w * h)

    # one-based access
    def get(self, x, y):
        return self.px[(y - 1) * self.w + (x - 1)]

    def put(self, x, y, v):
        self.px[(y - 1) * self.w + (x - 1)] = v

    def text(self):
        return '%d %d %s' % (self.w, self.h, ' '.join('%06X' % p for p in self.px))


def read_pics(args):
    """Pictures after the '--' markers."""
    pics = []
    i = 0
    while i < len(args):
        if args[i] == '--':
            w, h = int(args[i + 1]), int(args[i + 2])
            px = [int(v, 16) for v in args[i + 3:i + 3 + w * h]]
            pics.append(Pic(w, h, px))
            i += 3 + w * h
        else:
            i += 1
    return pics


def params(args):
    out = []
    for a in args:
        if a == '--':
            break
        out.append(a)
    return out


# ---------------------------------------------------------------------------
# Rotation, tint ramps, skews and brightness

def rotate90(p, clockwise):
    # The picture after the turn: w' = h, h' = w.
    out = Pic(p.h, p.w)
    for y in range(1, out.h + 1):
        for x in range(1, out.w + 1):
            if clockwise:
                # new top-left is the old bottom-left
                v = p.get(y, p.h - x + 1)
            else:
                v = p.get(p.w - y + 1, x)
            out.put(x, y, v)
    return out


def rotate_pixels(p, angle, bg):
    angle = f32(angle)
    W, H = p.w, p.h
    rad = angle * 0.01745329
    c = f32(math.cos(rad))
    s = f32(math.sin(rad))
    hs, wc, ws, hc = f32(H * s), f32(W * c), f32(W * s), f32(H * c)
    nw = round(f32(abs(hs) + abs(wc)))
    nh = round(f32(abs(ws) + abs(hc)))
    if angle < 0:
        a, b = float(round(-hs)), 0.0
    else:
        a, b = 0.0, float(round(ws))
    out = Pic(nw, nh)
    ru = f32(f32(f32(b * s) - f32(a * c)) + 0.5)
    rv = f32(f32(f32(-a * s) - f32(b * c)) + 0.5)
    for y in range(1, nh + 1):
        ru = f32(ru - s)
        rv = f32(rv + c)
        u, v = ru, rv
        for x in range(1, nw + 1):
            u = f32(u + c)
            v = f32(v + s)
            sx, sy = round(u), round(v)
            out.put(x, y, p.get(sx, sy) if 1 <= sx <= W and 1 <= sy <= H else bg)
    return out


def tint_ramp(p, mode):
    out = Pic(p.w, p.h)
    for i, v in enumerate(p.px):
        R, G, B = rgb(v)
        if mode in (1, 2):
            L = R + G + B
        else:
            L = round(0.222 * R + 0.707 * G + 0.071 * B)
        if mode == 1:
            c = (255, (L - 255) // 2, (L - 255) // 2) if L > 255 else (L, 0, 0)
        elif mode == 2:
            c = ((L - 255) // 2, (L - 255) // 2, 255) if L > 255 else (0, 0, L)
        elif mode == 3:
            c = (min(L + 32, 255), L, max(L - 25, 0))
        elif mode == 4:
            c = (L, round(L * 0.94), round(L * 0.5))
        elif mode == 5:
            c = (L, round(L * 0.5), round(L * 0.75))
        elif mode == 6:
            c = (L, round(L * 0.5), round(L * 0.5))
        else:
            c = (R, G, B)
        out.px[i] = pix(*c)
    return out


def skew(p, angle, bg, vertical):
    angle = f32(angle)
    t = f32(math.tan(abs(angle) * 0.01745329))
    if not vertical:
        W0, H = p.w, p.h
        W = round(f32(W0 + f32(H * t)))
        out = Pic(W, H, [bg] * (W * H))
        for y in range(1, H + 1):
            for x in range(1, W0 + 1):
                out.put(x, y, p.get(x, y))
        for y in range(1, H + 1):
            s = round(f32(t * ((H - y) if angle > 0 else (y - 1))))
            if s == 0:
                continue
            for x in range(W0, 0, -1):
                if x + s <= W:
                    out.put(x + s, y, out.get(x, y))
                    out.put(x, y, bg)
        return out
    W, H0 = p.w, p.h
    H = round(f32(H0 + f32(W * t)))
    out = Pic(W, H, [bg] * (W * H))
    for y in range(1, H0 + 1):
        for x in range(1, W + 1):
            out.put(x, y, p.get(x, y))
    for x in range(1, W + 1):
        s = round(f32(t * ((W - x) if angle > 0 else (x - 1))))
        if s == 0:
            continue
        for y in range(H0, 0, -1):
            if y + s <= H:
                out.put(x, y + s, out.get(x, y))
                out.put(x, y, bg)
    return out


def scale_brightness(p, factor):
    factor = f32(factor)
    out = Pic(p.w, p.h)
    for i, v in enumerate(p.px):
        out.px[i] = pix(*[max(0, min(255, round(f32(c * factor)))) for c in rgb(v)])
    return out


# ---------------------------------------------------------------------------
# Blend and edge-shading tables

BLEND_WEIGHTS = [None, 0.25, 0.5, 0.75, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6,
                 0.55, 0.5, 0.75, 0.66, 0.58, 0.5, 0.44, 0.37, 0.31, 0.25]


def blend_table(mode):
    f = f32(BLEND_WEIGHTS[mode])
    g = f32(1 - f)
    A = [0.0] + [f32(i * f) for i in range(1, 256)]
    B = [0.0] + [f32(i * g) for i in range(1, 256)]
    return [[round(f32(A[i] + B[j])) for j in range(256)] for i in range(256)]


def masked_pairs(target, source, mask, ox, oy):
    """(tx, ty, sx, sy) pairs, one-based, where the mask is black."""
    for tx in range(1, target.w + 1):
        sx = tx + ox
        if sx > source.w:
            break
        if sx < 1:
            continue
        for ty in range(1, target.h + 1):
            sy = ty + oy
            if sy > source.h:
                break
            if sy < 1:
                continue
            if mask.get(tx, ty) == 0:
                yield tx, ty, sx, sy


def blend_masked(source, mask, target, ox, oy, mode):
    T = blend_table(mode)
    out = Pic(target.w, target.h, target.px)
    for tx, ty, sx, sy in masked_pairs(target, source, mask, ox, oy):
        s, t = rgb(source.get(sx, sy)), rgb(out.get(tx, ty))
        out.put(tx, ty, pix(*[T[s[k]][t[k]] for k in range(3)]))
    return out


def edge_product():
    P = [[0] * 256 for _ in range(256)]
    for i in range(1, 256):
        s = f32(i / 255)
        for j in range(1, 256):
            P[i][j] = math.floor(f32(j * s))
    return P


def edge_profile(n):
    step = f32(255 / n)
    return [0] + [max(math.floor(f32(i * step) + 0.5), 1) for i in range(1, n + 1)]


def edge_dome(softness):
    k = [1.4, 1.2, 1.0][softness]
    L = [0] + [min(round(i * k), 255) for i in range(1, 256)]
    D = [[0] * 256 for _ in range(256)]
    for a in range(255):
        for b in range(255):
            d = math.floor(math.sqrt((b - 127) ** 2 + (a - 127) ** 2))
            v = 255 - 2 * d if d < 127 else 0
            D[a + 1][b + 1] = L[v]
    return D


def shade_edges(source, mask, target, ox, oy, W, H, x0, y0, softness):
    P, D = edge_product(), edge_dome(softness)
    cp, rp = edge_profile(W), edge_profile(H)
    out = Pic(target.w, target.h, target.px)
    for tx, ty, sx, sy in masked_pairs(target, source, mask, ox, oy):
        m = D[cp[x0 + tx]][rp[y0 + ty]]
        s, t = rgb(source.get(sx, sy)), rgb(out.get(tx, ty))
        out.put(tx, ty, pix(*[P[m][t[k]] + P[255 - m][s[k]] for k in range(3)]))
    return out


# ---------------------------------------------------------------------------
# Shading gradients

def shade_table():
    return [[round(v * (0.5 + f32(s / 192))) for s in range(96)] for v in range(256)]


def shade_gradient(p, vertical, reverse):
    T = shade_table()
    out = Pic(p.w, p.h, p.px)
    n = p.h if vertical else p.w
    inc = f32(95 / n)
    acc = 0.0
    order = range(n, 0, -1) if reverse else range(1, n + 1)
    for line in order:
        step = round(acc)
        cells = [(x, line) for x in range(1, p.w + 1)] if vertical else [(line, y) for y in range(1, p.h + 1)]
        for x, y in cells:
            out.put(x, y, pix(*[T[c][step] for c in rgb(out.get(x, y))]))
        acc = f32(acc + inc)
    return out


# ---------------------------------------------------------------------------
# Perspective views: band heights, taper extents and wave offsets

FAR = [0.3, 0.4, 0.5, 0.625, 0.75]
BANDS = [[0.0411, 0.04981, 0.06163, 0.07823, 0.10256, 0.14035, 0.20374, 0.32258],
         [0.05405, 0.06359, 0.0759, 0.09217, 0.11429, 0.14545, 0.19139, 0.26316],
         [0.06667, 0.07619, 0.08791, 0.10256, 0.12121, 0.14545, 0.17778, 0.22222],
         [0.08197, 0.09045, 0.10031, 0.11189, 0.12559, 0.14197, 0.16178, 0.18605],
         [0.09677, 0.10323, 0.11034, 0.11823, 0.12698, 0.13675, 0.14769, 0.16]]


def band_heights(kind, twips, tpp):
    """Source band height and the eight destination band heights, top first."""
    t = kind - 1 if kind <= 5 else 10 - kind
    F = f32(FAR[t])
    src = round(twips / 8) // round(tpp)
    out = []
    for i in range(8):
        j = 7 - i if kind > 5 else i
        out.append(round(f32(f32(f32(BANDS[t][j]) * twips) * F)) // round(tpp))
    return [src] + out


def taper_extents(n, L, scale, direction, shape):
    """(first pixel, length) of each line 0..n-1."""
    scale = f32(scale)
    ext = [None] * n

    def put(k, s):
        inset = math.floor(f32(f32(1 - s) * L) * 0.5)
        first = max(inset, 1)
        ext[k] = (first - 1, L - inset - first + 1)
    if shape == 0:
        s = scale
        step = f32(f32(1 - scale) / n)
        for i in range(n):
            put(n - 1 - i if direction == 1 else i, s)
            s = f32(s + step)
    else:
        s = scale if shape == 1 else 1.0
        d = f32(f32(2 * f32(1 - scale)) / n)
        sd = f32(shape * d)
        for k in range(n):
            put(k, s)
            s = f32(s + sd) if k < n / 2 else f32(s - sd)
    return ext


def wave_offsets(n, a, mirror, kind):
    span = f32([0, 2 * math.pi, 3 * math.pi, math.pi][kind])
    if kind == 3:
        a *= 2
    sign = 1 if mirror else -1
    return [a + round(sign * a * math.sin(f32(f32(k * span) / n))) for k in range(n)]


# ---------------------------------------------------------------------------
# Tone adjustments

def from_ycbcr(Y, Cb, Cr):
    cb, cr = Cb - 128, Cr - 128
    r = math.floor(f32(Y + f32(f32(1.402) * cr)))
    g = math.floor(f32(f32(Y - f32(f32(0.344136) * cb)) - f32(f32(0.714136) * cr)))
    b = math.floor(f32(Y + f32(f32(1.772) * cb)))
    return tuple(max(0, min(255, v)) for v in (r, g, b))


def scale_luma(target, mask, band_set):
    levels = {1: range(128, 225, 16), 2: range(120, 241, 12), 3: range(128, 241, 8)}.get(band_set, range(1, 255))
    k = [0.0] * 256
    for v in levels:
        k[v] = f32(v / 255)
    out = Pic(target.w, target.h, target.px)
    for y in range(1, target.h + 1):
        for x in range(1, target.w + 1):
            level = rgb(mask.get(x, y))[0]
            if level == 255:
                continue
            R, G, B = rgb(out.get(x, y))
            Y = round((0.587 * G + 0.299 * R + 0.114 * B) * k[level])
            Cb = round(-0.168736 * R - 0.331264 * G + 0.5 * B + 128)
            Cr = round(0.5 * R - 0.418688 * G - 0.081312 * B + 128)
            out.put(x, y, pix(*from_ycbcr(Y, Cb, Cr)))
    return out


def auto_levels(p, low_pct, high_pct):
    n = p.w * p.h
    maps = []
    for ch in range(3):
        count = [0] * 256
        for v in p.px:
            count[rgb(v)[ch]] += 1
        for level in range(1, 256):
            count[level] += count[level - 1]
        low_count = round(n * low_pct / 100)
        low = 0
        while count[low + 1] <= low_count:
            low += 1
        high_count = round((1 - high_pct / 100) * n)
        high = 254
        while count[high - 1] > high_count:
            high -= 1
        if high < 254:
            high += 1
        factor = f32(255 / high) if high == low else f32(255 / (high - low))
        m = []
        for i in range(256):
            v = low if i < low else (high if i > high else i)
            m.append(math.floor(f32((v - low) * factor) + 0.5))
        maps.append(m)
    out = Pic(p.w, p.h)
    for i, v in enumerate(p.px):
        out.px[i] = pix(*[maps[ch][rgb(v)[ch]] for ch in range(3)])
    return out


# ---------------------------------------------------------------------------
# Picture blending and four-corner gradients

def blend(target, source, mode):
    T = blend_table(mode)
    out = Pic(target.w, target.h)
    for y in range(1, target.h + 1):
        for x in range(1, target.w + 1):
            t, s = rgb(target.get(x, y)), rgb(source.get(x, y))
            out.put(x, y, pix(*[T[t[k]][s[k]] for k in range(3)]))
    return out


def blend_area(mask, target, source, mode, x0, y0, width, height, ox, oy):
    T = blend_table(mode)
    out = Pic(target.w, target.h, target.px)
    end_x = x0 + width if width else target.w
    end_y = y0 + height if height else target.h
    for y in range(y0, end_y):
        sy = (y + oy) % source.h
        for x in range(x0, end_x):
            sx = (x + ox) % source.w
            if mask.get(x + 1, y + 1) == 0:
                t, s = rgb(out.get(x + 1, y + 1)), rgb(source.get(sx + 1, sy + 1))
                out.put(x + 1, y + 1, pix(*[T[t[k]][s[k]] for k in range(3)]))
    return out


def gradient(c1, c2, c3, c4, w, h):
    def weights(n):
        step = f32(1 / (n - 1)) if n > 1 else 0.0
        t, w0, w1 = 0.0, [], []
        for _ in range(n):
            w1.append(t)
            w0.append(f32(1 - t))
            t = f32(t + step)
        return w0, w1
    wx0, wx1 = weights(w)
    wy0, wy1 = weights(h)
    # colours are given as pixel values here (red in bits 16-23)
    q = [rgb(c) for c in (c1, c2, c3, c4)]
    out = Pic(w, h)
    for y in range(h):
        for x in range(w):
            ch = []
            for k in range(3):
                left = f32(f32(q[0][k] * wy0[y]) + f32(q[2][k] * wy1[y]))
                right = f32(f32(q[1][k] * wy0[y]) + f32(q[3][k] * wy1[y]))
                ch.append(round(f32(f32(wx0[x] * left) + f32(wx1[x] * right))))
            out.put(x + 1, y + 1, pix(*ch))
    return out


# ---------------------------------------------------------------------------
# Charm smoothing and outline passes (zero-based coordinates)

def edge_codes(mask, pic):
    W, H = pic.w, pic.h
    m = [[mask.get(x + 1, y + 1) for y in range(H)] for x in range(W)]
    p = [[pic.get(x + 1, y + 1) for y in range(H)] for x in range(W)]

    def dark(x, y):
        return 1 if m[x][y] == 0 else 0
    code = sum(dark(dx, dy) << (3 * dy + dx) for dy in range(3) for dx in range(3))
    right = True
    for y in range(1, H - 2):
        xs = range(1, W - 1) if right else range(W - 2, 0, -1)
        xs = list(xs)
        for idx, x in enumerate(xs):
            if code in (27, 54, 216, 432):
                m[x][y] = 0xFFFFFF
                p[x][y] = 0
                code -= 16
            elif code == 79:
                m[x][y] = m[x][y + 1] = m[x + 1][y] = 0
                p[x][y], p[x][y + 1], p[x + 1][y] = p[x - 1][y - 1], p[x - 1][y], p[x][y - 1]
            elif code == 295:
                m[x][y] = m[x][y + 1] = m[x - 1][y] = 0
                p[x][y], p[x][y + 1], p[x - 1][y] = p[x + 1][y - 1], p[x + 1][y], p[x][y - 1]
            elif code == 457:
                m[x][y] = m[x][y - 1] = m[x + 1][y] = 0
                p[x][y], p[x][y - 1], p[x + 1][y] = p[x - 1][y + 1], p[x - 1][y], p[x][y + 1]
            elif code == 484:
                m[x][y] = m[x][y - 1] = m[x - 1][y] = 0
                p[x][y], p[x][y - 1], p[x - 1][y] = p[x + 1][y + 1], p[x + 1][y], p[x][y + 1]
            if idx == len(xs) - 1:
                code = (code >> 3) + 64 * dark(x - 1, y + 2) + 128 * dark(x, y + 2) + 256 * dark(x + 1, y + 2)
            elif right:
                code = ((code >> 1) & 219) + 4 * dark(x + 2, y - 1) + 32 * dark(x + 2, y) + 256 * dark(x + 2, y + 1)
            else:
                code = ((code & 219) << 1) + dark(x - 2, y - 1) + 8 * dark(x - 2, y) + 64 * dark(x - 2, y + 1)
        right = not right
    mo, po = Pic(W, H), Pic(W, H)
    for x in range(W):
        for y in range(H):
            mo.put(x + 1, y + 1, m[x][y])
            po.put(x + 1, y + 1, p[x][y])
    return mo, po


def distance(a, b):
    return f32(math.sqrt(sum((x - y) ** 2 for x, y in zip(rgb(a), rgb(b)))))


def outline_pass(mask, pic, mode, gw, gh, cx0, cy0):
    """The picture and the region grid (gw x gh, zero-filled) after the pass."""
    W, H = pic.w, pic.h
    grid = [[0] * gh for _ in range(gw)]
    kind, fill = mode & 3, mode & 12
    p = [[pic.get(x + 1, y + 1) for y in range(H)] for x in range(W)]
    m = [[mask.get(x + 1, y + 1) for y in range(H)] for x in range(W)]

    def inside(x, y):
        if fill == 4:
            p[x][y] = 0xFFFFFF
        else:
            p[x][y] = 0xD0D0D0 if distance(p[x][y], p[x - 1][y]) > 220 else 0xFFFFFF
    if kind == 2:
        for y in range(H):
            for x in range(W):
                grid[cx0 + x][cy0 + y] = m[x][y] & 255
    elif kind == 3:
        for y in range(H):
            for x in range(W):
                cx, cy = cx0 + x, cy0 + y
                v = m[x][y] & 255
                grid[cx][cy] = v
                s = 1 if v == 255 else 0
                if x > 0:
                    if v != grid[cx - 1][cy]:
                        p[x - s][y] = 0
                    elif fill and v == 0:
                        inside(x, y)
                if y > 0 and v != grid[cx][cy - 1]:
                    p[x][y - s] = 0
    elif kind == 1:
        for y in range(1, H):
            for x in range(1, W):
                v = m[x][y]
                s = 1 if v == 0xFFFFFF else 0
                if v != m[x - 1][y]:
                    p[x - s][y] = 0
                elif fill and v == 0:
                    inside(x, y)
                if v != m[x][y - 1]:
                    p[x][y - s] = 0
    po = Pic(W, H)
    for x in range(W):
        for y in range(H):
            po.put(x + 1, y + 1, p[x][y])
    go = Pic(gw, gh)
    for x in range(gw):
        for y in range(gh):
            go.put(x + 1, y + 1, grid[x][y])
    return po, go


# ---------------------------------------------------------------------------
# Depth shading of charm text

def depth_map(text):
    """Depth of each pixel (zero-based, row by row), maxDepth, minDepth.

    A disc of radius r holds the offsets with i*i + j*j <= r*r; offsets
    outside the picture count as background."""
    w, h = text.w, text.h
    t = text.px
    depth = [0] * (w * h)
    mx, mn = 0, 41
    for r in range(40, 0, -1):
        disc = [(i, j) for i in range(-r, r + 1) for j in range(-r, r + 1) if i * i + j * j <= r * r]
        for x in range(r, w - r + 1):
            for y in range(r, h - r + 1):
                at = y * w + x
                if t[at] != 0 or depth[at]:
                    continue
                ok = True
                for i, j in disc:
                    px, py = x + i, y + j
                    if px < 0 or py < 0 or px >= w or py >= h or t[py * w + px] == 0xFFFFFF:
                        ok = False
                        break
                if ok:
                    depth[at] = r
                    mx, mn = max(mx, r), min(mn, r)
    return depth, mx, mn


def depth_shade(depth, mx, mn, scheme, key, w, h):
    ramp = [0] * 41
    for s in range(1, 41):
        v = round((mn + s) * 192 / (mx - mn + 1) + 32)
        u = int(v / 2)
        c = lambda x: max(0, min(255, x))
        rgbs = {0: (v, v, v), 1: (v, 0, 0), 2: (v, u, 0), 3: (u, v, u), 4: (0, u, v),
                5: (u, v, v), 6: (v, v, u), 7: (v, u, v)}.get(scheme, (0, 0, 0))
        ramp[s] = pix(*[c(x) for x in rgbs])
    return Pic(w, h, [ramp[d] if d else key for d in depth])


def grey_tints():
    """The six ramps by grey level, as pixel values."""
    def e(g):
        return (3 * g - 255) // 2 if g > 85 else 0
    out = []
    for t in range(1, 7):
        for g in range(256):
            out.append(pix(*{1: (min(g + 32, 255), g, max(g - 25, 0)), 2: (g, e(g), e(g)), 3: (e(g), g, e(g)),
                             4: (e(g), e(g), g), 5: (round(0.8 * g), e(g), g), 6: (g, g, 0)}[t]))
    return out


def main(argv):
    cmd, rest = argv[0], argv[1:]
    prm = params(rest)
    pics = read_pics(rest)
    if cmd == 'rotate90':
        print(rotate90(pics[0], prm[0] == '1').text())
    elif cmd == 'rotate':
        print(rotate_pixels(pics[0], float(prm[0]), int(prm[1], 16)).text())
    elif cmd == 'tintramp':
        print(tint_ramp(pics[0], int(prm[0])).text())
    elif cmd == 'skewh' or cmd == 'skewv':
        print(skew(pics[0], float(prm[0]), int(prm[1], 16), cmd == 'skewv').text())
    elif cmd == 'brightness':
        print(scale_brightness(pics[0], float(prm[0])).text())
    elif cmd == 'blendtable':
        T = blend_table(int(prm[0]))
        print(Pic(256, 256, [T[i][j] for i in range(256) for j in range(256)]).text())
    elif cmd == 'blendmasked':
        print(blend_masked(pics[0], pics[1], pics[2], int(prm[1]), int(prm[2]), int(prm[0])).text())
    elif cmd == 'edgetables':
        W, H, soft = int(prm[0]), int(prm[1]), int(prm[2])
        P, D = edge_product(), edge_dome(soft)
        print(Pic(256, 256, [P[i][j] for i in range(256) for j in range(256)]).text())
        print(Pic(256, 256, [D[i][j] for i in range(256) for j in range(256)]).text())
        print(Pic(W + 1, 1, edge_profile(W)).text())
        print(Pic(H + 1, 1, edge_profile(H)).text())
    elif cmd == 'shadeedges':
        a = [int(v) for v in prm]
        print(shade_edges(pics[0], pics[1], pics[2], a[0], a[1], a[2], a[3], a[4], a[5], a[6]).text())
    elif cmd == 'shadegradient':
        print(shade_gradient(pics[0], prm[0] == '1', prm[1] == '1').text())
    elif cmd == 'bands':
        v = band_heights(int(prm[0]), float(prm[1]), float(prm[2]))
        print(Pic(len(v), 1, v).text())
    elif cmd == 'taper':
        ext = taper_extents(int(prm[0]), int(prm[1]), float(prm[2]), int(prm[3]), int(prm[4]))
        print(Pic(2, len(ext), [v for e in ext for v in e]).text())
    elif cmd == 'wave':
        v = wave_offsets(int(prm[0]), int(prm[1]), int(prm[2]), int(prm[3]))
        print(Pic(len(v), 1, v).text())
    elif cmd == 'scaleluma':
        print(scale_luma(pics[0], pics[1], int(prm[0])).text())
    elif cmd == 'autolevels':
        print(auto_levels(pics[0], int(prm[0]), int(prm[1])).text())
    elif cmd == 'countcolors':
        print('1 1 %X' % len(set(pics[0].px)))
    elif cmd == 'blend':
        print(blend(pics[0], pics[1], int(prm[0])).text())
    elif cmd == 'blendarea':
        a = [int(v) for v in prm]
        print(blend_area(pics[0], pics[1], pics[2], *a).text())
    elif cmd == 'gradient':
        c = [int(v, 16) for v in prm[:4]]
        print(gradient(*c, int(prm[4]), int(prm[5])).text())
    elif cmd == 'edgecodes':
        mo, po = edge_codes(pics[0], pics[1])
        print(mo.text())
        print(po.text())
    elif cmd == 'outline':
        a = [int(v) for v in prm]
        po, go = outline_pass(pics[0], pics[1], *a)
        print(po.text())
        print(go.text())
    elif cmd == 'depth':
        depth, mx, mn = depth_map(pics[0])
        print(Pic(pics[0].w, pics[0].h, depth).text())
        print('2 1 %X %X' % (mx, mn))
        print(depth_shade(depth, mx, mn, int(prm[0]), int(prm[1], 16), pics[0].w, pics[0].h).text())
    elif cmd == 'greytints':
        print(Pic(1536, 1, grey_tints()).text())
    else:
        sys.exit('unknown command ' + cmd)


if __name__ == '__main__':
    main(sys.argv[1:])
