#!/usr/bin/env python3
"""Independent decoder of a palette file (.kxpal): a 16-bit pen count, then
each pen in its file form (53 bytes of numbers and 21 texts with 2-byte
lengths, little-endian). Prints one JSON object per pen; texts as latin-1.

  pen_records.py decode PATH
"""
import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("file ends early")
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def i16(self):
        return struct.unpack("<h", self.take(2))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def s2(self):
        n = struct.unpack("<h", self.take(2))[0]
        if n < 0:
            raise ValueError("negative text length")
        return self.take(n).decode("latin-1")


def pen(r):
    p = {}
    p["Kind"] = [r.u8() for _ in range(4)]
    p["MakerCode"] = [r.s2() for _ in range(4)]
    p["MakerAlt"] = [r.s2() for _ in range(4)]
    p["MakerByte"] = [r.u8() for _ in range(4)]
    p["MakerFlagA"] = r.u8()
    p["MakerFlagB"] = r.u8()
    p["MakerName"] = [r.s2() for _ in range(4)]
    p["FlossNo"] = [r.s2() for _ in range(4)]
    p["FlossName"] = [r.s2() for _ in range(4)]
    p["Colors"] = [r.i32() for _ in range(6)]
    p["Strands"] = [r.u8() for _ in range(4)]
    p["Wish"] = r.u8()
    p["KindStrands"] = [r.u8() for _ in range(7)]
    p["Symbol"] = r.i16()
    p["LHCut"] = r.u8()
    p["LHSpare"] = r.u8()
    p["SymbolFont"] = r.s2()
    p["BSStyle"] = r.u8()
    p["BSExtra"] = r.u8()
    p["UsedBy"] = r.u8()
    return p


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "decode":
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[2], "rb") as f:
        r = Reader(f.read())
    count = r.i16()
    for _ in range(count):
        print(json.dumps(pen(r), sort_keys=True))
    if r.pos != len(r.data):
        print("trailing bytes", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
