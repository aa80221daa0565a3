#!/usr/bin/env python3
"""Builds the thread-maker tables and palette lists that the program ships.

From the colour lists in resources/Tables/sources/ it writes:

  Tables/PalKeys.tbl    the table of makers
  Tables/DmcFls1.tbl    the DMC colours (records with colour and floss number)
  Tables/DmcFls2.tbl    the second text (the colour name) of each DMC colour
  Tables/DmcFls3.tbl    the DMC colours as fixed 40-byte records
  Tables/AncFls1.tbl    the Anchor table (floss numbers and names)
  Palettes/DMC.plx      palette list of DMC stranded cotton
  Palettes/ANC.plx      palette list of Anchor stranded cotton
  Palettes/DEL.plx      palette list of Miyuki Delica beads (a bead list)

Usage: make_thread_tables.py [--sources DIR] [--out DIR]
(the defaults are the project's resources/Tables/sources and resources).
The output is the same, byte for byte, on every run.
"""

import argparse
import csv
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(HERE)

CREDIT_MAKEBEAD = "Color data: craft-color-codes by MakeBead (https://makebead.com)"
LICENCE_MAKEBEAD_PLAIN = "CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/)"
LICENCE_MAKEBEAD = LICENCE_MAKEBEAD_PLAIN + "; changes made"
CREDIT_ANCHOR = "Anchor colour list from go-cross-stitch, Copyright (c) 2022 lindsaylandry"
LICENCE_ANCHOR = "MIT License; changes made"

# Corrections of the published lists: number -> (name, (r, g, b)); None keeps the value.
ANCHOR_FIXES = {
    "102": (None, (74, 0, 92)),          # was 48,0,0: a dark red for a very dark violet
    "397": (None, (204, 204, 204)),      # was 212,200,138: yellowish for a light grey
    "68": ("Raspberry Medium Light", None),
    "976": ("Sea Blue Medium Light", None),
}
DMC_FIXES = {
    "3802": ("Antique Mauve Very Dark", None),
    "19": ("Autumn Gold Medium Light", None),
    "561": ("Celadon Green Very Dark", None),
}

# The makers the program knows: code, byte A (maker byte), bytes B and C
# (maker flags), display name, exchange name. Colour tables and lists exist
# only for DMC, ANC and DEL; the others are known by name so that their pens
# keep their maker.
MAKERS = [
    ("DMC", 0, 1, 1, "DMC", "DMC"),
    ("ANC", 1, 1, 1, "Anchor", "Anchor"),
    ("DEL", 2, 1, 1, "Miyuki Delica", "Miyuki Delica"),
    ("MHB", 3, 1, 1, "Mill Hill Beads", "Mill Hill"),
    ("PON", 4, 1, 1, "Mirabilia", "Mirabilia"),
    ("SJ1", 5, 1, 1, "SJ Designs 14/0", "SJ Designs"),
    ("MAD", 6, 1, 1, "Madeira", "Madeira"),
    ("APP", 7, 1, 1, "Appleton", "Appleton"),
    ("KRE", 8, 1, 1, "Kreinik", "Kreinik"),
    ("RAJ", 9, 1, 1, "Rajmahal", "Rajmahal"),
]

# Pattern-kind bits of the lists: 1 cross stitch, 2 and 32 machine embroidery,
# 8 knitting, 128 latch hook. DMC serves every kind of pattern.
DMC_BITS = 1 | 2 | 8 | 32 | 128
ANC_BITS = 1 | 2 | 32
DEL_BITS = 1


class Colour:
    def __init__(self, number, name, r, g, b):
        self.number, self.name, self.r, self.g, self.b = number, name, r, g, b

    @property
    def value(self):
        """The colour as stored: red in the low byte."""
        return self.r | (self.g << 8) | (self.b << 16)


def text(s):
    return s.encode("cp1252")


def read_list(path, number_col, fixes):
    out = []
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            number = row[number_col].strip()
            name = row["name"].strip()
            rgb = (int(row["r"]), int(row["g"]), int(row["b"]))
            if number in fixes:
                new_name, new_rgb = fixes[number]
                name = new_name or name
                rgb = new_rgb or rgb
            out.append(Colour(number, name, *rgb))
    numbers = [c.number for c in out]
    if len(set(n.lower() for n in numbers)) != len(numbers):
        sys.exit(f"{path}: floss numbers repeat")
    return out


def string16(s):
    b = text(s)
    return struct.pack("<h", len(b)) + b


def string8(s):
    b = text(s)
    if len(b) > 255:
        sys.exit(f"text too long for a 1-byte length: {s!r}")
    return struct.pack("<B", len(b)) + b


def packed_number(s):
    """The packed number field: whole numbers without a leading zero as
    numbers, every other text as text."""
    if re.fullmatch(r"[1-9][0-9]*", s) and int(s) <= 2147483647:
        v = int(s)
        if v <= 255:
            return b"\x00" + struct.pack("<B", v)
        if v <= 32767:
            return b"\x40" + struct.pack("<h", v)
        return b"\x80" + struct.pack("<i", v)
    b = text(s)
    if len(b) > 63:
        sys.exit(f"floss number too long: {s!r}")
    return struct.pack("<B", 0xC0 + len(b)) + b


def fixed(s, width):
    b = text(s)[:width]
    return b + b" " * (width - len(b))


def pal_keys():
    out = struct.pack("<h", len(MAKERS))
    for code, a, b, c, name, exchange in MAKERS:
        out += string16(code) + struct.pack("<BBB", a, b, c) + string16(name) + string16(exchange)
    return out


def dmc_fls1(dmc):
    skipped = [CREDIT_MAKEBEAD + "; " + LICENCE_MAKEBEAD]
    out = struct.pack("<hhhh", len(dmc), len(dmc), 0, len(skipped))
    for s in skipped:
        out += string16(s)
    for i, c in enumerate(dmc, 1):
        out += struct.pack("<iiiii", i, c.value, 0, 0, 0)
        out += string16(c.number)
        out += b"   "
    return out


def dmc_code(number):
    """The code of a DMC floss number in DmcFls2.tbl, or None when the number
    has none (numbers with a leading zero)."""
    special = {"Blanc": 2, "B5200": 3, "Ecru": 4}
    if number in special:
        return special[number]
    m = re.fullmatch(r"E([1-9][0-9]*)", number)
    if m and int(m.group(1)) <= 32767 - 8192:
        return 8192 + int(m.group(1))
    if re.fullmatch(r"[1-9][0-9]*", number) and int(number) <= 8192 and int(number) not in (2, 3, 4):
        return int(number)
    return None


def dmc_fls2(dmc):
    records = []
    for c in dmc:
        code = dmc_code(c.number)
        if code is not None:
            records.append(struct.pack("<h", code) + string8(c.name))
    return struct.pack("<h", len(records)) + b"".join(records)


def dmc_fls3(dmc):
    out = struct.pack("<h", len(dmc))
    for c in dmc:
        out += struct.pack("<i", c.value) + fixed(c.number, 5) + fixed(c.name, 31)
    return out


def maker_table_format0(colours):
    out = struct.pack("<h", len(colours))
    for c in colours:
        out += struct.pack("<h", int(c.number)) + string8(c.name)
    return out


def palette_list(title, note1, note2, colours, kind, bits):
    out = b"\x00\x00\x00" + string8(title) + string16(note1) + string16(note2)
    out += struct.pack("<h", len(colours))
    for c in colours:
        out += packed_number(c.number) + string8(c.name) + struct.pack("<I", c.value)
    out += b"\x00" + struct.pack("<hh", kind, bits)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sources", default=os.path.join(PROJECT, "resources", "Tables", "sources"))
    ap.add_argument("--out", default=os.path.join(PROJECT, "resources"))
    args = ap.parse_args()

    dmc = read_list(os.path.join(args.sources, "dmc-floss.csv"), "code", DMC_FIXES)
    anchor = read_list(os.path.join(args.sources, "anchor.csv"), "id", ANCHOR_FIXES)
    delica = read_list(os.path.join(args.sources, "miyuki-delica.csv"), "code", {})

    tables = os.path.join(args.out, "Tables")
    palettes = os.path.join(args.out, "Palettes")
    os.makedirs(tables, exist_ok=True)
    os.makedirs(palettes, exist_ok=True)

    files = {
        os.path.join(tables, "PalKeys.tbl"): pal_keys(),
        os.path.join(tables, "DmcFls1.tbl"): dmc_fls1(dmc),
        os.path.join(tables, "DmcFls2.tbl"): dmc_fls2(dmc),
        os.path.join(tables, "DmcFls3.tbl"): dmc_fls3(dmc),
        os.path.join(tables, "AncFls1.tbl"): maker_table_format0(anchor),
        os.path.join(palettes, "DMC.plx"): palette_list(
            "DMC", CREDIT_MAKEBEAD, LICENCE_MAKEBEAD, dmc, 0, DMC_BITS),
        os.path.join(palettes, "ANC.plx"): palette_list(
            "Anchor", CREDIT_ANCHOR, LICENCE_ANCHOR, anchor, 0, ANC_BITS),
        os.path.join(palettes, "DEL.plx"): palette_list(
            "Miyuki Delica", CREDIT_MAKEBEAD, LICENCE_MAKEBEAD_PLAIN, delica, 1, DEL_BITS),
    }
    for path, data in files.items():
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
