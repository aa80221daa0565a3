#!/usr/bin/env python3
"""Makes the program's stitch, bead and fabric textures (the GUI folder).

Two families of bitmaps, written as plain Windows bitmaps without
compression (standard library only):

* Pen textures, shaded in a pen's colour through the shade slots of their
  colour table (4 bits per pixel, 16 table entries):
    Thread0.bmp .. Thread13.bmp   48 x 24, slots 0..6
    Bead0.bmp .. Bead2.bmp        52 x 26, slots 0..7 (slot 0 the ground
                                  around the beads, shown in the skin colour)
    Fabric0.bmp                   52 x 26, slots 0..7
  The slots hold distinct greys ordered like the slot's shade factor, so
  the pixels use the darkest slot where the thread is darkest. Table entries
  after the slots hold distinct colours that no pixel uses.

* Stitch pictures, tinted per pen through their grey colour table (8 bits
  per pixel, entry i the grey (i, i, i)), 294 x 84: seven frames of 42 x 42
  side by side, the stitch images in the top row and their masks (black where
  the stitch lies, white elsewhere) in the row below:
    x 0    a petite stitch in the frame's top-left 21 x 21 pixels
    x 42   the top-left quarter        x 84   the top-right quarter
    x 126  the bottom-left quarter     x 168  the bottom-right quarter
    x 210  the leg from the top-left to the bottom-right corner
    x 252  the leg from the bottom-left to the top-right corner
    Stitch0.bmp .. Stitch39.bmp   cross stitches (40 looks)
    Knit0.bmp .. Knit4.bmp        knitted stitches: the two legs are the arms
                                  of the "V", the top-left frame the whole V
    Knot0.bmp .. Knot5.bmp        latch-hook knots: the two legs are the two
                                  tufts, the top-left frame the whole knot

Usage: make_textures.py [output folder]   (default: resources/GUI beside this
tool's folder)
"""
import math
import os
import struct
import sys

# ---------------------------------------------------------------------------
# Bitmap writer


def bmp_bytes(width, height, bpp, palette, rows):
    """A bottom-up BMP: palette of (r, g, b); rows top-down of table indexes."""
    assert bpp in (4, 8)
    assert len(palette) <= (1 << bpp)
    row_bytes = ((width * bpp + 31) // 32) * 4
    body = bytearray()
    for y in range(height - 1, -1, -1):
        row = rows[y]
        line = bytearray(row_bytes)
        for x in range(width):
            v = row[x]
            assert 0 <= v < len(palette)
            if bpp == 8:
                line[x] = v
            elif x % 2 == 0:
                line[x // 2] |= v << 4
            else:
                line[x // 2] |= v
        body += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(body), 2835, 2835,
                       len(palette), 0)
    return header + info + table + bytes(body)


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------
# Small deterministic noise


def hash01(*values):
    h = 2166136261
    for v in values:
        h ^= (int(v) & 0xFFFFFFFF)
        h = (h * 16777619) & 0xFFFFFFFF
        h ^= h >> 13
        h = (h * 0x5bd1e995) & 0xFFFFFFFF
        h ^= h >> 15
    return (h & 0xFFFF) / 65535.0


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


# ---------------------------------------------------------------------------
# Pen textures with shade slots

# Thread shade factors at contrast 1 (a - b): the order of the slots from dark
# to light decides which slot a brightness uses.
THREAD_AB = [
    [(0.75, 0.33), (0.9, 0.13), (0.83, 0.28), (1, 0), (0.78, 0.33), (0.94, 0.11), (0.87, 0.21)],
    [(0.84, 0.37), (0.95, 0.12), (0.9, 0.15), (1, 0), (0.92, 0.18), (0.98, 0.07), (0.86, 0.33)],
    [(0.65, 0.32), (0.86, 0.15), (0.77, 0.23), (1, 0), (0.72, 0.28), (0.91, 0.08), (0.81, 0.18)],
    [(0.8, 0.39), (0.94, 0.13), (1, 0), (0.87, 0.27), (0.97, 0.05), (0.9, 0.19), (0.83, 0.34)],
    [(0.75, 0.46), (0.94, 0.15), (0.88, 0.29), (0.83, 0.35), (1, 0), (0.91, 0.21), (0.96, 0.07)],
    [(0.7, 0.18), (0.86, 0.05), (1, 0), (0.77, 0.13), (0.92, 0.02), (0.8, 0.09), (0.71, 0.18)],
    [(0.87, 0.27), (0.95, 0.13), (0.99, 0.03), (0.9, 0.21), (0.97, 0.08), (0.92, 0.16), (1, 0)],
    [(0.71, 0.46), (0.91, 0.19), (0.82, 0.35), (0.85, 0.28), (0.96, 0.07), (0.77, 0.41), (1, 0)],
    [(0.64, 0.45), (0.86, 0.15), (1, 0), (0.78, 0.33), (0.92, 0.08), (0.81, 0.23), (0.7, 0.4)],
    [(0.83, 0.37), (0.92, 0.18), (0.87, 0.31), (0.97, 0.07), (0.89, 0.25), (0.95, 0.12), (1, 0)],
    [(0.54, 0.12), (0.81, 0.02), (0.67, 0.07), (1, 0), (0.9, 0.01), (0.61, 0.09), (0.74, 0.05)],
    [(0.59, 0.15), (0.86, 0.05), (0.73, 0.09), (0.8, 0.07), (1, 0), (0.66, 0.12), (0.91, 0.03)],
    [(0.28, 0.27), (0.63, 0.11), (0.72, -0.05), (0.53, 0.3), (1, 0), (0.59, 0.2), (0.67, 0.03)],
    [(0.28, 0.27), (0.63, 0.09), (0.72, -0.05), (0.42, 0.19), (1, 0), (0.59, 0.2), (0.67, 0.03)],
]
BEAD_FACTORS = [
    [0, 0.7, 0.5, 0.9, 0.4, 0.6, 1, 0.8],
    [0, 0.4, 0.8, 0.6, 0.9, 0.7, 0.5, 1],
    [0, 0.6, 0.9, 0.75, 0.7, 0.3, 1, 0.45],
]
FABRIC_FACTORS = [0.61, 0.83, 0.94, 0.71, 0.89, 0.67, 1, 0.76]


def slot_palette(factors, first_shaded):
    """16 distinct entries: slot k a grey following its factor; the slots
    before first_shaded (the ground) a light grey of their own; then unused
    colours."""
    palette = []
    used = set()
    for k, f in enumerate(factors):
        if k < first_shaded:
            c = (232 - k, 232 - k, 236 - k)
        else:
            g = int(round(40 + 200 * f)) & 0xFF
            c = (g, g, g)
        while c in used:
            c = (c[0], c[1], (c[2] + 1) % 256)
        used.add(c)
        palette.append(c)
    k = 0
    while len(palette) < 16:
        c = ((37 * k + 90) % 256, (71 * k + 20) % 256, (113 * k + 160) % 256)
        k += 1
        if c not in used:
            used.add(c)
            palette.append(c)
    return palette


def ranked(factors, first_shaded):
    """Slot numbers from the darkest to the lightest (ground slots left out)."""
    slots = list(range(first_shaded, len(factors)))
    return sorted(slots, key=lambda k: (factors[k], k))


def pick(order, b):
    return order[int(round(clamp01(b) * (len(order) - 1)))]


def thread_texture(number):
    w, h = 48, 24
    factors = [a - b for (a, b) in THREAD_AB[number]]
    order = ranked(factors, 0)
    palette = slot_palette(factors, 0)
    # Looks by number: lay angle, thread width, plies and twist.
    angle = math.radians([35, 45, 55, 40, 50, 30, 60, 45, 38, 52, 42, 48, 35, 55][number])
    width = [7, 8, 6, 9, 7, 8, 6, 10, 7, 8, 9, 6, 8, 7][number]
    plies = [2, 2, 3, 2, 3, 2, 2, 3, 2, 3, 2, 2, 3, 2][number]
    period = [9, 10, 8, 11, 9, 12, 8, 10, 9, 11, 10, 9, 8, 12][number]
    ca, sa = math.cos(angle), math.sin(angle)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            u = x * ca + y * sa            # along the thread
            v = -x * sa + y * ca           # across the threads
            lane = math.floor(v / width)
            s = v / width - lane           # 0..1 across one thread
            body = math.sin(math.pi * s)   # round thread: light in the middle
            twist = 0.5 + 0.5 * math.cos(2 * math.pi * (u / period + s * plies + 0.37 * lane))
            b = body * (0.45 + 0.55 * twist) + 0.08 * (hash01(number, x, y) - 0.5)
            row.append(pick(order, b))
        rows.append(row)
    return bmp_bytes(w, h, 4, palette, rows)


def bead_texture(number):
    w, h, d = 52, 26, 13
    factors = BEAD_FACTORS[number]
    order = ranked(factors, 1)
    palette = slot_palette(factors, 1)
    light = [(-0.5, -0.6), (-0.35, -0.45), (-0.55, -0.35)][number]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            cx = (x // d) * d + (d - 1) / 2.0
            cy = (y // d) * d + (d - 1) / 2.0
            dx, dy = (x - cx) / (d / 2.0 - 0.3), (y - cy) / (d / 2.0 - 0.3)
            r2 = dx * dx + dy * dy
            if r2 > 1.0:
                row.append(0)
                continue
            nz = math.sqrt(1.0 - r2)
            lx, ly = light
            lz = math.sqrt(max(0.0, 1.0 - lx * lx - ly * ly))
            diffuse = clamp01(dx * lx + dy * ly + nz * lz)
            specular = diffuse ** 12
            hole = 1.0 if number == 1 and r2 < 0.06 else 0.0   # a seed bead shows its hole
            b = 0.15 + 0.65 * diffuse + 0.35 * specular - 0.6 * hole
            row.append(pick(order, b))
        rows.append(row)
    return bmp_bytes(w, h, 4, palette, rows)


def fabric_texture():
    w, h, block = 52, 26, 5
    factors = FABRIC_FACTORS
    order = ranked(factors, 0)
    palette = slot_palette(factors, 0)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            bx, by = x % block, y % block
            if bx == 0 and by == 0:
                b = 0.0                                  # the hole between blocks
            elif bx == 0 or by == 0:
                b = 0.3 + 0.1 * hash01(x, y, 7)          # gaps between threads
            else:
                # Over-under weave: horizontal and vertical threads alternate.
                horizontal = ((x // block) + (y // block)) % 2 == 0
                t = (by - 1) / (block - 2.0) if horizontal else (bx - 1) / (block - 2.0)
                b = 0.55 + 0.45 * math.sin(math.pi * clamp01(t))
            b += 0.06 * (hash01(x, y) - 0.5)
            row.append(pick(order, b))
        rows.append(row)
    return bmp_bytes(w, h, 4, palette, rows)


# ---------------------------------------------------------------------------
# Stitch pictures

FRAME = 42
HALF = 21
GREY = [(i, i, i) for i in range(256)]


class Look:
    def __init__(self, width, plies, period, twist_gain, edge, fuzz, seed):
        self.width = width          # thread width in pixels over a full cell
        self.plies = plies
        self.period = period        # pixels per turn of the twist
        self.twist_gain = twist_gain
        self.edge = edge            # darkening towards the thread's sides
        self.fuzz = fuzz            # stray fibres beyond the sides
        self.seed = seed


def leg_sample(px, py, p, q, look, scale):
    """Brightness 0..1 of the thread from p to q at the pixel centre, or None
    where the thread does not cover it."""
    (x0, y0), (x1, y1) = p, q
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    rx, ry = px - x0, py - y0
    along = rx * ux + ry * uy
    across = -rx * uy + ry * ux
    half = look.width * scale / 2.0
    t = clamp01(along / length)
    cx, cy = x0 + t * dx, y0 + t * dy
    dist = math.hypot(px - cx, py - cy)
    reach = half + (look.fuzz * scale if hash01(look.seed, int(px * 3), int(py * 3)) > 0.7 else 0.0)
    if dist > reach:
        return None
    s = clamp01(across / (2 * half) + 0.5)
    body = math.sin(math.pi * s) ** look.edge
    twist = 0.5 + 0.5 * math.cos(2 * math.pi * (along / (look.period * scale) + s * look.plies))
    b = body * (1.0 - look.twist_gain + look.twist_gain * twist)
    # ends where the thread goes into the fabric are a little darker
    end = min(along, length - along) / (half + 1e-6)
    if end < 1.0:
        b *= 0.7 + 0.3 * clamp01(end)
    if dist > half:
        b *= 0.5
    return clamp01(b + 0.05 * (hash01(look.seed, int(px), int(py), 3) - 0.5))


def draw_frame(canvas, mask, frame_x, legs, look, scale=1.0):
    """Legs drawn in order, later ones on top; coordinates in the frame."""
    for y in range(FRAME):
        for x in range(FRAME):
            value = None
            for (p, q) in legs:
                b = leg_sample(x + 0.5, y + 0.5, p, q, look, scale)
                if b is not None:
                    value = b
            if value is None:
                continue
            canvas[y][frame_x + x] = max(1, int(round(24 + 231 * value)))
            mask[y][frame_x + x] = 0


def stitch_picture(frames, look):
    """frames: for each of the seven frames a list of legs (p, q) and a scale."""
    width = FRAME * 7
    canvas = [[0] * width for _ in range(FRAME)]
    mask = [[255] * width for _ in range(FRAME)]
    for i, (legs, scale) in enumerate(frames):
        draw_frame(canvas, mask, i * FRAME, legs, look, scale)
    return bmp_bytes(width, 2 * FRAME, 8, GREY, canvas + mask)


C = HALF  # the centre of a frame
A, B = 2.0, FRAME - 2.0


def cross_frames():
    petite = ([((1.5, 19.5), (19.5, 1.5)), ((1.5, 1.5), (19.5, 19.5))], 0.5)
    return [
        petite,
        ([((A, A), (C, C))], 1.0),        # top-left quarter
        ([((B, A), (C, C))], 1.0),        # top-right quarter
        ([((A, B), (C, C))], 1.0),        # bottom-left quarter
        ([((B, B), (C, C))], 1.0),        # bottom-right quarter
        ([((A, A), (B, B))], 1.0),        # leg top-left to bottom-right
        ([((A, B), (B, A))], 1.0),        # leg bottom-left to top-right
    ]


def knit_frames():
    left = ((5.0, 4.0), (C, 38.0))
    right = ((37.0, 4.0), (C, 38.0))
    mid_l = (13.0, 21.0)
    mid_r = (29.0, 21.0)
    small = ([((2.5, 2.0), (10.5, 19.0)), ((18.5, 2.0), (10.5, 19.0))], 0.5)
    return [
        small,
        ([left, right], 1.0),                        # the whole V
        ([((37.0, 4.0), mid_r)], 1.0),               # top of the right arm
        ([(mid_l, (C, 38.0))], 1.0),                 # foot of the left arm
        ([(mid_r, (C, 38.0))], 1.0),                 # foot of the right arm
        ([left], 1.0),                               # left arm
        ([right], 1.0),                              # right arm
    ]


def knot_frames():
    left = ((12.0, 3.0), (12.0, 39.0))
    right = ((30.0, 3.0), (30.0, 39.0))
    small = ([((6.0, 2.0), (6.0, 19.0)), ((15.0, 2.0), (15.0, 19.0))], 0.5)
    return [
        small,
        ([left, right], 1.0),                        # the whole knot
        ([((30.0, 3.0), (30.0, C))], 1.0),
        ([((12.0, C), (12.0, 39.0))], 1.0),
        ([((30.0, C), (30.0, 39.0))], 1.0),
        ([left], 1.0),
        ([right], 1.0),
    ]


def cross_look(n):
    return Look(width=10.0 + (n % 5) * 1.2,
                plies=2 + (n // 5) % 3,
                period=7.0 + (n % 7) * 1.5,
                twist_gain=0.35 + 0.1 * ((n // 3) % 4),
                edge=0.6 + 0.15 * (n % 4),
                fuzz=0.0 if n % 8 < 5 else 1.2,
                seed=100 + n)


def knit_look(n):
    return Look(width=[13.0, 14.5, 12.0, 15.0, 13.5][n], plies=[2, 3, 2, 4, 3][n],
                period=[11.0, 9.0, 13.0, 10.0, 12.0][n], twist_gain=0.45, edge=0.8,
                fuzz=[0.0, 0.8, 0.0, 1.2, 0.5][n], seed=300 + n)


def knot_look(n):
    return Look(width=[14.0, 15.0, 13.0, 16.0, 14.5, 12.5][n], plies=[3, 4, 5, 3, 4, 6][n],
                period=[6.0, 5.0, 7.0, 5.5, 6.5, 4.5][n], twist_gain=0.6, edge=0.5,
                fuzz=[1.5, 2.0, 1.0, 2.5, 1.8, 1.2][n], seed=500 + n)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "GUI")
    os.makedirs(folder, exist_ok=True)
    for n in range(14):
        write(folder, "Thread%d.bmp" % n, thread_texture(n))
    for n in range(3):
        write(folder, "Bead%d.bmp" % n, bead_texture(n))
    write(folder, "Fabric0.bmp", fabric_texture())
    for n in range(40):
        write(folder, "Stitch%d.bmp" % n, stitch_picture(cross_frames(), cross_look(n)))
    for n in range(5):
        write(folder, "Knit%d.bmp" % n, stitch_picture(knit_frames(), knit_look(n)))
    for n in range(6):
        write(folder, "Knot%d.bmp" % n, stitch_picture(knot_frames(), knot_look(n)))


if __name__ == "__main__":
    main()
