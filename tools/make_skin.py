#!/usr/bin/env python3
"""Generates the skin pictures and the tool cursors of the program.

Writes, below the resources folder given as the only argument (default: the
resources folder of this source tree):

  Skins/<scheme>/img-ask.png   picture of the question dialog, 64 x 64
  Skins/<scheme>/img-msg.png   picture of the notice dialog and the floating
                               message, 64 x 64
  GUI/0601A.cur, GUI/0603A.cur .. GUI/0607A.cur
                               cursors of the back-stitch tool by creation
                               mode, 32 x 32 with their hot spot

for the five colour schemes Orange, Grey, Yellow, Black and Blue. Pure Python
(zlib only); the pictures are drawn from simple shapes with 4 x 4
supersampling, so every run gives the same bytes.
"""
import math
import os
import struct
import sys
import zlib

# Colours 0 (main), 1 (light) and 2 (dark) of each scheme, as 0xBBGGRR.
SCHEMES = {
    "Orange": (0x64B4FF, 0x80C0FF, 0x000080),
    "Grey": (0xA0A0A0, 0xC0C0C0, 0x000000),
    "Yellow": (0xB6E3EB, 0xCCF2FF, 0x720609),
    "Black": (0x303030, 0x404040, 0xD0FFFF),
    "Blue": (0xFFB0A4, 0xFFC0B4, 0x000000),
}


def rgb(bgr):
    return (bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# ---------------------------------------------------------------------------
# Shapes: each gives True when a point (x, y) lies inside.

def disk(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_in, r_out):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def capsule(x0, y0, x1, y1, r):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= r * r
    return inside


def arc(cx, cy, radius, width, start_deg, end_deg):
    """An arc band from start to end angle (degrees, counter-clockwise, y down
    means angles are measured on the screen: 0 right, 90 up)."""
    def inside(x, y):
        dx, dy = x - cx, cy - y
        d = math.hypot(dx, dy)
        if abs(d - radius) > width / 2:
            return False
        a = math.degrees(math.atan2(dy, dx)) % 360
        s, e = start_deg % 360, end_deg % 360
        return s <= a <= e if s <= e else (a >= s or a <= e)
    return inside


def render(size, layers, samples=4):
    """layers: list of (shape, (r, g, b, a)) painted in order; returns RGBA rows."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    colour = (0, 0, 0, 0)
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                pixel = [int(round(acc[i] / acc[3])) for i in range(3)]
            else:
                pixel = [0, 0, 0]
            row += bytes(pixel + [int(round(alpha * 255))])
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Dialog pictures

def dialog_picture(scheme, kind):
    main, light, dark = (rgb(c) for c in SCHEMES[scheme])
    # Question: a disk in the scheme's main colour; notice: a cooler one.
    if kind == "ask":
        body = mix(main, (40, 90, 200), 0.55)
    else:
        body = mix(main, (30, 120, 190), 0.55)
    edge = mix(body, (0, 0, 0), 0.45)
    shine = mix(body, (255, 255, 255), 0.22)
    white = (255, 255, 255, 255)
    layers = [
        (disk(32.5, 34.0, 27.0), (0, 0, 0, 60)),             # shadow
        (disk(32.0, 32.0, 27.0), edge + (255,)),
        (disk(32.0, 32.0, 25.0), body + (255,)),
        (disk(28.0, 26.0, 17.0), shine + (255,)),
    ]
    if kind == "ask":
        layers += [
            (arc(32.0, 24.0, 8.5, 5.5, -40, 200), white),
            (capsule(38.5, 29.5, 32.0, 35.0, 2.75), white),
            (capsule(32.0, 35.0, 32.0, 38.5, 2.75), white),
            (disk(32.0, 46.0, 3.4), white),
        ]
    else:
        # A notice tells, it does not warn (saved, converted, not found ...):
        # the information sign, a dot over a stem.
        layers += [
            (disk(32.0, 18.0, 3.8), white),
            (capsule(32.0, 27.0, 32.0, 47.0, 3.4), white),
        ]
    return png_bytes(64, render(64, layers))


# ---------------------------------------------------------------------------
# Cursors of the back-stitch tool (hot spot at the centre of the cross)

HOT = (7, 7)


def cursor_layers(mode):
    black = (0, 0, 0, 255)
    white = (255, 255, 255, 255)
    hx, hy = HOT[0] + 0.5, HOT[1] + 0.5
    cross = [capsule(hx - 6, hy, hx + 6, hy, 0.5), capsule(hx, hy - 6, hx, hy + 6, 0.5)]
    outline = [capsule(hx - 6, hy, hx + 6, hy, 1.5), capsule(hx, hy - 6, hx, hy + 6, 1.5)]
    # The stitch line the mode makes, in the lower right corner.
    if mode == 1:       # straight
        strokes = [capsule(14, 28, 29, 13, 1.0)]
    elif mode == 3:     # curved convex
        strokes = [arc(21.5, 30.5, 10.0, 2.0, 0, 180)]
    elif mode == 4:     # curved concave
        strokes = [arc(21.5, 12.5, 10.0, 2.0, 180, 360)]
    elif mode == 5:     # curved with vertical join
        strokes = [arc(21.5, 21.5, 7.0, 2.0, 90, 270), capsule(21.5, 14, 21.5, 29, 1.0)]
    elif mode == 6:     # curved with horizontal join
        strokes = [arc(21.5, 21.5, 7.0, 2.0, 0, 180), capsule(14, 21.5, 29, 21.5, 1.0)]
    else:               # straight strict: a line with its two end points
        strokes = [capsule(15, 27, 28, 14, 1.0), disk(15, 27, 2.2), disk(28, 14, 2.2)]
    halo = []
    for s in strokes:
        halo.append((lambda s: lambda x, y: any(s(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)))(s))
    layers = [(o, white) for o in outline] + [(c, black) for c in cross]
    layers += [(h, white) for h in halo] + [(s, black) for s in strokes]
    return layers


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        n, hit = len(points), False
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def cur_bytes(size, rows, hot):
    """A cursor file with one 32-bit image and its AND mask."""
    xor = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for r in reversed(rows):
        bits = bytearray(stride)
        for x in range(size):
            red, green, blue, alpha = r[4 * x:4 * x + 4]
            # Hard edges: a cursor pixel is either drawn or transparent.
            if alpha < 128:
                xor += b"\x00\x00\x00\x00"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                xor += bytes((blue, green, red, 255))
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + bytes(mask)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return header + entry + image


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    for scheme in SCHEMES:
        folder = os.path.join(root, "Skins", scheme)
        write(os.path.join(folder, "img-ask.png"), dialog_picture(scheme, "ask"))
        write(os.path.join(folder, "img-msg.png"), dialog_picture(scheme, "msg"))
    for number, mode in ((601, 1), (603, 3), (604, 4), (605, 5), (606, 6), (607, 7)):
        rows = render(32, cursor_layers(mode), samples=2)
        write(os.path.join(root, "GUI", "%04dA.cur" % number), cur_bytes(32, rows, HOT))


if __name__ == "__main__":
    main()
