#!/usr/bin/env python3
"""Independent decoder and checker of machine-embroidery files (DST, EXP, JEF,
KSM, 10O, PCS; PES, XXX and STX are decoded only, by the second form).

Usage: emb_decode.py FORMAT FILE EXPECT.json
       emb_decode.py records FORMAT FILE
       emb_decode.py header dst FILE
The second form prints the design the file holds as JSON records
[x, y, pen, flag] (y down, positions from the first record, pens numbered by
colour block from 1, flag 0 stitch, 1 jump, 2 and 3 the halves of a trim).
The third checks a DST header against the file's own records alone, for any
file (one whose first record moves the needle too): ST the records after the
header (the end record not counted), CO the colour changes, +X -X +Y -Y the
magnitudes of the extents of the needle's positions from where it starts
(the start counts), AX AY the last position from the start, with its sign,
MX MY 0 (a file of its own, no earlier part), PD "******", LA not blank.
Deliberate exception: a trim's three jumps, which come back where they
started, leave no mark on the extents (they are no part of the design).

EXPECT.json holds the design as the editor keeps it:
  {"records": [[x, y, pen, flag], ...],   # y grows downward, flag 0 stitch,
                                          # 1 jump, 2/3 trim halves, 4/5 ties
   "stitch_limit": S, "jump_limit": J}

The file is decoded from the format descriptions alone:
  DST  512-byte text header; 3-byte records, balanced-ternary bits
       (byte1: 0x80 y+1, 0x40 y-1, 0x20 y+9, 0x10 y-9, 0x08 x-9, 0x04 x+9,
        0x02 x-1, 0x01 x+1; byte2 the same with weights 3 and 27; byte3:
        0x20 y+81, 0x10 y-81, 0x08 x-81, 0x04 x+81, 0x80 jump, 0xC0 colour
        change, 0xF3 = end); the file ends 00 00 F3 1A. A trim is the run of
        jumps (+13,-1), (-7,0), (-6,+1) that comes back where it started.
        Header: LA: the label, ST: records, CO: colour changes, +X -X +Y -Y
        the extents as magnitudes, AX AY the end position with its sign.
  EXP  pairs of signed bytes; 80 80 x x a trim; 80 c dx dy: jump when c is
       even, a colour change (with its move) when c is odd.
  JEF  little-endian header (offset of the stitches, colour count, unit
       count, hoop, the distances from the design's centre to its edges,
       colour list); 2-byte units: dx dy, 80 01 a colour change with the move
       unit after it, 80 02 the next move is a jump (a jump that does not move
       is a trim), 80 10 end. The header's four hoop slots hold the
       distances from the design's edges to those of the 110 x 110, 50 x 50
       and 140 x 200 mm hoops and of the custom hoop.
  KSM  512 zero bytes; 3-byte records |dy| |dx| control: control 0x20 dy
       negative, 0x40 dx negative; low five bits: 00 a move (a jump while the
       jump mode is on), 07 the first record (mode on), 17 jumps follow (mode
       on), 19 sewing (mode off), 13 a jump move (mode on; with no move a
       trim), 0C a colour change (mode on), 08 the end; 00 00 88 then
       00 00 00 end the file.
  10O  3-byte records control |dy| |dx|: 8A 00 00 first, 87 00 00 last;
       control low four bits 5 a colour change, 7 the end, 10 ignored;
       control & 0x11 a jump; 0x20 dx negative, 0x40 dy negative; every
       other record a stitch, one that does not move too (80 00 00). Once a
       stitch was made, 81 00 00 right before a jump marks it (the editor's
       exception: the description calls 81 a trim, and the editor writes it
       before each jump in one colour); an 81 00 00 that no jump follows is a
       trim.
  PCS  0x32, 3, 16-bit colour count, the palette (32-bit colours), the 16-bit
       count of records that are not colour changes, 9-byte records (colour
       slot, 24-bit x, 0, 24-bit y, kind 0 stitch, 3 colour change, 4 jump)
       in absolute file units of 1/6 mm (0.6 of a design unit; y up from a
       line of the design, EXPECT's "height"); nothing after the last
       record. Two jumps that stay where the needle stood are a trim. EXPECT
       adds "height" (the line's y, in design units, y down) and "colours"
       (the colour of each pen, pen 1 first).
The file's y axis points up.

The checker walks the design record by record and demands:
  - a colour change exactly where the pen changes (JEF: followed by a zero
    move), and nowhere else;
  - then moves of the record's kind (jump for flags 1, 2, 3, stitch for
    0, 4, 5), at least one, until the running position equals the record's
    position relative to the first record, each move within the format's
    limit for its kind (DST trim pair: the jump +13,-1 and the jump back);
  - the end mark after the last record and nothing after it;
  - header fields that agree with the stream.
Prints "OK" and exits 0, or prints the first difference and exits 1.
"""
import json
import struct
import sys


class Bad(Exception):
    pass


def dst_events(data):
    if len(data) < 512:
        raise Bad("DST shorter than its header")
    header = data[:512].decode("latin-1")
    if not header.startswith("LA:"):
        raise Bad("DST header does not start with LA:")
    fields = {}
    for line in header.split("\r"):
        if len(line) >= 3 and line[2] == ":":
            fields[line[:2]] = line[3:]
    events = []
    pos = 512
    end_seen = False
    while pos + 3 <= len(data):
        b1, b2, b3 = data[pos], data[pos + 1], data[pos + 2]
        pos += 3
        dx = dy = 0
        for b, w in ((b1, 1), (b2, 3)):
            if b & 0x80: dy += w
            if b & 0x40: dy -= w
            if b & 0x20: dy += 9 * w
            if b & 0x10: dy -= 9 * w
            if b & 0x08: dx -= 9 * w
            if b & 0x04: dx += 9 * w
            if b & 0x02: dx -= w
            if b & 0x01: dx += w
        if b3 & 0x20: dy += 81
        if b3 & 0x10: dy -= 81
        if b3 & 0x08: dx -= 81
        if b3 & 0x04: dx += 81
        if b3 & 0x03 != 0x03:
            raise Bad("DST record %d lacks the two set bits of byte 3" % len(events))
        if b3 & 0xF3 == 0xF3:
            events.append(("end", 0, 0))
            end_seen = True
            break
        kind = b3 & 0xC0
        if kind == 0xC0:
            events.append(("color", dx, dy))
        elif kind == 0x80:
            events.append(("jump", dx, dy))
        elif kind == 0x00:
            events.append(("stitch", dx, dy))
        else:
            raise Bad("DST record with byte 3 %02X" % b3)
    if not end_seen:
        raise Bad("DST without end record")
    if data[pos:] != b"\x1a":
        raise Bad("DST end record not followed by exactly one 1A byte")
    fields["records"] = sum(1 for e in events if e[0] != "end")
    # The three jumps of a trim become one trim event.
    out = []
    k = 0
    while k < len(events):
        if events[k:k + 3] == [("jump", 13, -1), ("jump", -7, 0), ("jump", -6, 1)]:
            out.append(("trim", 0, 0))
            k += 3
        else:
            out.append(events[k])
            k += 1
    return out, fields
def exp_events(data):
    events = []
    pos = 0
    while pos < len(data):
        if pos + 2 > len(data):
            raise Bad("EXP ends inside a record")
        b = data[pos]
        if b == 0x80:
            if pos + 4 > len(data):
                raise Bad("EXP control record cut short")
            c = data[pos + 1]
            if c & 1:
                dx, dy = struct.unpack("<bb", data[pos + 2:pos + 4])
                events.append(("color", dx, dy))
            elif c == 0x80:
                events.append(("trim", 0, 0))
            else:
                dx, dy = struct.unpack("<bb", data[pos + 2:pos + 4])
                events.append(("jump", dx, dy))
            pos += 4
        else:
            dx, dy = struct.unpack("<bb", data[pos:pos + 2])
            events.append(("stitch", dx, dy))
            pos += 2
    return events, {}


def jef_events(data):
    if len(data) < 116:
        raise Bad("JEF shorter than its header")
    offset, = struct.unpack_from("<i", data, 0)
    ncol, units = struct.unpack_from("<ii", data, 24)
    ext = struct.unpack_from("<iiii", data, 36)
    if offset != 116 + 8 * ncol:
        raise Bad("JEF stitch offset %d, expected %d" % (offset, 116 + 8 * ncol))
    colours = list(struct.unpack_from("<%di" % ncol, data, 116))
    thirteen = list(struct.unpack_from("<%di" % ncol, data, 116 + 4 * ncol))
    if any(v != 13 for v in thirteen):
        raise Bad("JEF second colour list not all 13")
    if offset + 2 * units != len(data):
        raise Bad("JEF unit count %d does not cover the file (%d bytes of stitches)" % (units, len(data) - offset))
    events = []
    pos = offset
    jump_next = False
    k = 0
    while k < units:
        b1, b2 = data[pos], data[pos + 1]
        pos += 2
        k += 1
        if b1 == 0x80:
            if b2 == 0x01:
                dx = dy = 0
                if k < units and data[pos] != 0x80:
                    dx, dy = struct.unpack("<bb", data[pos:pos + 2])
                    pos += 2
                    k += 1
                events.append(("color", dx, dy))
            elif b2 == 0x02:
                if jump_next:
                    raise Bad("JEF two jump prefixes in a row")
                jump_next = True
            elif b2 == 0x10:
                events.append(("end", 0, 0))
            else:
                raise Bad("JEF unknown command 80 %02X" % b2)
        else:
            dx, dy = struct.unpack("<bb", bytes([b1, b2]))
            if jump_next and dx == 0 and dy == 0:
                events.append(("trim", 0, 0))
            else:
                events.append(("jump" if jump_next else "stitch", dx, dy))
            jump_next = False
    if not events or events[-1][0] != "end":
        raise Bad("JEF does not end with 80 10")
    hoop, = struct.unpack_from("<i", data, 32)
    edges = struct.unpack_from("<16i", data, 52)
    return events, {"ncol": ncol, "colours": colours, "ext": ext, "hoop": hoop, "edges": edges}


def ksm_events(data):
    if len(data) < 512 or any(data[:512]):
        raise Bad("KSM header is not 512 zero bytes")
    body = data[512:]
    if len(body) % 3:
        raise Bad("KSM records are not whole")
    recs = [tuple(body[p:p + 3]) for p in range(0, len(body), 3)]
    if not recs or recs[0] != (0, 0, 0x87):
        raise Bad("KSM does not start with 00 00 87")
    if len(recs) < 2 or recs[-2:] != [(0, 0, 0x88), (0, 0, 0)]:
        raise Bad("KSM does not end with 00 00 88 00 00 00")
    events = []
    mode = True             # the first record, 07, turns it on
    for dy, dx, c in recs[1:-2]:
        code = c & 0x1F
        mx = -dx if c & 0x40 else dx
        my = -dy if c & 0x20 else dy
        if not c & 0x80:
            raise Bad("KSM record without the bit 0x80: %02X" % c)
        if code == 0x00:
            events.append(("jump" if mode else "stitch", mx, my))
        elif code == 0x19 and not (mx or my):
            mode = False
        elif code == 0x07 and not (mx or my):
            mode = True
        elif code == 0x13:
            mode = True
            events.append(("jump", mx, my) if (mx or my) else ("trim", 0, 0))
        elif code == 0x17 and not (mx or my):
            mode = True
        elif code == 0x0C and not (mx or my):
            mode = True
            events.append(("color", 0, 0))
        else:
            raise Bad("KSM unexpected control %02X" % c)
    if mode:
        raise Bad("KSM jump mode still on at the end mark")
    events.append(("end", 0, 0))
    return events, {}


def teno_events(data):
    if len(data) % 3:
        raise Bad("10O length not a multiple of 3")
    recs = [tuple(data[p:p + 3]) for p in range(0, len(data), 3)]
    if not recs or recs[0] != (0x8A, 0, 0):
        raise Bad("10O does not start with 8A 00 00")
    if recs[-1] != (0x87, 0, 0):
        raise Bad("10O does not end with 87 00 00")
    events = []
    body = recs[1:-1]
    made = False

    def jump_move(r):
        return r is not None and (r[0] & 0x0F) not in (5, 7, 10) and r[0] & 0x10

    for k, (c, dy, dx) in enumerate(body):
        low = c & 0x0F
        if low == 7:
            raise Bad("10O end record before the last record")
        if low == 10:
            continue
        mx = -dx if c & 0x20 else dx
        my = -dy if c & 0x40 else dy
        if low == 5:
            events.append(("color", mx, my))
            continue
        if low not in (0, 1):
            raise Bad("10O unexpected control %02X" % c)
        if not (mx or my) and c == 0x81:
            nxt = body[k + 1] if k + 1 < len(body) else None
            if not (made and jump_move(nxt)):
                events.append(("trim", 0, 0))
            continue
        jump = bool(c & 0x11)
        events.append(("jump" if jump else "stitch", mx, my))
        made = made or not jump
    events.append(("end", 0, 0))
    return events, {}


def s24(b):
    v = b[0] | (b[1] << 8) | (b[2] << 16)
    return v - (1 << 24) if v & 0x800000 else v


def check_pcs(data, expect):
    import math
    if len(data) < 4 or data[0] != 0x32 or data[1] != 3:
        raise Bad("PCS does not start with 32 03")
    n, = struct.unpack_from("<h", data, 2)
    if n != 16:
        raise Bad("PCS colour count %d" % n)
    palette = list(struct.unpack_from("<16i", data, 4))
    count, = struct.unpack_from("<H", data, 68)
    body = data[70:]
    if len(body) % 9:
        raise Bad("PCS records are not whole")
    recs = [body[p:p + 9] for p in range(0, len(body), 9)]
    counted = sum(1 for r in recs if r[8] != 3)
    if counted != count:
        raise Bad("PCS count field %d, records %d" % (count, counted))
    cols = expect["colours"]
    want_pal = [(cols[k] if k < len(cols) else 0) for k in range(16)]
    want_pal = [c - (1 << 32) if c >= (1 << 31) else c for c in want_pal]
    if palette != want_pal:
        raise Bad("PCS palette %r, expected %r" % (palette, want_pal))
    h = expect["height"]
    k = 0
    pen = 0
    changes = 0
    for i, (x, y, p, flag) in enumerate(expect["records"]):
        if p != pen:
            if k >= len(recs):
                raise Bad("PCS ends before record %d" % i)
            r = recs[k]
            k += 1
            if r[8] != 3 or r[0] != p - 1 or any(r[1:8]):
                raise Bad("record %d: no colour change to slot %d (got %s)" % (i, p - 1, r.hex()))
            pen = p
            changes += 1
        if k >= len(recs):
            raise Bad("PCS ends before record %d" % i)
        r = recs[k]
        k += 1
        fx, fy = s24(r[1:4]), s24(r[5:8])
        wx, wy = math.floor(x * 0.6 + 0.5), math.floor((h - y) * 0.6 + 0.5)
        kind = 4 if flag in (1, 2, 3) else 0
        if r[0] != 0 or r[4] != 0 or (fx, fy, r[8]) != (wx, wy, kind):
            raise Bad("record %d: %s, expected (%d, %d) kind %d" % (i, r.hex(), wx, wy, kind))
    if k != len(recs):
        raise Bad("PCS has %d records after the design" % (len(recs) - k))
    return len(recs), changes


def is_partner(recs, i):
    """Record i is the second half of a trim whose first half is i - 1."""
    if i < 1:
        return False
    a, b = recs[i - 1], recs[i]
    return b[3] == 3 and a[3] == 2 and a[:3] == b[:3]


def check(fmt, events, fields, expect):
    recs = expect["records"]
    slim, jlim = expect["stitch_limit"], expect["jump_limit"]
    if not recs:
        raise Bad("empty design")
    x0, y0 = recs[0][0], recs[0][1]
    cx = cy = 0
    k = 0
    changes = 0

    def take():
        nonlocal k
        if k >= len(events):
            raise Bad("file ends before record %d" % i)
        e = events[k]
        k += 1
        return e

    def move(e, kind, limit):
        nonlocal cx, cy
        if e[0] != kind:
            raise Bad("record %d: %s where a %s was due (event %d)" % (i, e[0], kind, k - 1))
        if abs(e[1]) > limit or abs(e[2]) > limit:
            raise Bad("record %d: move %r beyond the limit %d" % (i, e[1:], limit))
        cx += e[1]
        cy += e[2]

    for i, (x, y, pen, flag) in enumerate(recs):
        tx, ty = x - x0, -(y - y0)
        if i > 0 and pen != recs[i - 1][2]:
            e = take()
            if e != ("color", 0, 0):
                raise Bad("record %d: no colour change at the pen change (got %r)" % (i, e))
            changes += 1
        if flag in (2, 3):
            if is_partner(recs, i):
                continue
            # A trim: jumps to its place (if it lies elsewhere), then the
            # format's trim.
            while (cx, cy) != (tx, ty):
                move(take(), "jump", jlim)
            e = take()
            if e[0] != "trim":
                raise Bad("record %d: %r where a trim was due" % (i, e))
            continue
        kind = "jump" if flag == 1 else "stitch"
        limit = jlim if kind == "jump" else slim
        # Every record is at least one move, a zero move too.
        move(take(), kind, limit)
        while (cx, cy) != (tx, ty):
            move(take(), kind, limit)
    rest = events[k:]
    if fmt in ("dst", "jef", "ksm", "10o"):
        if rest != [("end", 0, 0)]:
            raise Bad("after the last record: %r (expected the end mark only)" % rest[:5])
    elif rest:
        raise Bad("after the last record: %r" % rest[:5])

    pts = [(r[0] - x0, -(r[1] - y0)) for r in recs]
    if fmt == "dst":
        if int(fields["ST"]) != fields["records"]:
            raise Bad("ST: %s, records %d" % (fields["ST"], fields["records"]))
        if int(fields["CO"]) != changes:
            raise Bad("CO: %s, colour changes %d" % (fields["CO"], changes))
        # The extents of the design's own positions, as magnitudes.
        ex = (max(0, max(p[0] for p in pts)), -min(0, min(p[0] for p in pts)),
              max(0, max(p[1] for p in pts)), -min(0, min(p[1] for p in pts)))
        got = (int(fields["+X"]), int(fields["-X"]), int(fields["+Y"]), int(fields["-Y"]))
        if got != ex:
            raise Bad("DST extents %r, expected %r" % (got, ex))
        end = (int(fields["AX"].replace(" ", "")), int(fields["AY"].replace(" ", "")))
        if end != pts[-1]:
            raise Bad("DST AX/AY %r, the design ends at %r" % (end, pts[-1]))
        if not fields["LA"].strip():
            raise Bad("DST label left blank")
    if fmt == "jef":
        runs = 1 + changes
        if fields["ncol"] != runs:
            raise Bad("JEF colour count %d, colour blocks %d" % (fields["ncol"], runs))
        if any(not (1 <= c <= 78) for c in fields["colours"]):
            raise Bad("JEF colour index outside the chart: %r" % fields["colours"])
        w = max(0, max(p[0] for p in pts)) - min(0, min(p[0] for p in pts))
        h = max(0, max(p[1] for p in pts)) - min(0, min(p[1] for p in pts))
        hw, hh = (w + 1) // 2, (h + 1) // 2
        if tuple(fields["ext"]) != (hw, hh, hw, hh):
            raise Bad("JEF extents %r, expected the half sizes %r" % (fields["ext"], (hw, hh, hw, hh)))
        if fields["hoop"] < 0:
            raise Bad("JEF hoop code %d" % fields["hoop"])
        # The edges of the hoops of the four slots: 110 x 110, 50 x 50,
        # 140 x 200 mm and the custom hoop (the 140 x 200 mm one when the
        # design names none); -1 each for a hoop the design does not fit.
        for slot, (hx, hy) in enumerate(((550, 550), (250, 250), (700, 1000), (700, 1000))):
            want = (hx - hw, hy - hh, hx - hw, hy - hh) if hw <= hx and hh <= hy else (-1, -1, -1, -1)
            got = fields["edges"][4 * slot:4 * slot + 4]
            if got != want:
                raise Bad("JEF edges of hoop slot %d %r, expected %r" % (slot + 1, got, want))
    return changes


def pes_records(data):
    """PES: the blocks of the object section (CSewSeg), else the PEC
    section's stitch list. Records as records_of gives them, y down."""
    if data[:4] != b"#PES" or len(data) < 12:
        raise Bad("PES does not start with #PES")
    pec, = struct.unpack_from("<i", data, 8)
    head = data[:4096]
    sew = head.find(b"CSewSeg")
    if sew < 0 or head.find(b"CEmbOne") < 0:
        return pec_records(data, pec)
    # After the object's name: the blocks, each its kind (0 stitches, 1
    # jumps), colour and point count (unsigned), then its points (absolute x,
    # y); 0x8003 announces the next block, anything else is the colour list
    # that follows the last block.
    pos = sew + 7
    kind, colour, n = struct.unpack_from("<hhH", data, pos)
    pos += 6
    out = []
    run = 1
    current = colour
    while True:
        pts = [struct.unpack_from("<hh", data, pos + 4 * k) for k in range(n)]
        pos += 4 * n
        if kind:
            # The first point is where the needle stands, the others are
            # jumps (in the colour sewn so far).
            for x, y in pts[1:]:
                out.append([x, y, run, 1])
        else:
            if colour != current:
                run += 1
                current = colour
            for x, y in pts:
                out.append([x, y, run, 0])
        mark, = struct.unpack_from("<H", data, pos)
        if mark != 0x8003:
            break
        kind, colour, n = struct.unpack_from("<hhH", data, pos + 2)
        pos += 8
    if not out and pec > 0:
        return pec_records(data, pec)
    return out


def pec_records(data, pec):
    """The PEC section's stitch list: after the section's 512-byte header, its
    stitch header (2 bytes, the 3-byte offset of the picture from byte 512 of
    the section, 3 bytes, four shorts), so from byte 528, up to the end mark
    FF, which stands before the picture. Per axis one byte of 7 bits, or two
    bytes with the high bit set: flags 0x10 a jump, 0x20 a trim (the thread
    cut where the needle stands, then the move made without sewing), 12 bits
    of move. FE B0 xx a colour change. y points down."""
    if data[pec:pec + 3] != b"LA:":
        raise Bad("PES without its PEC section")
    graphic = data[pec + 514] | (data[pec + 515] << 8) | (data[pec + 516] << 16)
    end = pec + 512 + graphic
    pos = pec + 528
    out = []
    cx = cy = 0
    pen = 1

    def value(p):
        b = data[p]
        if b & 0x80:
            v = ((b & 0x0F) << 8) | data[p + 1]
            if v & 0x800:
                v -= 0x1000
            return v, p + 2, b & 0x30
        return (b - 0x80 if b & 0x40 else b), p + 1, 0

    def size(p):
        return 2 if data[p] & 0x80 else 1

    while pos < end:
        if data[pos] == 0xFF:
            break
        if data[pos] == 0xFE and pos + 1 < end and data[pos + 1] == 0xB0:
            if pos + 3 > end:
                break
            pen += 1
            pos += 3
            continue
        # A move wholly before the picture.
        if pos + size(pos) >= end or pos + size(pos) + size(pos + size(pos)) > end:
            break
        dx, p, f1 = value(pos)
        dy, p, f2 = value(p)
        pos = p
        flags = f1 | f2
        if flags & 0x20:
            out += [[cx, cy, pen, 2], [cx, cy, pen, 3]]
        cx += dx
        cy += dy
        if not (flags & 0x20) or dx or dy:
            out.append([cx, cy, pen, 1 if flags else 0])
    return out


def xxx_records(data):
    """XXX: 256 header bytes, then 2-byte moves (signed dx, dy, y up) with
    escapes: 7D or 7E and 16-bit dx, dy a long move made without sewing;
    7F 01 dx dy a jump; 7F 03 dx dy a trim and the move without sewing that
    goes with it; 7F with 0x08 (or another colour bit 0x0C) and 2 bytes a
    colour change; 7F 7F the end."""
    pos = 256
    out = []
    cx = cy = 0
    pen = 1
    while pos + 2 <= len(data):
        b1, b2 = data[pos], data[pos + 1]
        if b1 in (0x7D, 0x7E):
            dx, dy = struct.unpack_from("<hh", data, pos + 1)
            pos += 5
            cx += dx
            cy += dy
            out.append([cx, -cy, pen, 1])
            continue
        if b1 == 0x7F:
            if b2 == 0x7F:
                break
            if b2 & 0x0C:
                pen += 1
                pos += 4
                continue
            dx, dy = struct.unpack_from("<bb", data, pos + 2)
            pos += 4
            if b2 == 0x03:
                out += [[cx, -cy, pen, 2], [cx, -cy, pen, 3]]
                if not (dx or dy):
                    continue
            cx += dx
            cy += dy
            out.append([cx, -cy, pen, 1])
            continue
        dx, dy = struct.unpack_from("<bb", data, pos)
        pos += 2
        cx += dx
        cy += dy
        out.append([cx, -cy, pen, 0])
    return out


def stx_records(data):
    """STX: "STX", the offsets of the stitch data (20) and of the colour table
    (28, 0 without one), the count of moves in the stitch data (32; the
    command units between them are not counted, 0 for none: every move up to
    the table); units dx dy (y up), 80 01 a colour change, 80 02 or 80 04 the
    next move a jump; the first move made without sewing."""
    if data[:3] != b"STX":
        raise Bad("STX does not start with STX")
    start, = struct.unpack_from("<i", data, 20)
    table, count = struct.unpack_from("<ii", data, 28)
    end = table if table > start else len(data)
    out = []
    cx = cy = 0
    pen = 1
    jump = True
    pos = start
    moves = 0
    while (count <= 0 or moves < count) and pos + 2 <= end:
        b1, b2 = data[pos], data[pos + 1]
        pos += 2
        if b1 == 0x80:
            if b2 == 0x01:
                pen += 1
            elif b2 in (0x02, 0x04):
                jump = True
            continue
        dx, dy = struct.unpack("<bb", bytes([b1, b2]))
        cx += dx
        cy += dy
        out.append([cx, -cy, pen, 1 if jump else 0])
        jump = False
        moves += 1
    return out


def by_runs(out):
    run = 0
    last = None
    for r in out:
        if r[2] != last:
            run += 1
            last = r[2]
        r[2] = run
    return out


def records_of(fmt, data):
    """The design a file holds, as records relative to the first one."""
    if fmt == "pcs":
        return pcs_records(data)
    if fmt in ("pes", "xxx", "stx"):
        return by_runs({"pes": pes_records, "xxx": xxx_records, "stx": stx_records}[fmt](data))
    events, _ = {"dst": dst_events, "exp": exp_events, "jef": jef_events, "ksm": ksm_events,
                 "10o": teno_events}[fmt](data)
    out = []
    cx = cy = 0
    pen = 1
    for kind, dx, dy in events:
        if kind == "end":
            break
        if kind == "color":
            pen += 1
            cx += dx
            cy += dy
            if dx or dy:
                out.append([cx, -cy, pen, 1])
            continue
        if kind == "trim":
            out.append([cx, -cy, pen, 2])
            out.append([cx, -cy, pen, 3])
            continue
        cx += dx
        cy += dy
        out.append([cx, -cy, pen, 1 if kind == "jump" else 0])
    return out


def pcs_records(data):
    import math
    count, = struct.unpack_from("<H", data, 68)
    body = data[70:]
    out = []
    slot = 0
    k = 0
    pos = 0
    while k < count and pos + 9 <= len(body):
        r = body[pos:pos + 9]
        pos += 9
        x, y = s24(r[1:4]), s24(r[5:8])
        if r[8] == 3:
            # A colour change is not counted; from version 2.1 of the format
            # it may hold the position the needle moves to for the new colour.
            slot = r[0]
            if x or y:
                out.append([math.floor(x * 5 / 3 + 0.5), -math.floor(y * 5 / 3 + 0.5), slot + 1, 1])
            continue
        k += 1
        # y of the file points up; 1/6 mm to 0.1 mm.
        out.append([math.floor(x * 5 / 3 + 0.5), -math.floor(y * 5 / 3 + 0.5), slot + 1, 1 if r[8] == 4 else 0])
    for i in range(1, len(out) - 1):
        a, b, before = out[i], out[i + 1], out[i - 1]
        if a[3] == 1 and b[3] == 1 and a[:3] == b[:3] and a[:2] == before[:2]:
            a[3], b[3] = 2, 3
    # Pens by colour block.
    run = 0
    last = None
    for r in out:
        if r[2] != last:
            run += 1
            last = r[2]
        r[2] = run
    return out


def dst_header_check(data):
    """The header of a DST file against its records alone."""
    events, fields = dst_events(data)
    for key in ("LA", "ST", "CO", "+X", "-X", "+Y", "-Y", "AX", "AY", "MX", "MY", "PD"):
        if key not in fields:
            raise Bad("DST header without %s:" % key)
    # Each field at its place and of its length, a carriage return after it.
    layout = (("LA", 0, 16), ("ST", 20, 7), ("CO", 31, 3), ("+X", 38, 5), ("-X", 47, 5), ("+Y", 56, 5),
              ("-Y", 65, 5), ("AX", 74, 6), ("AY", 84, 6), ("MX", 94, 6), ("MY", 104, 6), ("PD", 114, 6))
    head = data[:512].decode("latin-1")
    for key, at, width in layout:
        if head[at:at + 3] != key + ":" or head[at + 3 + width] != "\r":
            raise Bad("DST field %s not at byte %d with %d characters" % (key, at, width))
    if head[125 - 1] != "\x1a":
        raise Bad("DST header without 1A after PD:")

    def number(key):
        text = fields[key].replace(" ", "")
        try:
            return int(text)
        except ValueError:
            raise Bad("DST %s: %r is no number" % (key, fields[key]))

    x = y = 0
    xs, ys = [0], [0]
    changes = 0
    for kind, dx, dy in events:
        if kind == "end":
            break
        if kind == "color":
            changes += 1
        x += dx
        y += dy
        xs.append(x)
        ys.append(y)
    want = {"ST": fields["records"], "CO": changes, "+X": max(xs), "-X": -min(xs), "+Y": max(ys), "-Y": -min(ys),
            "AX": x, "AY": y, "MX": 0, "MY": 0}
    for key, value in want.items():
        if number(key) != value:
            raise Bad("DST %s: %s, the records give %d" % (key, fields[key].strip(), value))
    if fields["PD"] != "******":
        raise Bad("DST PD: %r" % fields["PD"])
    if not fields["LA"].strip():
        raise Bad("DST label left blank")
    return fields["records"], changes


def main():
    if sys.argv[1] == "header":
        if sys.argv[2].lower() != "dst":
            print("BAD only DST headers are checked alone")
            return 1
        with open(sys.argv[3], "rb") as f:
            data = f.read()
        try:
            n, changes = dst_header_check(data)
        except Bad as e:
            print("BAD", e)
            return 1
        print("OK", n, "records", changes, "colour changes")
        return 0
    if sys.argv[1] == "records":
        fmt, path = sys.argv[2].lower(), sys.argv[3]
        with open(path, "rb") as f:
            data = f.read()
        try:
            recs = records_of(fmt, data)
        except Bad as e:
            print("BAD", e)
            return 1
        if recs:
            x0, y0 = recs[0][0], recs[0][1]
            recs = [[r[0] - x0, r[1] - y0, r[2], r[3]] for r in recs]
        print(json.dumps(recs))
        return 0
    fmt, path, expect_path = sys.argv[1].lower(), sys.argv[2], sys.argv[3]
    with open(path, "rb") as f:
        data = f.read()
    with open(expect_path) as f:
        expect = json.load(f)
    try:
        if fmt == "pcs":
            n, changes = check_pcs(data, expect)
            print("OK", n, "records", changes, "colour changes")
            return 0
        events, fields = {"dst": dst_events, "exp": exp_events, "jef": jef_events, "ksm": ksm_events,
                          "10o": teno_events}[fmt](data)
        changes = check(fmt, events, fields, expect)
        if fmt == "dst":
            dst_header_check(data)
    except Bad as e:
        print("BAD", e)
        return 1
    print("OK", len(events), "events", changes, "colour changes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
