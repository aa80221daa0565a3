#!/usr/bin/env python3
"""Independent encoder of small machine-embroidery fixtures, written from the
format descriptions (DST, EXP, JEF, SEW, PES, KSM, 10O, PCS and its kin, STX,
VP3, XXX, THR, EMD, SHV, PSF).

Usage: emb_encode.py FORMAT OUT LAYOUT.json

Relative formats (dst, exp, jef, sew): LAYOUT is
  {"events": [["stitch", dx, dy], ["jump", dx, dy], ["color"], ["trim"],
              ["raw", [bytes]]],
   "colours": [chart index, ...]}        # jef / sew colour list
with dx, dy in file units (y up). DST adds the end record 00 00 F3 and 1A
(a trim is the three jumps +13,-1; -7,0; -6,+1 that come back); JEF and SEW
add the end unit 80 10 (a colour change is 80 01 with the zero move 00 00
that comes with it, a trim 80 02 00 00; SEW "counts" overrides the unit
counts of its blocks); EXP has no end (a trim is 80 80 00 00).

KSM: "events" as above plus ["ctl", control] (a record 00 00 control) and
"header" (a text padded with NUL to 512 bytes; default all NUL). Stitches
and jumps are move records (control 0x80 and the sign bits 0x40 x, 0x20 y);
a jump run is opened by 0x97 and closed by 0x99; a colour change is 9B 9C
(["colorEC"]: the single record 00 00 EC); a trim 00 00 93; the file starts
with 0x87, 0x99 and ends with 00 00 88 00 00 00.
10O: "events" as above, ["ctl", control, dy, dx] a raw record; stitches 0x80,
jumps 0x90 (once a stitch was made, in the same colour, 81 00 00 before
them), a colour change 85 00 00, a trim 81 00 00; 8A 00 00 first, 87 00 00
last (unless "no_end").
PCS (pcs, pcd, pcq little-endian; pcm big-endian): LAYOUT is
  {"palette": [colour, ...], "records": [[colour byte, x, y, kind], ...],
   "count": n (default: the records that are not colour changes),
   "picture": name, "description": text}
with x and y raw file units (pcm writes them times 256 as 32-bit numbers).
The little-endian layouts end with 14 zero bytes, or with the picture name
(13 bytes, NUL padded) and the description (NUL ended) when either is given.

STX: {"version": 4 characters, "events": [...], "table": [[number, name,
colour], ...] or absent, "count": n}: "STX", the version, offsets of the
stitch data (20), of the colour table (28, 0 without one) and the count of
moves in the stitch data (32; the command units 80 xx between them are not
counted); stitches dx dy, jumps 80 02 then dx dy (["jump4", dx, dy]: 80 04
then dx dy), colour changes 80 01.
VP3: {"blocks": [{"rgb": [r, g, b], "number", "name", "brand", "entries": n,
"start": [x, y], "events": [...]}]}: big-endian, texts with a 2-byte length;
each block begins with its tag, the distance to the next block and where its
stitches start from the design's centre (x 100: thousandths of a millimetre;
where the block before it ended unless "start" is given); a long stitch
["long", dx, dy] is 80 01 dx dy (16 bits each) and 80 02, as VP3 writers
lay out their longer stitches (the format has no jump).
XXX: {"events": [...], "colours": [...]}: 256 header bytes; ["long", dx, dy]
is 7D dx dy (16 bits little-endian, a move without sewing), ["jumpnext"]
7F 01 (the move after it is a jump), ["trim", dx, dy] 7F 03 dx dy (a trim and
the move without sewing that goes with it, 0 0 when not given), ["color"]
7F 08 plus 2 bytes, ["end"] 7F 7F (added when absent), 5 bytes, the colour
Longs.
THR: {"version": v, "author": text, "records": [[x, y, attr], ...],
"table": [[r, g, b], ...]} (the first table entry is the background).
EMD: {"m": count, "pairs": [[b1, b2], ...]}.
SHV: {"rows": a, "columns": b, "blocks": [[chart index, x, y(, units)], ...],
"marker": m, "moves": [[dx, dy] | ["long", dx, dy] | ["raw", [bytes]]]}.
PSF: {"records": [[f, p, q], ...], "pens": [[name, r, g, b], ...],
"changes": [pen, ...], "count": A (default the records)}.

PES: LAYOUT is
  {"version": 1 | 60, "name": text,
   "blocks": [{"t": 0 | 1, "colour": index, "points": [[x, y], ...]}, ...],
   "threads": [[catalog, [r, g, b], description, brand], ...],   # version 60
   "colour_count": n}                                               # PEC byte
The first block's kind is its "t" (default 1: a jump block, whose first point
is where the needle starts and its second the jump target). Every later block
is announced by the mark 0x8003 and a flag t (non-zero: a jump block), then
its colour index and its point count ("count" writes another count than the
points the block holds). A block {"continue": [t, b, v], "points": [...]}
is announced by the mark 1, the flag t, two bytes b and the non-zero v, then
16 bytes, and holds no header of its own. The block list ends with the mark
1, two bytes and a zero. A point ["object"] is an embedded object (it counts
as one point): 0, 0x3F80, then 40 bytes; the point after it is a jump.
"pec": {"colours": [index, ...], "events": [...]} writes the PEC section's
stitch list (from offset 528 of the section, after its 512-byte header and the
stitch header of 2, 3 and 3 bytes and four shorts: per axis one byte of 7
bits, or two bytes 0x8000 | flags | 12 bits with 0x1000 a jump and 0x2000 a
trim; FE B0 slot a colour change; FF the end, left out with "end": false)
after the
"LA:" label, the colour count less one at 48 and the colour indexes from 49,
and after it the section's picture, whose offset from byte 512 of the section
stands in the 3 bytes at 514; "pec_only" leaves out the object section.
A PES LAYOUT with "design" is a whole file laid out as other programs write
it, both copies of the design from one list of moves (enc_pes_other).
The PES and PEC layouts follow the public descriptions of the two sections
(the PES header and its CEmbOne and CSewSeg objects; the PEC header of 512
bytes, its stitch header, stitch list and picture).
"""
import json
import struct
import sys


def dst_code(dx, dy, b3):
    b = [0, 0, b3]

    def digits(n):
        out = []
        for _ in range(5):
            r = n % 3
            d = -1 if r == 2 else r
            out.append(d)
            n = (n - d) // 3
        if n != 0:
            raise ValueError("move beyond 121")
        return out

    # (byte, plus bit, minus bit) of the weights 1, 3, 9, 27, 81
    xs = [(0, 0x01, 0x02), (1, 0x01, 0x02), (0, 0x04, 0x08), (1, 0x04, 0x08), (2, 0x04, 0x08)]
    ys = [(0, 0x80, 0x40), (1, 0x80, 0x40), (0, 0x20, 0x10), (1, 0x20, 0x10), (2, 0x20, 0x10)]
    for n, table in ((dx, xs), (dy, ys)):
        for d, (byte, plus, minus) in zip(digits(n), table):
            if d == 1:
                b[byte] |= plus
            elif d == -1:
                b[byte] |= minus
    return bytes(b)


def enc_dst(layout):
    body = b""
    records = changes = 0
    for e in layout["events"]:
        if e[0] == "stitch":
            body += dst_code(e[1], e[2], 0x03)
        elif e[0] == "jump":
            body += dst_code(e[1], e[2], 0x83)
        elif e[0] == "color":
            body += b"\x00\x00\xc3"
            changes += 1
        elif e[0] == "trim":
            body += dst_code(13, -1, 0x83) + dst_code(-7, 0, 0x83) + dst_code(-6, 1, 0x83)
            records += 3
            continue
        elif e[0] == "raw":
            body += bytes(e[1])
            continue
        records += 1
    head = "LA:%-16s\rST:%7d\rCO:%3d\r+X:%5d\r-X:%5d\r+Y:%5d\r-Y:%5d\r" % (
        layout.get("label", ""), records, changes, 0, 0, 0, 0)
    head += "AX:%6d\rAY:%6d\rMX:%6d\rMY:%6d\rPD:******\r\x1a" % (0, 0, 0, 0)
    head = head.ljust(512, " ").encode("latin-1")
    return head + body + b"\x00\x00\xf3\x1a"


def enc_exp(layout):
    out = b""
    for e in layout["events"]:
        if e[0] == "stitch":
            out += struct.pack("<bb", e[1], e[2])
        elif e[0] == "jump":
            out += bytes([0x80, e[3] if len(e) > 3 else 0x02]) + struct.pack("<bb", e[1], e[2])
        elif e[0] == "color":
            out += b"\x80\x01\x00\x00"
        elif e[0] == "trim":
            out += b"\x80\x80\x00\x00"
        elif e[0] == "raw":
            out += bytes(e[1])
    return out


def units_of(layout):
    out = []
    for e in layout["events"]:
        if e[0] == "stitch":
            out.append(struct.pack("<bb", e[1], e[2]))
        elif e[0] == "jump":
            out.append(b"\x80\x02")
            out.append(struct.pack("<bb", e[1], e[2]))
        elif e[0] == "color":
            out.append(b"\x80\x01")
            out.append(b"\x00\x00")
        elif e[0] == "trim":
            out.append(b"\x80\x02")
            out.append(b"\x00\x00")
        elif e[0] == "raw":
            out.append(bytes(e[1]))
    out.append(b"\x80\x10")
    return out


def enc_jef(layout):
    cols = layout["colours"]
    n = len(cols)
    units = units_of(layout)
    head = struct.pack("<ii", 116 + 8 * n, 10) + b"\x00" * 16
    head += struct.pack("<iii", n, len(units), -1) + struct.pack("<4i", 0, 0, 0, 0) + struct.pack("<16i", *([-1] * 16))
    head += struct.pack("<%di" % n, *cols) + struct.pack("<%di" % n, *([13] * n))
    return head + b"".join(units)


def enc_sew(layout):
    cols = layout["colours"]
    n = len(cols)
    units = units_of(layout)
    head = struct.pack("<h", n) + struct.pack("<%dh" % n, *cols)
    head = head.ljust(50, b"\x00")
    counts = [0] * n
    if n:
        counts[0] = len(units)
    counts = layout.get("counts", counts)
    head += struct.pack("<%dh" % n, *counts)
    head = head.ljust(7544, b"\x00")
    return head + b"".join(units)


def s8(text):
    raw = text.encode("latin-1")
    return bytes([len(raw)]) + raw


def pes_blocks_of(events, limit=1000):
    """The object section's blocks of a design given as moves: the first a
    jump block from where the needle starts, each run of jumps a jump block
    that starts where the needle stands, each run of stitches a stitch block
    of its colour (at most `limit` points a block); a colour change starts
    the next colour."""
    x = y = 0
    colour = 0
    blocks = [{"t": 1, "colour": 0, "points": [[0, 0]]}]
    for e in events:
        if e[0] == "color":
            colour += 1
            continue
        x += e[1]
        y += e[2]
        kind = 1 if e[0] == "jump" else 0
        cur = blocks[-1]
        if cur["t"] != kind or (kind == 0 and cur["colour"] != colour) or len(cur["points"]) >= limit:
            cur = {"t": kind, "colour": colour, "points": [] if kind == 0 else [list(cur["points"][-1])]}
            blocks.append(cur)
        cur["points"].append([x, y])
    return blocks


def enc_pes_other(layout):
    """A PES file laid out as other programs write it, from a design given as
    moves ("design": {"events": [...], "colours": [chart index, ...]}):
    version 1 ("#PES0001", then the hoop, a flag, the object count, FF FF 00 00
    and the CEmbOne and CSewSeg objects) or version 6 ("#PES0060", the header
    with the thread list of the PES reader's description); "pec_only" leaves
    the objects out (the object count 0). The CSewSeg blocks each hold their
    kind (0 stitches, 1 jumps), colour index and point count, then absolute
    points (y down); 0x8003 before every block after the first; after the last
    block the colour list: its count, then the block index and colour index
    of each colour ("list_every_block": of every stitch block, as some
    writers list them, whether or not its colour changes). The PEC section holds the same design: the colour count
    less one at 48 (0xFF for none) and the colour indexes from 49, the stitch
    list from byte 528 up to its end mark FF, and the picture."""
    version = layout.get("version", 1)
    design = layout.get("design", {})
    events = design.get("events", [])
    colours = design.get("colours", [20])
    pec_only = layout.get("pec_only", False)
    name = layout.get("name", "design")
    out = bytearray(b"#PES" + ("%04d" % version).encode() + b"\x00\x00\x00\x00")
    if version >= 50:
        out += b"\x01\x00\x30\x31" + s8(name) + s8("") + s8("") + b"\x00" * (69 if version == 60 else 57)
        threads = layout.get("threads", [])
        out += struct.pack("<h", len(threads))
        for cat, (r, g, b), desc, brand in threads:
            out += s8(cat) + bytes([r, g, b, 0]) + b"\x00" * 4 + s8(desc) + s8(brand) + b"\x00"
        out += struct.pack("<hh", 0, 0 if pec_only else 1)
    else:
        out += struct.pack("<hhh", 0, 1, 0 if pec_only else 1)
    if not pec_only:
        blocks = pes_blocks_of(events, layout.get("block_limit", 1000))
        out += b"\xff\xff\x00\x00" + struct.pack("<h", 7) + b"CEmbOne"
        # Extents, the affine matrix, then the width and height at 53 bytes
        # after the object's name begins.
        emb = len(out) - 7
        out += b"\x00" * 16 + struct.pack("<6f", 1, 0, 0, 1, 0, 0) + struct.pack("<h", 1)
        out += struct.pack("<hh", 0, 0)
        assert len(out) == emb + 53
        out += struct.pack("<hh", 100, 100) + b"\x00" * 8
        out += struct.pack("<H", sum(len(b["points"]) for b in blocks) & 0xFFFF)
        out += b"\xff\xff\x00\x00" + struct.pack("<h", 7) + b"CSewSeg"
        changes = []
        for k, blk in enumerate(blocks):
            if k > 0:
                out += struct.pack("<H", 0x8003)
            idx = colours[blk["colour"]] if blk["colour"] < len(colours) else 0
            if blk["t"] == 0 and (not changes or changes[-1][1] != idx or layout.get("list_every_block")):
                changes.append((k, idx))
            out += struct.pack("<hhH", blk["t"], idx, len(blk["points"]))
            for px, py in blk["points"]:
                out += struct.pack("<hh", px, py)
        out += struct.pack("<h", len(changes))
        for k, idx in changes:
            out += struct.pack("<hh", k, idx)
        out += b"\x00\x00\x00\x00"
    pec = len(out)
    head = b"LA:" + name.encode("latin-1")[:16].ljust(16, b" ") + b"\r"
    head += b" " * 11 + b"\xff\x00\xff" + bytes([6, 38]) + b"    d \x00 \x00   "
    assert len(head) == 48
    head += bytes([(len(colours) - 1) & 0xFF]) + bytes(colours)
    head = head.ljust(512, b" ")
    out += pec_stitch_section(head, pec_stitches(events, True), len(colours))
    struct.pack_into("<i", out, 8, pec)
    return bytes(out)


def enc_pes(layout):
    if "design" in layout:
        return enc_pes_other(layout)
    version = layout["version"]
    out = bytearray(b"#PES" + ("%04d" % version).encode())
    out += b"\x00" * 8          # PEC offset (filled below) and 4 bytes
    out += s8(layout.get("name", ""))
    if version in (50, 56, 60):
        out += s8("") + s8("")
        out += b"\x00" * (69 if version == 60 else 57)
        threads = layout.get("threads", [])
        out += struct.pack("<h", len(threads))
        for cat, (r, g, b), desc, brand in threads:
            out += s8(cat) + bytes([r, g, b, 0]) + b"\x00" * 4 + s8(desc) + s8(brand) + b"\x00"
    out += b"\x00" * 8
    if not layout.get("pec_only"):
        out += b"CEmbOne" + b"\x00" * 46 + struct.pack("<hh", 123, 45) + b"\x00" * 10
        sew = len(out)
        blocks = layout["blocks"]
        out += b"CSewSeg" + struct.pack("<h", blocks[0].get("t", 1) if blocks else 1)
        assert len(out) == sew + 9
        for k, blk in enumerate(blocks):
            if "continue" in blk:
                # The mark 1, a flag, two bytes and a non-zero Integer, then
                # 16 bytes: the points that follow, as many as the block
                # before had, go on with that block.
                out += struct.pack("<hhhh", 1, *blk["continue"]) + b"\x00" * 16
            else:
                if k > 0:
                    out += struct.pack("<hh", -32765, blk["t"])
                out += struct.pack("<hH", blk["colour"], blk.get("count", len(blk["points"])))
            for pt in blk["points"]:
                if pt == ["object"]:
                    # An embedded object: 0 and the 16-bit pattern 0x3F80 in
                    # the place of a point, then 40 bytes of its own.
                    out += struct.pack("<hh", 0, 0x3F80) + b"\x00" * 40
                else:
                    out += struct.pack("<hh", pt[0], pt[1])
        out += struct.pack("<hhh", 1, 0, 0)
        out += b"\x00" * 16
    pec = len(out)
    pl = layout.get("pec", {})
    colours = pl.get("colours", [0] * max(1, len(layout.get("blocks", []))))
    head = b"LA:" + layout.get("name", "").encode("latin-1")[:16].ljust(16, b" ") + b"\r"
    head = head.ljust(48, b" ")
    count = layout.get("colour_count", len(layout.get("blocks", [])) or len(colours))
    head += bytes([(count - 1) & 0xFF]) + bytes(colours)
    head = head.ljust(512, b" ")
    stitches = pec_stitches(pl.get("events", []), pl.get("end", True))
    out += pec_stitch_section(head, stitches, len(colours))
    struct.pack_into("<i", out, 8, pec)
    return bytes(out)


def pec_stitch_section(head, stitches, colours, size=(0, 0)):
    # From byte 512: two zero bytes, the offset of the picture from byte 512
    # (3 bytes), 31 FF F0, the width and height and the two shorts 0x01E0 and
    # 0x01B0; the stitch list from byte 528, then the picture: 6 x 38 bytes
    # of one bit per pixel for the design and for each colour.
    head += b"\x00\x00" + struct.pack("<I", 16 + len(stitches))[:3] + b"\x31\xff\xf0"
    head += struct.pack("<hhHH", size[0], size[1], 0x01E0, 0x01B0)
    assert len(head) == 528
    picture = bytes([0x20, 0x04, 0x40, 0x02, 0x10, 0x08, 0x7e, 0x01]) * 29
    return head + stitches + picture[:228] * (1 + colours)


def pec_value(v, flags):
    if flags == 0 and -64 <= v <= 63:
        return bytes([v & 0x7F])
    return struct.pack(">H", 0x8000 | flags | (v & 0x0FFF))


def pec_stitches(events, end=True):
    out = b""
    slot = 0
    for e in events:
        if e[0] == "color":
            slot += 1
            out += bytes([0xFE, 0xB0, slot & 0xFF])
        elif e[0] in ("stitch", "jump", "trim"):
            flags = {"stitch": 0, "jump": 0x1000, "trim": 0x2000}[e[0]]
            dx, dy = (e[1], e[2]) if len(e) > 2 else (0, 0)
            out += pec_value(dx, flags) + pec_value(dy, flags)
        elif e[0] == "raw":
            out += bytes(e[1])
    return out + (b"\xff" if end else b"")


def enc_ksm(layout):
    out = layout.get("header", "").encode("latin-1").ljust(512, b"\x00")[:512]
    rec = lambda dy, dx, c: bytes([dy & 0xFF, dx & 0xFF, c])
    out += rec(0, 0, 0x87) + rec(0, 0, 0x99)
    mode = False
    for e in layout["events"]:
        if e[0] in ("stitch", "jump"):
            want = e[0] == "jump"
            if want != mode:
                out += rec(0, 0, 0x97 if want else 0x99)
                mode = want
            c = 0x80 | (0x40 if e[1] < 0 else 0) | (0x20 if e[2] < 0 else 0)
            out += rec(abs(e[2]), abs(e[1]), c)
        elif e[0] == "color":
            out += rec(0, 0, 0x9B) + rec(0, 0, 0x9C)
            mode = True
        elif e[0] == "colorEC":
            out += rec(0, 0, 0xEC)
            mode = True
        elif e[0] == "trim":
            out += rec(0, 0, 0x93)
            mode = True
        elif e[0] == "ctl":
            out += rec(0, 0, e[1])
        elif e[0] == "raw":
            out += bytes(e[1])
    return out + rec(0, 0, 0x88) + b"\x00\x00\x00"


def enc_10o(layout):
    # Once a stitch has been made, a jump in the same colour has 81 00 00
    # before it.
    out = bytes([0x8A, 0, 0])
    made = False
    changed = False
    for e in layout["events"]:
        if e[0] in ("stitch", "jump"):
            jump = e[0] == "jump"
            if jump and made and not changed:
                out += bytes([0x81, 0, 0])
            c = (0x90 if jump else 0x80) | (0x20 if e[1] < 0 else 0) | (0x40 if e[2] < 0 else 0)
            out += bytes([c, abs(e[2]), abs(e[1])])
            made = made or not jump
            changed = False
        elif e[0] == "color":
            out += bytes([0x85, 0, 0])
            changed = True
        elif e[0] == "trim":
            out += bytes([0x81, 0, 0])
        elif e[0] == "ctl":
            out += bytes([e[1], e[2], e[3]])
        elif e[0] == "raw":
            out += bytes(e[1])
    return out if layout.get("no_end") else out + bytes([0x87, 0, 0])


def enc_pcs_le(layout):
    pal = layout["palette"]
    recs = layout["records"]
    count = layout.get("count", sum(1 for r in recs if r[3] != 3))
    out = bytes([0x32, 3]) + struct.pack("<h", len(pal)) + b"".join(struct.pack("<I", c) for c in pal)
    out += struct.pack("<H", count)
    for c, x, y, kind in recs:
        out += bytes([c]) + struct.pack("<I", x & 0xFFFFFF)[:3] + b"\x00" + struct.pack("<I", y & 0xFFFFFF)[:3]
        out += bytes([kind])
    if "picture" in layout or "description" in layout:
        # After the records: the name of the picture the design was made
        # from (12 characters and a NUL) and the design's description, NUL
        # ended.
        out += layout.get("picture", "").encode("latin-1")[:12].ljust(13, b"\x00")
        return out + layout.get("description", "").encode("latin-1") + b"\x00"
    return out + b"\x00" * 14


def enc_pcm(layout):
    pal = layout["palette"]
    recs = layout["records"]
    count = layout.get("count", sum(1 for r in recs if r[3] != 3))
    out = bytes([0x32, 0]) + struct.pack(">h", len(pal)) + b"".join(struct.pack(">h", c) for c in pal)
    out += struct.pack(">H", count)
    for _c, x, y, kind in recs:
        out += struct.pack(">ii", x * 256, y * 256) + bytes([kind])
    return out


def enc_stx(layout):
    data = b""
    for e in layout["events"]:
        if e[0] == "stitch":
            data += struct.pack("<bb", e[1], e[2])
        elif e[0] in ("jump", "jump4"):
            data += (b"\x80\x02" if e[0] == "jump" else b"\x80\x04") + struct.pack("<bb", e[1], e[2])
        elif e[0] == "color":
            data += b"\x80\x01"
        elif e[0] == "raw":
            data += bytes(e[1])
    # The count of the moves: the 2-byte units other than the commands
    # (80 xx), which come between them uncounted.
    moves = layout.get("count", sum(1 for k in range(0, len(data) - 1, 2) if data[k] != 0x80))
    table = layout.get("table")
    t = 36 + len(data) if table else 0
    head = b"STX" + layout.get("version", "1.0 ").encode("latin-1")[:4].ljust(4, b" ") + b"\x00" * 13
    head += struct.pack("<i", 36) + b"\x00" * 4 + struct.pack("<ii", t, moves)
    out = head + data
    if table:
        out += b"\x00\x00"
        for number, name, colour in table:
            out += bytes([len(number)]) + number.encode() + bytes([len(name)]) + name.encode()
            out += struct.pack("<I", colour) + b"\x03abc" + b"\x00" * 12 + struct.pack("<h", 1)
            out += b"\x00" * 6 + b"\x01a\x02bc" + b"\x00" * 4
    return out


def bt(text):
    raw = text.encode("latin-1")
    return struct.pack(">H", len(raw)) + raw


def enc_vp3(layout):
    out = b"%vsm%\x00" + bt("x") + b"\x00" * 7 + bt("y") + b"\x00" * 67 + bt("") + b"\x00" * 24 + bt("z")
    out += struct.pack(">h", len(layout["blocks"]))
    x = y = 0
    for b in layout["blocks"]:
        n = b.get("entries", 1)
        # The block's tag 00 05 00 and the distance to the next block, then
        # where its stitches start from the design's centre, in thousandths
        # of a millimetre (where the last block ended unless "start" says).
        if "start" in b:
            x, y = b["start"]
        out += b"\x00\x05\x00" + b"\x00" * 4 + struct.pack(">ii", x * 100, y * 100)
        for e in b.get("events", []):
            if e[0] in ("stitch", "long"):
                x += e[1]
                y += e[2]
        out += bytes([n, 0]) + bytes(b["rgb"]) + b"\x00" * (6 * max(n, 1) - 1)
        out += bt(b.get("number", "")) + bt(b.get("name", "")) + bt(b.get("brand", "")) + b"\x00" * 8 + bt("")
        data = b""
        for e in b.get("events", []):
            if e[0] == "stitch":
                data += struct.pack(">bb", e[1], e[2])
            elif e[0] == "long":
                data += b"\x80\x01" + struct.pack(">hh", e[1], e[2]) + b"\x80\x02"
            elif e[0] == "raw":
                data += bytes(e[1])
        out += struct.pack(">i", len(data) + 3) + b"\x00" * 3 + data + b"\x00"
    return out


def enc_xxx(layout):
    out = b"\x00" * 256
    ended = False
    for e in layout["events"]:
        if e[0] == "stitch":
            out += struct.pack("<bb", e[1], e[2])
        elif e[0] == "long":
            out += b"\x7d" + struct.pack("<hh", e[1], e[2])
        elif e[0] == "jumpnext":
            out += b"\x7f\x01"
        elif e[0] == "trim":
            out += b"\x7f\x03" + struct.pack("<bb", *(e[1:3] if len(e) > 2 else (0, 0)))
        elif e[0] == "color":
            out += b"\x7f\x08\x00\x00"
        elif e[0] == "end":
            out += b"\x7f\x7f"
            ended = True
        elif e[0] == "raw":
            out += bytes(e[1])
    if layout.get("no_end"):
        return out          # a file cut off after its last move
    if not ended:
        out += b"\x7f\x7f"
    out += b"\x00" * 5
    return out + b"".join(struct.pack("<I", c) for c in layout.get("colours", []))


def enc_thr(layout):
    v = layout.get("version", 0)
    recs = layout["records"]
    out = bytearray(b"rht" + struct.pack("<b", v) + b"\x00" * 4 + struct.pack("<H", len(recs)))
    if v:
        out = out.ljust(88, b"\x00") + layout.get("author", "").encode().ljust(50, b" ")
        out = out.ljust(170, b"\x00")
    else:
        out = out.ljust(26, b"\x00")
    for x, y, attr in recs:
        out += struct.pack("<ffi", x, y, attr)
    if "table" in layout:
        out += b"\x00" * 16
        for r, g, b in layout["table"]:
            out += bytes([r, g, b, 0])
    return bytes(out)


def enc_emd(layout):
    out = b"JEMD" + b"\x00" * 12 + struct.pack("<i", layout["m"]) + b"\x00" * 28
    return out + b"".join(bytes(p) for p in layout["pairs"])


def enc_shv(layout):
    a, b = layout.get("rows", 2), layout.get("columns", 3)
    out = b"\x00" * 86 + b"\x04name" + bytes([a, b]) + b"\x00" * (a * ((b + 1) // 2 * 2) // 2 + 4)
    blocks = layout["blocks"]
    out += bytes([len(blocks)]) + struct.pack("<H", layout.get("marker", 0x28C4)) + b"\x00" * 16
    for blk in blocks:
        t, x, y = blk[0], blk[1], blk[2]
        units = blk[3] if len(blk) > 3 else 0
        out += struct.pack(">I", units) + bytes([t]) + b"\x00" * 5 + struct.pack(">hh", x, y)
    for m in layout["moves"]:
        if m[0] == "long":
            out += b"\x80\x01" + struct.pack(">hh", m[1], m[2])
        elif m[0] == "raw":
            out += bytes(m[1])
        else:
            out += struct.pack(">bb", m[0], m[1])
    return out


def enc_psf(layout):
    recs = layout["records"]
    body = b"".join(bytes(r) for r in recs)
    table_at = 260 + len(body)
    table = b"\x00" * 5 + struct.pack("<h", len(layout["pens"]))
    s16 = lambda t: struct.pack("<H", len(t)) + t.encode("latin-1")
    for name, r, g, b in layout["pens"]:
        table += b"\x00" * 5 + s16("id") + s16(name) + s16("") + b"\x00" * 12 + bytes([r, g, b])
    changes_at = table_at + len(table)
    ch = b"\x00\x00" + struct.pack("<i", len(layout.get("changes", [])))
    for p in layout.get("changes", []):
        ch += b"\x00" * 4 + struct.pack("<i", p) + b"\x00" * 8
    head = b"V9.99" + b"\x00" * 4 + struct.pack("<i", layout.get("count", len(recs))) + b"\x00" * 15
    head += struct.pack("<i", changes_at) + b"\x00" * 10 + struct.pack("<i", table_at)
    head = head.ljust(260, b"\x00")
    return head + body + table + ch


def main():
    fmt, path, layout_path = sys.argv[1].lower(), sys.argv[2], sys.argv[3]
    with open(layout_path) as f:
        layout = json.load(f)
    data = {"dst": enc_dst, "exp": enc_exp, "jef": enc_jef, "sew": enc_sew, "pes": enc_pes, "ksm": enc_ksm,
            "10o": enc_10o, "pcs": enc_pcs_le, "pcd": enc_pcs_le, "pcq": enc_pcs_le, "pcm": enc_pcm,
            "stx": enc_stx, "vp3": enc_vp3, "xxx": enc_xxx, "thr": enc_thr, "emd": enc_emd, "shv": enc_shv,
            "psf": enc_psf}[fmt](layout)
    with open(path, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
