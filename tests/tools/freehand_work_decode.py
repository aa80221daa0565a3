#!/usr/bin/env python3
"""Decodes the freehand charm dialog's work file "TmpFH.dat" from its
description: little-endian, no header; seven signed 16-bit fields (first
style, second style, colour index, spacing, scale step, grid kind, stroke
count n), n signed 32-bit stroke lengths, a signed 32-bit point count m, then
m pairs of signed 16-bit x, y in screen pixels. The file is 18 + 4n + 4m
bytes long and the stroke lengths add up to m.

Usage: freehand_work_decode.py FILE  -> prints a JSON summary; exit 1 when
the file does not follow the description."""
import json
import struct
import sys


def decode(data):
    if len(data) < 18:
        raise ValueError("shorter than the 18 bytes of an empty drawing")
    fields = struct.unpack_from("<7h", data, 0)
    names = ["Style1", "Style2", "ColorIndex", "Spacing", "ScaleStep", "GridKind", "StrokeCount"]
    out = dict(zip(names, fields))
    n = out["StrokeCount"]
    if n < 0 or len(data) < 18 + 4 * n:
        raise ValueError("stroke count %d does not fit the file" % n)
    lengths = list(struct.unpack_from("<%di" % n, data, 14))
    m = struct.unpack_from("<i", data, 14 + 4 * n)[0]
    if m < 0 or len(data) != 18 + 4 * n + 4 * m:
        raise ValueError("%d bytes for %d strokes and %d points" % (len(data), n, m))
    if sum(lengths) != m:
        raise ValueError("stroke lengths %r do not add up to %d points" % (lengths, m))
    pts = [struct.unpack_from("<2h", data, 18 + 4 * n + 4 * k) for k in range(m)]
    ranges = {"Style1": (0, 4), "Style2": (0, 4), "ColorIndex": (0, 7), "Spacing": (1, 27), "ScaleStep": (0, 9),
              "GridKind": (0, 2)}
    for k, (lo, hi) in ranges.items():
        if not lo <= out[k] <= hi:
            raise ValueError("%s %d outside %d..%d" % (k, out[k], lo, hi))
    out["StrokeLengths"] = lengths
    out["PointCount"] = m
    out["Points"] = pts
    return out


def main():
    try:
        with open(sys.argv[1], "rb") as f:
            summary = decode(f.read())
    except (OSError, ValueError, struct.error) as e:
        print("not a work file: %s" % e)
        return 1
    print(json.dumps(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
