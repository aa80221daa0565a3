#!/usr/bin/env python3
"""Builds Tables/AcadFls1.tbl, the screen colours of the drawing colour
numbers 1..255 that DXF drawings name their layers' colours by.

The file holds 255 little-endian 32-bit colours (red in the low byte, then
green, then blue, the fourth byte 0), for the numbers 1, 2, ..., 255 in turn.

The colours follow the standard layout of the colour numbers:
  1..7     red, yellow, green, cyan, blue, magenta, white;
  8, 9     dark and light grey (128 and 192 on each channel);
  10..249  24 hues 15 degrees apart (10 red, 20 the next hue towards yellow,
           ..., 240 the last one before red again), ten shades each: the
           even numbers the full colour, the odd ones half way to white, at
           the brightnesses 100 %, 65 %, 50 %, 30 % and 15 % in turn;
  250..255 six greys from 51 to 255 in equal steps.
Channel values are cut down to whole numbers.

Usage: make_acad_colours.py [--out FILE] [--check]
(the default is the project's resources/Tables/AcadFls1.tbl; --check compares
the file there with what the script makes and exits 1 when they differ).
The output is the same, byte for byte, on every run.
"""

import argparse
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)
DEFAULT_OUT = os.path.join(PROJECT, "resources", "Tables", "AcadFls1.tbl")

BASIC = {
    1: (255, 0, 0),
    2: (255, 255, 0),
    3: (0, 255, 0),
    4: (0, 255, 255),
    5: (0, 0, 255),
    6: (255, 0, 255),
    7: (255, 255, 255),
    8: (128, 128, 128),
    9: (192, 192, 192),
}
BRIGHTNESS = (1.0, 0.65, 0.5, 0.3, 0.15)


def hue_colour(hue):
    """The full-strength colour of a hue in degrees (0 red, 120 green)."""
    sector = hue / 60.0
    k = int(sector) % 6
    f = sector - int(sector)
    rise, fall = 255.0 * f, 255.0 * (1.0 - f)
    return [
        (255.0, rise, 0.0),
        (fall, 255.0, 0.0),
        (0.0, 255.0, rise),
        (0.0, fall, 255.0),
        (rise, 0.0, 255.0),
        (255.0, 0.0, fall),
    ][k]


def colour(number):
    if number in BASIC:
        return BASIC[number]
    if 10 <= number <= 249:
        hue = (number - 10) // 10 * 15
        shade = (number - 10) % 10
        base = hue_colour(hue)
        if shade % 2:
            base = tuple((c + 255.0) / 2.0 for c in base)
        level = BRIGHTNESS[shade // 2]
        return tuple(int(math.floor(c * level)) for c in base)
    if 250 <= number <= 255:
        g = int(math.floor(51 + (number - 250) * 204 / 5))
        return (g, g, g)
    raise ValueError(number)


def table():
    out = bytearray()
    for number in range(1, 256):
        r, g, b = colour(number)
        out += struct.pack("<I", r | (g << 8) | (b << 16))
    return bytes(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    data = table()
    if args.check:
        with open(args.out, "rb") as f:
            same = f.read() == data
        print("same" if same else "differs")
        return 0 if same else 1
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
