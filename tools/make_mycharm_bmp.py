#!/usr/bin/env python3
"""Writes resources/GUI/MyCharm.bmp: the picture the charm designer starts
from, a shaded red heart on the magenta of transparent charm backgrounds
(96 x 96 pixels, 24-bit Windows bitmap)."""
import math
import struct
import sys

W = H = 96


def pixel(x, y):
    # A heart: two circles over a triangle, in unit coordinates.
    u = (x + 0.5 - W / 2) / (W * 0.42)
    v = (H * 0.45 - (y + 0.5)) / (H * 0.42)
    inside = (u * u + v * v - 0.6) ** 3 - u * u * v ** 3 * 1.2 < 0
    if not inside:
        return (255, 0, 255)
    shade = max(0.0, min(1.0, 0.55 + 0.45 * (-u * 0.6 + v * 0.8)))
    return (int(140 + 115 * shade), int(20 + 90 * shade * shade), int(40 + 80 * shade * shade))


def main(path):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/GUI/MyCharm.bmp")
