#!/usr/bin/env python3
"""Decodes thread-maker tables and palette lists on its own, with struct, and
prints what it found as JSON, for the tests to compare with the program's
readers. It shares no code with the script that writes the files.

Usage: decode_thread_tables.py KIND PATH
KIND: palkeys | dmc1 | dmc2 | dmc3 | maker0 | plx
"""

import json
import struct
import sys


class Cursor:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise ValueError(f"file ends early at byte {self.pos} (wanted {n})")
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))

    def i16(self):
        return self.unpack("<h")[0]

    def i32(self):
        return self.unpack("<i")[0]

    def u8(self):
        return self.unpack("<B")[0]

    def text(self, n):
        return self.take(n).decode("cp1252")

    def str16(self):
        return self.text(self.i16())

    def str8(self):
        return self.text(self.u8())

    def packed(self):
        tag = self.u8()
        top = tag >> 6
        if top == 0:
            return str(self.u8())
        if top == 1:
            return str(self.i16())
        if top == 2:
            return str(self.i32())
        return self.text(tag & 0x3F)

    def left(self):
        return len(self.data) - self.pos


def palkeys(c):
    n = c.i16()
    keys = []
    for _ in range(n):
        code = c.str16()
        a, b, cc = c.unpack("<BBB")
        keys.append({"code": code, "a": a, "b": b, "c": cc, "name": c.str16(), "exchange": c.str16()})
    return {"count": n, "keys": keys}


def dmc1(c):
    n, match, a, b = c.unpack("<hhhh")
    notes = [c.str16() for _ in range(b)]
    c.take(2 * a)
    records = []
    for _ in range(n):
        values = list(c.unpack("<5i"))
        number = c.str16()
        chars = c.text(3)
        records.append({"values": values, "number": number, "chars": chars})
    return {"count": n, "match": match, "notes": notes, "records": records}


def dmc2(c):
    m = c.i16()
    records = []
    for _ in range(m):
        code = c.i16()
        records.append({"code": code, "text": c.str8()})
    return {"count": m, "records": records}


def dmc3(c):
    n = c.i16()
    records = []
    for _ in range(n):
        colour = c.i32()
        number = c.text(5).rstrip(" ")
        name = c.text(31).rstrip(" ")
        records.append({"colour": colour, "number": number, "name": name})
    return {"count": n, "records": records}


def maker0(c):
    n = c.i16()
    entries = []
    for _ in range(n):
        number = str(c.i16())
        entries.append({"number": number, "name": c.str8()})
    return {"count": n, "entries": entries}


def plx(c):
    c.take(3)
    title = c.str8()
    notes = [c.str16(), c.str16()]
    n = c.i16()
    entries = []
    for _ in range(n):
        number = c.packed()
        name = c.str8()
        colour = c.i32()
        entries.append({"number": number, "name": name, "colour": colour})
    trailer = None
    if c.left() >= 2:
        c.u8()
        rest = c.data[c.pos:] + b"\x00" * 4
        kind, bits = struct.unpack("<hh", rest[:4])
        trailer = {"kind": kind, "bits": bits}
    return {"title": title, "notes": notes, "count": n, "entries": entries, "trailer": trailer}


DECODERS = {"palkeys": palkeys, "dmc1": dmc1, "dmc2": dmc2, "dmc3": dmc3, "maker0": maker0, "plx": plx}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in DECODERS:
        sys.exit(__doc__)
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    try:
        result = DECODERS[sys.argv[1]](Cursor(data))
    except (ValueError, struct.error) as e:
        print(json.dumps({"error": str(e)}))
        return 1
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
