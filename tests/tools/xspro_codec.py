#!/usr/bin/env python3
"""XSPro pattern files (.xsp/.xsu/.xsm), written from the format description.

  xspro_codec.py encode DESC.json OUT   build a file from a description
  xspro_codec.py decode FILE OUT.json   decode a file into a description

Description (JSON): V, L, S (version byte, version code, sub-version),
thumb [w, h] (encode writes zero pixels), W, H, colours (220 ints), texts
(219 strings, pens 1..219), cells (H rows of W entries: null for empty, else
[t, bytes...] as stored on encode / [TL, TR, BL, BR] quarters on decode),
back ([x1, y1, x2, y2, g, pen_or_null] stored on encode; half-cell
[x1, y1, x2, y2, pen] on decode), points ([kind, x, y, pen] as stored),
notes (list of strings), font (string or null).
"""
import json
import struct
import sys


def real48(b):
    if b[0] == 0:
        return 0.0
    m = 0.0
    for i in range(1, 5):
        m = (b[i] + m) / 256.0
    m = ((b[5] & 0x7F) + m) / 128.0 + 1.0
    v = 2.0 ** (b[0] - 129) * m
    return -v if b[5] & 0x80 else v


def block31(first):
    return struct.pack('<iHHiiiiiHB', first, 3, 10, 0, 0x808080, 0x808080, 10, 10, 5, 0)


def encode(d):
    out = bytearray()
    out += struct.pack('<BIB', int(d['V']), int(d['L']) & 0xFFFFFFFF, int(d['S']))
    out += block31(0x04B50EA0)
    tw, th = d.get('thumb', [0, 0])
    out += struct.pack('<ii', tw, th) + bytes(4 * tw * th)
    out += bytes(30)
    out += struct.pack('<ii', d['W'], d['H'])
    out += block31(0)
    cols = d.get('colours', [0xFFFFFF] * 220)
    for c in cols:
        out += struct.pack('<I', int(c) & 0xFFFFFFFF)
    texts = d.get('texts', ['Unused'] * 219)
    for t in texts:
        raw = t.encode('cp1252')[:28]
        out += raw + b' ' * (28 - len(raw)) + bytes(3)
    if d['V'] == 133:
        out += struct.pack('<I', 0x64000000) * 220
    for row in d['cells']:
        for c in row:
            out += bytes([0xFF]) if c is None else bytes(c)
    back = d.get('back', [])
    out += struct.pack('<i', len(back))
    for x1, y1, x2, y2, g, pen in back:
        out += struct.pack('<hhhhB', x1, y1, x2, y2, g)
        if d['V'] == 133:
            out += b'\x01'
        if g == 0xFD:
            out += bytes([pen])
    pts = d.get('points', [])
    out += struct.pack('<i', len(pts))
    for kind, x, y, pen in pts:
        out += struct.pack('<BiiiiB', kind, x, y, 2, 2, pen)
    if d['V'] == 133:
        out += bytes(4)
    out += b''.join(struct.pack('<h', i) for i in range(1, 220))
    notes = d.get('notes', [])
    out += struct.pack('<i', len(notes))
    for n in notes:
        raw = n.encode('cp1252')
        out += bytes([len(raw)]) + raw
    if d.get('font') is not None:
        raw = d['font'].encode('cp1252')
        out += bytes([len(raw)]) + raw
    return bytes(out)


class Rd:
    def __init__(self, b):
        self.b, self.p = b, 0

    def take(self, n):
        if n < 0 or self.p + n > len(self.b):
            raise ValueError('past end at %d (+%d)' % (self.p, n))
        r = self.b[self.p:self.p + n]
        self.p += n
        return r

    def u8(self):
        return self.take(1)[0]

    def i16(self):
        return struct.unpack('<h', self.take(2))[0]

    def i32(self):
        return struct.unpack('<i', self.take(4))[0]

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]


def quarters(t, p):
    """(TL, TR, BL, BR) of a cell record."""
    if t == 0:
        return (p[0], p[0], p[0], p[0]) if p[0] == p[1] else (0, p[0], p[1], 0)
    if t == 1:
        return (p[0], p[0], p[0], p[0]) if p[0] == p[1] else (p[0], 0, 0, p[1])
    if t == 2:
        return (p[0], p[1], p[1], p[0])
    return (p[0], p[1], p[3], p[2] - 3)


def decode(b):
    r = Rd(b)
    d = {'R': real48(b[:6])}
    d['V'], d['L'], d['S'] = r.u8(), r.u32(), r.u8()
    d['header_block'] = r.take(31).hex()
    tw, th = r.i32(), r.i32()
    d['thumb'] = [tw, th]
    px = r.take(4 * tw * th)
    d['thumb_top_bytes_zero'] = all(px[i] == 0 for i in range(3, len(px), 4))
    # pixel (x, y) is stored column by column
    d['thumb_pixel'] = lambda x, y: struct.unpack_from('<I', px, 4 * (x * th + y))[0]
    d['block30'] = r.take(30).hex()
    d['W'], d['H'] = r.i32(), r.i32()
    d['block31'] = r.take(31).hex()
    d['colours'] = [r.u32() for _ in range(220)]
    texts = []
    for _ in range(219):
        t = r.take(28)
        texts.append(t.split(b'\0')[0].decode('cp1252').strip())
        r.take(3)
    d['texts'] = texts
    if d['V'] == 133:
        d['table880'] = list(struct.unpack('<220I', r.take(880)))
    cells = []
    for _ in range(d['H']):
        row = []
        for _ in range(d['W']):
            t = r.u8()
            if t == 0xFF:
                row.append(None)
            elif t <= 2:
                row.append(list(quarters(t, r.take(2))))
            else:
                p = r.take(4)
                if p[2] < 3:
                    raise ValueError('bad five-byte cell')
                row.append(list(quarters(t, p)))
        cells.append(row)
    d['cells'] = cells
    back = []
    for _ in range(r.i32()):
        x1, y1, x2, y2 = r.i16(), r.i16(), r.i16(), r.i16()
        g = r.u8()
        if d['V'] == 133:
            r.u8()
        if g == 0xFD:
            back.append([x1, y1, x2, y2, r.u8()])
        else:
            back.append([2 * x1, 2 * y1, 2 * x2, 2 * y2, g])
    d['back'] = back
    knots, beads = [], []
    kk = {3: (0, 0), 24: (1, 0), 25: (0, 1), 26: (1, 1)}
    bk = {4: (0, 0), 5: (1, 0), 6: (0, 1), 7: (1, 1)}
    for _ in range(r.i32()):
        kind, x, y = r.u8(), r.i32(), r.i32()
        r.take(8)
        pen = r.u8()
        if kind in kk:
            knots.append([2 * x + kk[kind][0], 2 * y + kk[kind][1], pen])
        elif kind in bk:
            beads.append([2 * x + bk[kind][0], 2 * y + bk[kind][1], pen])
    d['knots'], d['beads'] = knots, beads
    if d['V'] == 133:
        r.take(4)
    d['ints438'] = list(struct.unpack('<219h', r.take(438)))
    notes = []
    for _ in range(r.i32()):
        n = r.u8()
        notes.append(r.take(n).decode('cp1252'))
    d['notes'] = notes
    d['font'] = None
    if d['R'] > 14.205:
        n = r.u8()
        d['font'] = r.take(n).decode('cp1252')
    d['trailing'] = len(b) - r.p
    return d


def main():
    if sys.argv[1] == 'encode':
        with open(sys.argv[2]) as f:
            d = json.load(f)
        with open(sys.argv[3], 'wb') as f:
            f.write(encode(d))
    elif sys.argv[1] == 'decode':
        with open(sys.argv[2], 'rb') as f:
            d = decode(f.read())
        pix = d.pop('thumb_pixel')
        tw, th = d['thumb']
        d['thumb_corner'] = pix(0, 0) if tw and th else None
        d['thumb_column0'] = [pix(0, y) for y in range(th)] if tw else []
        with open(sys.argv[3], 'w') as f:
            json.dump(d, f)
    else:
        sys.exit('usage')


if __name__ == '__main__':
    main()
