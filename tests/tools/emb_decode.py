#!/usr/bin/env python3
"""Independent decoder and checker of machine-embroidery files (DST, EXP, JEF,
KSM, 10O, PCS).

Usage: emb_decode.py FORMAT FILE EXPECT.json

EXPECT.json holds the design as the editor keeps it:
  {"records": [[x, y, pen, flag], ...],   # y grows downward, flag 0 stitch,
                                          # 1 jump, 2/3 trim halves, 4/5 ties
   "stitch_limit": S, "jump_limit": J}

The file is decoded from the format descriptions alone:
  DST  512-byte text header; 3-byte records, balanced-ternary bits
       (byte1: 0x80 y+1, 0x40 y-1, 0x20 y+9, 0x10 y-9, 0x08 x-9, 0x04 x+9,
        0x02 x-1, 0x01 x+1; byte2 the same with weights 3 and 27; byte3:
        0x20 y+81, 0x10 y-81, 0x08 x-81, 0x04 x+81, 0x80 jump, 0xC0 colour
        change, 0xF3 with a zero move = end); the file ends 00 00 F3 1A.
  EXP  pairs of signed bytes; 80 c dx dy: jump when c is even, 80 c x x a
       colour change when c is odd.
  JEF  little-endian header (offset of the stitches, colour count, unit
       count, extents, colour list); 2-byte units: dx dy, 80 01 colour
       change, 80 02 the next move is a jump, 80 10 end.
  KSM  512 zero bytes; 3-byte records |dy| |dx| control: control 0x20 dy
       negative, 0x40 dx negative; low four bits 3, 7, 11, 12 switch the jump
       mode on, 8 and 9 off; 9B then 9C a colour change; 87 the first record,
       00 00 88 then 00 00 00 the end. A move record has control 0x80 (plus
       the sign bits) and is a jump while the mode is on.
  10O  3-byte records control |dy| |dx|: 8A 00 00 first, 87 00 00 last;
       control low four bits 5 a colour change, 7 the end, 10 ignored;
       control & 0x11 a jump; 0x20 dx negative, 0x40 dy negative. Zero
       moves (the 81 and 80 brackets of a jump) are not events.
  PCS  0x32, 3, 16-bit colour count, the palette (32-bit colours), the 16-bit
       count of records that are not colour changes, 9-byte records (colour
       slot, 24-bit x, 0, 24-bit y, kind 0 stitch, 3 colour change, 4 jump)
       in absolute file units (0.6 of a design unit, y measured from the
       pattern height), then 14 zero bytes. EXPECT adds "height" and
       "colours" (the colour of each pen, pen 1 first).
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
        if b3 == 0xF3 and dx == 0 and dy == 0:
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
    return events, fields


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
                events.append(("color", 0, 0))
            elif c == 0x80:
                pass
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
    for _ in range(units):
        b1, b2 = data[pos], data[pos + 1]
        pos += 2
        if b1 == 0x80:
            if b2 == 0x01:
                events.append(("color", 0, 0))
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
            events.append(("jump" if jump_next else "stitch", dx, dy))
            jump_next = False
    if not events or events[-1][0] != "end":
        raise Bad("JEF does not end with 80 10")
    return events, {"ncol": ncol, "colours": colours, "ext": ext}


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
    mode = False
    k = 0
    while k < len(recs) - 2:
        dy, dx, c = recs[k]
        low = c & 0x0F
        if c == 0x9B:
            if k + 1 >= len(recs) or recs[k + 1] != (0, 0, 0x9C) or dy or dx:
                raise Bad("KSM colour change 9B not followed by 9C")
            events.append(("color", 0, 0))
            mode = True
            k += 2
            continue
        if low != 0:
            if dy or dx:
                raise Bad("KSM control record %02X with a move" % c)
            if low in (3, 7, 11, 12):
                mode = True
            elif low in (8, 9):
                mode = False
            else:
                raise Bad("KSM unexpected control %02X" % c)
            k += 1
            continue
        if c & 0x9F != 0x80:
            raise Bad("KSM move record with control %02X" % c)
        mx = -dx if c & 0x40 else dx
        my = -dy if c & 0x20 else dy
        events.append(("jump" if mode else "stitch", mx, my))
        k += 1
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
    for c, dy, dx in recs[1:-1]:
        low = c & 0x0F
        if low == 7:
            raise Bad("10O end record before the last record")
        if low == 10:
            continue
        if low == 5:
            events.append(("color", 0, 0))
        elif low not in (0, 1):
            raise Bad("10O unexpected control %02X" % c)
        mx = -dx if c & 0x20 else dx
        my = -dy if c & 0x40 else dy
        if mx or my:
            events.append(("jump" if c & 0x11 else "stitch", mx, my))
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
    if len(body) < 14 or any(body[-14:]):
        raise Bad("PCS does not end with 14 zero bytes")
    body = body[:-14]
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


def check(fmt, events, fields, expect):
    recs = expect["records"]
    slim, jlim = expect["stitch_limit"], expect["jump_limit"]
    if not recs:
        raise Bad("empty design")
    x0, y0 = recs[0][0], recs[0][1]
    cx = cy = 0
    k = 0
    changes = 0
    minx = miny = maxx = maxy = 0

    def take():
        nonlocal k
        if k >= len(events):
            raise Bad("file ends before record %d" % i)
        e = events[k]
        k += 1
        return e

    def move(e, kind, limit):
        nonlocal cx, cy, minx, miny, maxx, maxy
        if e[0] != kind:
            raise Bad("record %d: %s where a %s was due (event %d)" % (i, e[0], kind, k - 1))
        if abs(e[1]) > limit or abs(e[2]) > limit:
            raise Bad("record %d: move %r beyond the limit %d" % (i, e[1:], limit))
        cx += e[1]
        cy += e[2]
        minx, maxx = min(minx, cx), max(maxx, cx)
        miny, maxy = min(miny, cy), max(maxy, cy)

    trim_out = False
    for i, (x, y, pen, flag) in enumerate(recs):
        tx, ty = x - x0, -(y - y0)
        if i > 0 and pen != recs[i - 1][2]:
            e = take()
            if e[0] != "color":
                raise Bad("record %d: no colour change at the pen change (got %s)" % (i, e[0]))
            changes += 1
            if fmt == "jef":
                e = take()
                if e != ("stitch", 0, 0):
                    raise Bad("record %d: JEF colour change not followed by a zero move" % i)
        kind = "jump" if flag in (1, 2, 3) else "stitch"
        limit = jlim if kind == "jump" else slim
        if fmt == "dst" and flag == 2:
            while (cx, cy) != (tx, ty):
                move(take(), "jump", limit)
            e = take()
            if e != ("jump", 13, -1):
                raise Bad("record %d: DST trim does not start with the jump +13,-1 (got %r)" % (i, e))
            cx, cy = cx + 13, cy - 1
            trim_out = True
            if i + 1 >= len(recs) or recs[i + 1][3] != 3:
                # A trim start without its second half is taken back at once.
                e = take()
                if e != ("jump", -13, 1):
                    raise Bad("record %d: lone DST trim start not taken back (got %r)" % (i, e))
                cx, cy = cx - 13, cy + 1
                trim_out = False
            continue
        if fmt == "dst" and flag == 3 and trim_out:
            e = take()
            if e != ("jump", -13, 1):
                raise Bad("record %d: DST trim does not jump back -13,+1 (got %r)" % (i, e))
            cx, cy = cx - 13, cy + 1
            trim_out = False
            if (cx, cy) != (tx, ty):
                raise Bad("record %d: DST trim pair away from its stitch" % i)
            continue
        if trim_out:
            raise Bad("record %d: DST trim not taken back" % i)
        if fmt != "10o":
            # A format that writes every record as a move (10O drops the
            # zero moves, which look like its jump brackets).
            move(take(), kind, limit)
        while (cx, cy) != (tx, ty):
            move(take(), kind, limit)
    if trim_out:
        raise Bad("DST trim not taken back at the end")
    rest = events[k:]
    if fmt in ("dst", "jef", "ksm", "10o"):
        if rest != [("end", 0, 0)]:
            raise Bad("after the last record: %r (expected the end mark only)" % rest[:5])
    elif rest:
        raise Bad("after the last record: %r" % rest[:5])

    if fmt == "dst":
        n_records = sum(1 for e in events if e[0] != "end")
        if int(fields["ST"]) != n_records:
            raise Bad("ST: %s, records %d" % (fields["ST"], n_records))
        if int(fields["CO"]) != changes:
            raise Bad("CO: %s, colour changes %d" % (fields["CO"], changes))
        # The extents of the design's own positions (the trim excursion aside).
        pts = [(r[0] - x0, -(r[1] - y0)) for r in recs]
        ex = (max(0, max(p[0] for p in pts)), min(0, min(p[0] for p in pts)),
              max(0, max(p[1] for p in pts)), min(0, min(p[1] for p in pts)))
        got = (int(fields["+X"]), int(fields["-X"]), int(fields["+Y"]), int(fields["-Y"]))
        if got != ex:
            raise Bad("DST extents %r, expected %r" % (got, ex))
    if fmt == "jef":
        runs = 1 + changes
        if fields["ncol"] != runs:
            raise Bad("JEF colour count %d, colour blocks %d" % (fields["ncol"], runs))
        if any(not (1 <= c <= 78) for c in fields["colours"]):
            raise Bad("JEF colour index outside the chart: %r" % fields["colours"])
        pts = [(r[0] - x0, -(r[1] - y0)) for r in recs]
        ex = (abs(min(0, min(p[0] for p in pts))), abs(min(0, min(p[1] for p in pts))),
              max(0, max(p[0] for p in pts)), max(0, max(p[1] for p in pts)))
        if tuple(fields["ext"]) != ex:
            raise Bad("JEF extents %r, expected %r" % (fields["ext"], ex))
    return changes


def main():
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
    except Bad as e:
        print("BAD", e)
        return 1
    print("OK", len(events), "events", changes, "colour changes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
