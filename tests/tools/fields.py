#!/usr/bin/env python3
"""Independent maker and decoder of the program's binary fields, with struct.

  fields.py make PATH      write the reader fixture (every field kind, both byte orders)
  fields.py decode PATH    decode the writer fixture, one line per field
  fields.py packed TEXT..  the packed-number bytes of each text, in hex, one line each

Texts are printed as hex so that every byte survives. The layouts below are
the ones tests/core/test_files.cpp writes and reads.
"""
import re
import struct
import sys


def packed(text: bytes) -> bytes:
    """Encodes a text as a packed number field."""
    s = text.strip(b" ")
    numeric = re.fullmatch(rb"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", s) is not None
    if not numeric or text.startswith(b"0"):
        if len(text) > 63:
            raise ValueError("text too long")
        return bytes([0xC0 + len(text)]) + text
    v = float(s)
    r = round(v)  # Python rounds halves to even
    if v <= 255:
        if r < 0:
            raise ValueError("negative")
        return b"\x00" + struct.pack("<B", r)
    if v <= 32767:
        return b"\x40" + struct.pack("<h", r)
    return b"\x80" + struct.pack("<i", r)


def unpacked(data: bytes, pos: int):
    f = data[pos]
    pos += 1
    form = f & 0xC0
    if form == 0x00:
        return str(data[pos]).encode(), pos + 1
    if form == 0x40:
        return str(struct.unpack_from("<h", data, pos)[0]).encode(), pos + 2
    if form == 0x80:
        return str(struct.unpack_from("<i", data, pos)[0]).encode(), pos + 4
    n = f & 0x3F
    return data[pos:pos + n], pos + n


def make(path: str) -> None:
    out = bytearray()
    out += struct.pack("<B", 200)
    out += struct.pack("<h", -2)
    out += struct.pack(">h", 0x1234)
    out += struct.pack("<i", -100000)
    out += struct.pack(">i", 0x01020304)
    out += struct.pack("<B", 3) + b"ABC"              # 1-byte length
    out += struct.pack("<h", 5) + b"Hello"            # 2-byte length
    out += struct.pack(">h", 2) + b"Be"               # 2-byte length, big-endian
    out += struct.pack("<i", 4) + b"four"             # 4-byte length
    out += struct.pack(">i", 1) + b"x"                # 4-byte length, big-endian
    out += b"ab\x00\x00\x00\x00"                      # fixed, 6 bytes
    out += b"\x2a" * 3                                # filler
    out += struct.pack("<B", 0x05) + struct.pack("<B", 7)        # packed byte, low bits set
    out += struct.pack("<B", 0x7F) + struct.pack("<h", -5)       # packed 16-bit, low bits set
    out += struct.pack("<B", 0x80) + struct.pack("<i", 2147483647)
    out += struct.pack("<B", 0xC0 + 5) + b"B5200"
    out += b"line one\r\nline two\n"
    out += struct.pack("<f", 1.5) + struct.pack("<d", -2.25)
    with open(path, "wb") as fh:
        fh.write(out)


def decode(path: str) -> None:
    data = open(path, "rb").read()
    p = 0
    lines = []

    def take(fmt):
        nonlocal p
        v = struct.unpack_from(fmt, data, p)[0]
        p += struct.calcsize(fmt)
        return v

    def text(n):
        nonlocal p
        t = data[p:p + n]
        p += n
        return t.hex()

    lines.append("byte %d" % take("<B"))
    lines.append("int16 %d" % take("<h"))
    lines.append("int16 %d" % take("<h"))
    lines.append("int32 %d" % take("<i"))
    lines.append("text1 %s" % text(take("<B")))
    lines.append("text2 %s" % text(take("<h")))
    lines.append("text4 %s" % text(take("<i")))
    lines.append("fixed %s" % text(5))
    lines.append("pad %s" % text(4))
    for _ in range(9):
        v, p = unpacked(data, p)
        lines.append("packed %s" % v.hex())
    if p != len(data):
        lines.append("trailing %d" % (len(data) - p))
    print("\n".join(lines))


def main(argv):
    if len(argv) >= 3 and argv[1] == "make":
        make(argv[2])
    elif len(argv) >= 3 and argv[1] == "decode":
        decode(argv[2])
    elif len(argv) >= 2 and argv[1] == "packed":
        for t in argv[2:]:
            try:
                print(packed(t.encode("latin-1")).hex())
            except (ValueError, OverflowError, struct.error):
                print("error")
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
