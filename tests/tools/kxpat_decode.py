#!/usr/bin/env python3
"""Independent decoder of pattern content files (.kxpat content, version 10047).

Reads the whole file with struct: the header (signature, version, reserved
blanks, placement count, zoom, nine information texts, cover, the view record
with its underlay, logo, markers, glyph settings, tool, pen, embedded fonts and
family, then the attachments), the body, and the object blocks appended after
it (one per placement, each a body without header and without pen positions).
Every field is printed as JSON; the run-length coded cell grid is given both
as its runs and expanded. Texts and embedded bytes are given as latin-1 text.

  kxpat_decode.py decode PATH          whole content with its blocks
  kxpat_decode.py block PATH OFFSET    one block (body alone) at a 0-based offset
  kxpat_decode.py summary PATH         as decode, but the grid is given only as
                                       its cell count and the count of cells
                                       per cell record (for large patterns)

Exit status 1 with a message when the file does not follow the layout or has
bytes left over.
"""
import json
import struct
import sys

import tmformat


Damaged = tmformat.Damaged
R = tmformat.Reader


def bs_list(r):
    n = r.i32()
    if n < 0:
        raise Damaged("negative count")
    out = []
    for _ in range(n):
        x1, x2, y1, y2, pen_, style = struct.unpack("<hhhhhB", r.take(11))
        out.append({"X1": x1, "X2": x2, "Y1": y1, "Y2": y2, "Pen": pen_, "Style": style})
    return out


def point_list(r):
    n = r.i32()
    if n < 0:
        raise Damaged("negative count")
    out = []
    for _ in range(n):
        x, y, pen_, flag = struct.unpack("<hhhB", r.take(7))
        out.append({"X": x, "Y": y, "Pen": pen_, "Flag": flag})
    return out


def header(r):
    h = {}
    h["Signature"] = r.take(17).decode("latin-1")
    h["Version"] = r.i32()
    h["Reserved"] = r.take(10).decode("latin-1")
    h["Placements"] = r.i32()
    h["Zoom"] = r.f32()
    for name in ("Title", "Author", "Copyright", "Notes", "Keywords", "Website", "Company",
                 "CoverText", "EMail"):
        h[name] = r.s2()
    h["Cover"] = r.i16()
    v = {}
    v["CutoutShape"] = r.s2()
    v["UnderlayName"] = r.s2()
    v["UnderlayMode"] = r.u8()
    v["UnderlayPlace"] = [r.i16() for _ in range(4)]
    v["UnderlayLevel"] = r.u8()
    if v["UnderlayName"]:
        v["UnderlayBytes"] = r.s4()
    v["OutlineFile"] = r.s2()
    v["OutlineColor1"] = r.i32()
    v["OutlineColor2"] = r.i32()
    v["OutlineSize"] = r.u8()
    v["OutlineStyle"] = r.u8()
    v["MatNumber"] = r.u8()
    v["FrameShape"] = r.s2()
    v["LogoBytes"] = r.s4()
    n = r.u8()
    v["Markers"] = []
    for _ in range(n):
        kind = r.u8()
        pos = r.f32()
        a = r.u8()
        b = r.u8()
        label = r.take(2).decode("latin-1")
        v["Markers"].append({"Kind": kind, "Position": pos, "ColorIndex": a, "SizeIndex": b, "Reserved": label})
    if n > 0:
        v["MarkerFlag1"] = r.u8()
        v["MarkerFlag2"] = r.u8()
    v["Glyph"] = [r.u8() for _ in range(3)]
    v["Tool"] = r.i16()
    v["Pen"] = r.i16()
    nf = r.i16()
    if nf < 0:
        raise Damaged("negative font count")
    v["Fonts"] = [{"Name": r.s2(), "Bytes": r.s4()} for _ in range(nf)]
    v["Family"] = r.u8()
    h["View"] = v
    na = r.i16()
    if na < 0:
        raise Damaged("negative attachment count")
    h["Attachments"] = [{"Name": r.s2(), "Bytes": r.s4()} for _ in range(na)]
    return h


def body(r, with_positions, expand=True):
    b = {}
    b["PosX"] = r.i16()
    b["PosY"] = r.i16()
    b["Width"] = r.i16()
    b["Height"] = r.i16()
    b["FabricX"] = r.i16()
    b["FabricY"] = r.i16()
    b["Name"] = r.s2()
    b["Kind"] = r.u8()
    b["Layer"] = r.u8()
    rep = struct.unpack("<BBBBhhhhiii4s", r.take(28))
    b["Repeat"] = {"CopiesX": rep[0], "MirrorMode": rep[1], "CopiesY": rep[2], "Reserved1": rep[3],
                   "GapX": rep[4], "GapY": rep[5], "MotifWidth": rep[6], "MotifHeight": rep[7],
                   "MotifBackStitches": rep[8], "MotifKnots": rep[9], "MotifBeads": rep[10],
                   "Reserved2": list(rep[11])}
    b["Locked"] = r.u8()
    t2 = r.s2()
    t1 = r.s2()
    t0 = r.s2()
    b["Texts"] = [t0, t1, t2]
    pc = r.i16()
    if pc < 0:
        raise Damaged("negative pen count")
    b["PenCount"] = pc
    b["Pens"] = [tmformat.pen(r) for _ in range(pc + 1)]
    if with_positions:
        b["PenPositions"] = [r.i16() for _ in range(pc)]
    n = r.i16()
    if n < 0:
        raise Damaged("negative cell record count")
    b["CellRecords"] = []
    for _ in range(n):
        tl, tr, bl, br, marks = struct.unpack("<hhhhB", r.take(9))
        b["CellRecords"].append([tl, tr, bl, br, marks])
    w, h = b["Width"], b["Height"]
    total = max(w, 0) * max(h, 0)
    runs = []
    cells = []
    filled = 0
    per_record = {}
    fmt, size = ("<hh", 4) if n >= 256 else ("<BB", 2)
    while filled < total:
        count, value = struct.unpack(fmt, r.take(size))
        if count < 1:
            raise Damaged("empty run")
        filled += count
        if expand:
            runs.append([count, value])
            cells.extend([value] * count)
        else:
            per_record[str(value)] = per_record.get(str(value), 0) + count
    if filled != total:
        raise Damaged("runs overfill the grid")
    b["RunSize"] = size
    if expand:
        b["Runs"] = runs
        b["Grid"] = cells            # row by row, x fastest
    else:
        b["CellCount"] = filled
        b["CellsByRecord"] = per_record
    b["BackStitches"] = bs_list(r)
    b["Knots"] = point_list(r)
    b["Beads"] = point_list(r)
    b["EmbStitches"] = point_list(r)
    ce = r.i16()
    if ce < 0:
        raise Damaged("negative element count")
    b["CharmElementCount"] = ce
    if ce:
        c = {}
        els = []
        for _ in range(ce):
            f = struct.unpack("<BffffBBBhBB", r.take(24))
            els.append({"Kind": f[0], "X1": f[1], "Y1": f[2], "X2": f[3], "Y2": f[4], "ColorIndex": f[5],
                        "Style": f[6], "Flags": f[7], "Number": f[8], "PicBits": f[9], "PicBits2": f[10]})
        c["Elements"] = els
        c["Colors"] = [r.i32() for _ in range(15)]
        c["Text"] = r.s2()
        c["Picture"] = r.s4()
        if c["Picture"]:
            k = r.i16()
            if k < 0:
                raise Damaged("negative outline count")
            c["Outline"] = [[r.f32(), r.f32()] for _ in range(k)]
            c["Mask"] = r.i16()
        c["Name"] = r.s2()
        c["PicZoom"] = [r.f32() for _ in range(3)]
        c["Flags"] = r.i16()
        c["Gradient"] = [r.i32() for _ in range(4)]
        c["Style"] = r.u8()
        b["Charm"] = c
    nr = r.i32()
    if nr < 0:
        raise Damaged("negative run count")
    b["Runs2"] = [list(struct.unpack("<iiB", r.take(9))) for _ in range(nr)]
    if nr:
        b["EmbRunFlag"] = r.i16()
    lead = r.i16()
    b["QuiltLead"] = lead
    if lead != 0:
        np_ = r.i32()
        if np_ < 0:
            raise Damaged("negative path count")
        b["QuiltPoints"] = [list(struct.unpack("<iiB", r.take(9))) for _ in range(np_)]
        if np_:
            b["QuiltRef"] = [r.f32(), r.f32(), r.f32()]
    b["LineRecords"] = bs_list(r)
    return b


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    try:
        if sys.argv[1] in ("decode", "summary"):
            expand = sys.argv[1] == "decode"
            r = R(data)
            out = header(r)
            out["Body"] = body(r, True, expand)
            out["BodyEnd"] = r.p
            out["Blocks"] = []
            for _ in range(out["Placements"]):
                start = r.p
                blk = body(r, False, expand)
                blk["Start"] = start
                out["Blocks"].append(blk)
        elif sys.argv[1] == "block":
            r = R(data, int(sys.argv[3]))
            out = body(r, False)
        else:
            print(__doc__, file=sys.stderr)
            return 2
        if r.p != len(data):
            raise Damaged("%d bytes left over" % (len(data) - r.p))
    except Damaged as e:
        print("damaged: %s" % e, file=sys.stderr)
        return 1
    print(json.dumps(out, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
