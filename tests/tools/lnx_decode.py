#!/usr/bin/env python3
"""Decodes a language cache (.lnx) on its own: prints the stamp, the count and
one line per record: the id as four hexadecimal digits and the text's bytes in
hexadecimal. Exits with status 1 when the file does not hold exactly what its
fields say."""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    pos = 0

    def take(n):
        nonlocal pos
        if n < 0 or pos + n > len(data):
            sys.exit(1)
        chunk = data[pos:pos + n]
        pos += n
        return chunk

    (stamp_len,) = struct.unpack("<h", take(2))
    stamp = take(stamp_len).decode("latin-1")
    (count,) = struct.unpack("<h", take(2))
    lines = [stamp, str(count)]
    for _ in range(count):
        ident, length = struct.unpack("<hh", take(4))
        lines.append("%04X %s" % (ident & 0xFFFF, take(length).hex()))
    if pos != len(data):
        sys.exit(1)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
