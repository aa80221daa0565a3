#!/usr/bin/env python3
"""Writes a stitch text pattern file (.spf) or its DMC table (DmcFls3.tbl).

usage: spf_encode.py description.json out

A description with "lines" writes the pattern: the signature line, then the
lines as given, each ended with CR LF (or LF with "lf": true).
A description with "dmc" writes the table: a 16-bit count ("count", else
the number of records), then per record 40 bytes: 32-bit colour (red in the
low byte), the floss number in 5 characters and the thread name in 31, both
padded with blanks.
"""
import json
import struct
import sys

SIGNATURE = "# This is a pattern file for the Stitch program"


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    if "dmc" in d:
        out = struct.pack("<h", d.get("count", len(d["dmc"])))
        for colour, number, name in d["dmc"]:
            out += struct.pack("<i", colour) + number.ljust(5)[:5].encode("latin-1") + \
                name.ljust(31)[:31].encode("latin-1")
    else:
        end = "\n" if d.get("lf") else "\r\n"
        out = (end.join([SIGNATURE] + d["lines"]) + end).encode("latin-1")
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
