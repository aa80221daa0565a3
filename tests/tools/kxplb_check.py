#!/usr/bin/env python3
"""Checks a pattern library file (.kxplb) against its description and prints
one line per motif: "title|position|length|md5 of the content".

The file: 17 bytes "Threadmoor editlb", a 32-bit format number (10000), a
16-bit entry count n, n entries of 128 bytes (32-bit content position counted
from 1, 32-bit length, 120-byte title padded with blanks), then the contents
back to back in table order. Little-endian. Exit 1 with a message on any
breach."""
import hashlib
import struct
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:17] != b"Threadmoor editlb":
        sys.exit("bad header")
    fmt, n = struct.unpack_from("<iH", data, 17)
    if fmt != 10000:
        sys.exit("bad format number %d" % fmt)
    expect = 24 + 128 * n
    for i in range(n):
        pos, length = struct.unpack_from("<ii", data, 23 + 128 * i)
        title = data[23 + 128 * i + 8: 23 + 128 * (i + 1)]
        if len(title) != 120:
            sys.exit("entry %d cut" % (i + 1))
        if pos != expect:
            sys.exit("entry %d at %d, expected %d" % (i + 1, pos, expect))
        content = data[pos - 1: pos - 1 + length]
        if len(content) != length:
            sys.exit("entry %d runs past the end" % (i + 1))
        expect += length
        print("%s|%d|%d|%s" % (title.decode("cp1252").strip(" "), pos, length,
                               hashlib.md5(content).hexdigest()))
    if expect - 1 != len(data):
        sys.exit("file length %d, expected %d" % (len(data), expect - 1))


if __name__ == "__main__":
    main()
