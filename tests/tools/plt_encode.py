#!/usr/bin/env python3
"""Writes HPGL plot files from a JSON layout.

HPGL, as plotters read it: a stream of commands, each a two-letter
upper-case mnemonic and its parameters, ended by ";" (or by the character 3,
ETX, which labels use). Parameters are decimal numbers separated by "," or
blanks. Coordinates are plotter units of 0.025 mm; PU lifts the pen and PD
lowers it, each optionally moving through a list of x,y points; PA moves to
absolute points; SPn selects pen n; AA cx,cy,angle draws an arc around an
absolute centre from the current point, AR the same with the centre given
relative to the current point; LB writes a label up to ETX; IN initialises.

Usage: plt_encode.py OUT.plt LAYOUT.json

LAYOUT: {"commands": [...], "separator": ";" (default), "between": "" |
"\\r\\n" | "\\n" (text between commands), "pad": N (blanks before the first
command, to push commands across buffer boundaries), "tail": text appended
at the end (e.g. an unterminated command)}.
A command is a string written as it stands, or a list
  ["PD", [[x, y], ...]]  points in plotter units, "," separated
  ["PDmm", [[x, y], ...]] points in millimetres, written in plotter units
  ["SP", n] | ["AA", cx, cy, angle] | ["AR", dx, dy, angle] | ["LB", text]
"""
import json
import sys


def command(c):
    if isinstance(c, str):
        return c
    op = c[0]
    if op in ("PU", "PD", "PA"):
        return op + ",".join("%d,%d" % (x, y) for x, y in c[1])
    if op in ("PUmm", "PDmm", "PAmm"):
        return op[:2] + ",".join("%d,%d" % (round(x * 40), round(y * 40)) for x, y in c[1])
    if op == "SP":
        return "SP%d" % c[1]
    if op in ("AA", "AR"):
        return "%s%d,%d,%g" % (op, c[1], c[2], c[3])
    if op == "LB":
        return "LB" + c[1] + "\x03"
    raise SystemExit("unknown command %r" % (c,))


def main():
    out, layout = sys.argv[1], json.load(open(sys.argv[2]))
    sep = layout.get("separator", ";")
    between = layout.get("between", "")
    text = " " * layout.get("pad", 0)
    for c in layout["commands"]:
        body = command(c)
        text += body if body.endswith("\x03") else body + sep
        text += between
    text += layout.get("tail", "")
    with open(out, "wb") as f:
        f.write(text.encode("latin-1"))


if __name__ == "__main__":
    main()
