"""Shared pieces of the independent decoders in this folder: a little-endian
reader over a byte string and the leading fields of a pen record (the part
that the palette form and the content form have in common).
"""
import struct


class Damaged(ValueError):
    """The bytes do not follow the layout."""


class Reader:
    def __init__(self, data, pos=0):
        self.d = data
        self.p = pos

    def take(self, n):
        if n < 0 or self.p + n > len(self.d):
            raise Damaged("ends early at %d (wanted %d)" % (self.p, n))
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def u8(self):
        return self.take(1)[0]

    def i16(self):
        return struct.unpack("<h", self.take(2))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def s2(self):
        n = self.i16()
        if n < 0:
            raise Damaged("negative S2 length")
        return self.take(n).decode("latin-1")

    def s4(self):
        n = self.i32()
        if n < 0:
            raise Damaged("negative S4 length")
        return self.take(n).decode("latin-1")


def pen_head(r):
    """The fields of a pen up to and including its symbol, as a dict."""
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
    p["Colors"] = [r.i32() for _ in range(6)]       # -1 .. 4
    p["Strands"] = [r.u8() for _ in range(4)]
    p["Wish"] = r.u8()
    p["KindStrands"] = [r.u8() for _ in range(7)]
    p["Symbol"] = r.i16()
    return p


def pen(r):
    """A whole pen in its one file form (pattern content and palette files
    alike): the head, the latch-hook cut, the back-stitch style, the symbol
    font, then the three closing bytes."""
    p = pen_head(r)
    p["LHCut"] = r.u8()
    p["BSStyle"] = r.u8()
    p["SymbolFont"] = r.s2()
    p["LHSpare"] = r.u8()
    p["BSExtra"] = r.u8()
    p["UsedBy"] = r.u8()
    return p
