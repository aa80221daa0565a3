#!/usr/bin/env python3
"""Independent decoder of a palette file (.kxpal): a 16-bit pen count, then
each pen in its file form (the pattern content's) (53 bytes of numbers and 21 texts with 2-byte
lengths, little-endian). Prints one JSON object per pen; texts as latin-1.

  pen_records.py decode PATH
"""
import json
import sys

import tmformat


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "decode":
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[2], "rb") as f:
        r = tmformat.Reader(f.read())
    count = r.i16()
    for _ in range(count):
        print(json.dumps(tmformat.pen(r), sort_keys=True))
    if r.p != len(r.d):
        print("trailing bytes", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
