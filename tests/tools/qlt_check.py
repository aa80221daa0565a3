#!/usr/bin/env python3
"""Independent checker of the longarm quilting machine files.

decode FORMAT FILE EXPECT.json
    Reads a file written by the program (FORMAT: txt, hqf, cmd, pat, ssd) by
    the format's own rules and compares its points, one by one, with the
    quilting line in EXPECT.json: {"points": [[x, y, kind], ...] in
    hundredths of a millimetre from the top-left corner, y downward,
    "height": pattern height in millimetres}. Prints OK or the first fault.

encode FORMAT LAYOUT.json OUT
    Writes a fixture (FORMAT: txt, hqf, cmd, ssd, pat, qli, iqp1, iqp2, mqr)
    from LAYOUT.json {"points": [[x, y, kind], ...] in inches, y upward,
    "notes": text} and prints the run points a reader must make of it, as
    JSON: [[x, y, kind], ...] after the design is placed in its pattern.
"""
import json
import math
import struct
import sys

INCH = 2540.0


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def lines_of(data):
    if not data.endswith(b"\r\n"):
        fail("the file does not end with CR LF")
    body = data[:-2]
    parts = body.split(b"\r\n")
    for p in parts:
        if b"\n" in p or b"\r" in p:
            fail("a line ends without CR LF")
    return [p.decode("latin-1") for p in parts]


def number(text, decimals):
    """A number as the formats write it: optional '-', digits, '.', exactly
    the given number of decimals."""
    t = text
    if t.startswith("-"):
        t = t[1:]
        if t.strip("0.") == "":
            fail("negative zero written: %r" % text)
    if "." not in t:
        fail("no decimal point in %r" % text)
    whole, frac = t.split(".")
    if not whole.isdigit() or not frac.isdigit() or len(frac) != decimals:
        fail("not a number with %d decimals: %r" % (decimals, text))
    return float(text)


def compare(got, want, tol, what):
    if len(got) != len(want):
        fail("%s: %d points, expected %d" % (what, len(got), len(want)))
    for i, (g, w) in enumerate(zip(got, want)):
        if abs(g[0] - w[0]) > tol or abs(g[1] - w[1]) > tol:
            fail("%s: point %d is %r, expected %r" % (what, i + 1, g, w))


def relative(points):
    """The points in inches, y upward, relative to the first one."""
    x0, y0 = points[0][0], points[0][1]
    return [((p[0] - x0) / INCH, (y0 - p[1]) / INCH) for p in points]


def gcode_words(line):
    """Splits a G-code line into (letter, number text) words."""
    words = []
    i = 0
    while i < len(line):
        c = line[i]
        if not c.isalpha():
            fail("G-code: unexpected %r in %r" % (c, line))
        j = i + 1
        while j < len(line) and (line[j].isdigit() or line[j] in ".-"):
            j += 1
        if j == i + 1:
            fail("G-code: letter without a number in %r" % line)
        words.append((c.upper(), line[i + 1:j]))
        i = j
    return words


def decode(fmt, path, expect_path):
    data = open(path, "rb").read()
    expect = json.load(open(expect_path))
    pts = expect["points"]
    lines = lines_of(data)
    if fmt == "txt":
        body = [l for l in lines if not l.startswith('"')]
        if body[:3] != ["AW ?", "AL ?", "RR ?"]:
            fail("txt: the three command lines are missing")
        rows = body[3:]
        if len(rows) > 1 and rows[1] == "jump position":
            rows = rows[2:]
        got = []
        for r in rows:
            a, b = r.split(" ")
            got.append((number(a, 3), number(b, 3)))
        if got[0] != (0.0, 0.0):
            fail("txt: the first point is not 0 0")
        compare(got, relative(pts), 0.0005 + 1e-9, "txt")
    elif fmt == "hqf":
        segs = []
        for l in lines:
            if l.startswith("*"):
                continue
            f = l.split(" ")
            if len(f) != 4:
                fail("hqf: a segment line without four numbers: %r" % l)
            segs.append([number(v, 3) for v in f])
        if len(segs) != len(pts) - 1:
            fail("hqf: %d segments for %d points" % (len(segs), len(pts)))
        for a, b in zip(segs, segs[1:]):
            if (a[2], a[3]) != (b[0], b[1]):
                fail("hqf: segments do not join")
        got = [(segs[0][0], segs[0][1])] + [(s[2], s[3]) for s in segs]
        compare(got, relative(pts), 0.0005 + 1e-9, "hqf")
    elif fmt == "cmd":
        if lines[1] != "PU" or lines[3] != "PD":
            fail("cmd: PU and PD not around the first point")
        rows = [lines[2]] + lines[4:lines.index("END")]
        got = []
        for r in rows:
            if not r.startswith("X") or " Y" not in r:
                fail("cmd: bad point line %r" % r)
            xs, ys = r[1:].split(" Y")
            got.append((number(xs, 3), number(ys, 3)))
        h = expect["height"] * 100
        want = [(p[0] / INCH, (h - p[1]) / INCH) for p in pts]
        compare(got, want, 0.0005 + 1e-9, "cmd")
        if lines[lines.index("END") + 1] != "PNOTE" or lines[-1] != "ENOTE":
            fail("cmd: the note block is not closed")
    elif fmt == "pat":
        got = []
        expect_n = 10
        ended = False
        for l in lines:
            if l.startswith("("):
                if not l.endswith(" )"):
                    fail("pat: comment without its closing blank and bracket")
                continue
            if ended:
                fail("pat: a command after M02")
            w = gcode_words(l)
            if w[0][0] != "N" or int(w[0][1]) != expect_n:
                fail("pat: line number %r, expected %d" % (w[0], expect_n))
            expect_n += 1
            if w[1] == ("M", "02"):
                ended = True
                continue
            if w[1] != ("G", "01") or [x[0] for x in w[2:]] != ["X", "Y"]:
                fail("pat: not a G01 X Y line: %r" % l)
            got.append((number(w[2][1], 4), number(w[3][1], 4)))
        if not ended:
            fail("pat: no M02")
        compare(got, relative(pts), 0.00005 + 1e-9, "pat")
    elif fmt == "ssd":
        if lines[0] != ":NAME" or lines[2] != ":COMMENT" or lines[-1] != ":END":
            fail("ssd: sections missing")
        start = lines.index(":POINTSEQUENCE") + 1
        got = []
        for r in lines[start:-1]:
            a, b = r.split("  ")
            got.append((number(a, 3), number(b, 3)))
        for c in lines[3:start - 1]:
            if not c.endswith(" "):
                fail("ssd: comment line without its trailing blank")
        compare(got, relative(pts), 0.0005 + 1e-9, "ssd")
    else:
        fail("unknown format " + fmt)
    print("OK %d" % len(pts))


def t3(v):
    return float("%.3f" % v)


def run_units(v):
    return round(v * INCH + 0.5)


def place(points):
    """The run points of a reader after the design is placed in its pattern."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    ex, ey = max(xs) - min(xs), max(ys) - min(ys)
    w, h = (ex + 150) // 100, (ey + 150) // 100
    dx, dy = (w * 100 - ex) // 2, (h * 100 - ey) // 2
    return [[p[0] - min(xs) + dx, p[1] - min(ys) + dy, p[2]] for p in points], w, h


def encode(fmt, layout_path, out_path):
    layout = json.load(open(layout_path))
    pts = layout["points"]
    notes = layout.get("notes", "")
    out = []
    runs = []
    binary = None
    if fmt == "txt":
        out += ['"' + notes, "AW ?", "AL ?", "RR ?"]
        for x, y, k in pts:
            out.append("%.3f %.3f" % (x, y))
            runs.append([run_units(t3(x)), run_units(-t3(y)), 0])
    elif fmt == "hqf":
        for a, b in zip(pts, pts[1:]):
            out.append("%.3f %.3f %.3f %.3f" % (a[0], a[1], b[0], b[1]))
        runs = [[run_units(t3(p[0])), run_units(-t3(p[1])), 0] for p in pts]
        out.append("*" + notes)
    elif fmt == "cmd":
        out.append("Title")
        for i, (x, y, k) in enumerate(pts):
            out.append("PU" if k else "PD")
            out.append("X%.3f Y%.3f" % (x, y))
            runs.append([run_units(t3(x)), run_units(-t3(y)), 1 if k else 0])
        out += ["END", "PNOTE", notes, "ENOTE"]
    elif fmt == "ssd":
        out += [":NAME", "n", ":COMMENT", notes, ":POINTSEQUENCE"]
        for x, y, k in pts:
            out.append("%.3f  %.3f" % (x, y))
            runs.append([run_units(t3(x)), run_units(-t3(y)), 0])
        out.append(":END")
    elif fmt == "pat":
        n = 10
        for x, y, k in pts:
            out.append("N%dG01X%.4fY%.4f" % (n, x, y))
            n += 1
            runs.append([run_units(float("%.4f" % x)), run_units(-float("%.4f" % y)), 0])
        out.append("N%dM02" % n)
        out.append("(" + notes + ")")
    elif fmt == "qli":
        out.append("#CAD2DMC")
        out.append("NO INFO " + notes)
        for x, y, k in pts:
            out.append("NO NEEDLE OFF" if k else "NO NEEDLE ON")
            # thousandths of an inch
            out.append("VP %d,%d" % (round(x * 1000), round(y * 1000)))
            runs.append([round(round(x * 1000) * 2.54 + 0.5), round(-2.54 * round(y * 1000) + 0.5), 1 if k else 0])
    elif fmt in ("iqp1", "iqp2"):
        rec = b""
        for x, y, k in pts:
            rec += struct.pack("<ff", x, y)
            fx, fy = struct.unpack("<ff", struct.pack("<ff", x, y))
            runs.append([round(fx * INCH + 0.5), round(fy * -INCH + 0.5), 0])
        # a record that is not a point
        rec += struct.pack("<ff", 11000.0, 1.0)
        n = len(pts) + 1
        if fmt == "iqp1":
            binary = b"StitchV1" + bytes(88) + struct.pack("<ii", n, 0) + rec
        else:
            text = notes.encode("latin-1")
            binary = (b"StitchV2" + bytes(8) + struct.pack("<ii", 3, 4) + b"abcd" + struct.pack("<i", 7) +
                      struct.pack("<i", n * 4 + 3) + rec + bytes(4) + struct.pack("<i", len(text)) + text)
    elif fmt == "mqr":
        rec = b""
        scale = struct.unpack("<f", struct.pack("<f", 2540.0 / 4096.0))[0]
        prev_jump = False
        for i, (x, y, k) in enumerate(pts):
            a = round(x * 4096) & 0xFFFFFF
            b = round(y * 4096) & 0xFFFFFF
            nxt = i + 1 < len(pts) and pts[i + 1][2]
            if nxt:
                a |= 0x01000000
            rec += struct.pack("<II", a, b)
            ax = round(x * 4096)
            by = round(y * 4096)
            runs.append([round(scale * ax + 0.5), round(scale * -by + 0.5), 1 if prev_jump else 0])
            prev_jump = nxt
        extra = b"xyz"
        binary = bytes(4) + b".PUQ" + struct.pack("<iii", len(extra), 0, len(pts)) + bytes(28) + extra + rec
    else:
        fail("unknown format " + fmt)
    with open(out_path, "wb") as f:
        if binary is not None:
            f.write(binary)
        else:
            f.write(("\r\n".join(out) + "\r\n").encode("latin-1"))
    placed, w, h = place(runs)
    print(json.dumps({"runs": placed, "width": w, "height": h}))


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        decode(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "encode":
        encode(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        fail("usage")
