#!/usr/bin/env python3
"""Valid pictures in forms that common programs write, written from the
formats' descriptions with python's own modules, and the picture each holds.

  picture_forms.py make FORM OUT [W H]   writes the file and prints the
                                         picture it holds
  picture_forms.py forms                 the forms, one a line

The picture printed: "W H indexed N" (a colour table of N colours) or
"W H colour", then every pixel's colour as 0xRRGGBB hex, row by row from
the top.

Forms:
  bmp-v5-rle8   BITMAPV5HEADER, 8 bits, run-length encoded (encoded runs and
                absolute runs), a table of the colours used: an image
                converter's default for a picture of few colours
  bmp-v4-rle8   the same with BITMAPV4HEADER
  bmp-v3-rle8   the same with the 40-byte header
  bmp-v5-rle8-runs  the same, of a picture in runs of five pixels (every
                row starts with an encoded run)
  bmp-v5-rle4   BITMAPV5HEADER, 4 bits, run-length encoded
  bmp-v5-8      BITMAPV5HEADER, 8 bits, no compression, bottom-up
  bmp-v4-8-top  BITMAPV4HEADER, 8 bits, top-down
  bmp-v5-24     BITMAPV5HEADER, 24 bits
  bmp-v4-32     BITMAPV4HEADER, 32 bits in bit fields with an alpha mask
                (the colours are the picture, whatever the alpha)
  bmp-v5-1      BITMAPV5HEADER, 1 bit, the darker colour first
  bmp-v3-1      the 40-byte header, 1 bit, the darker colour first
  bmp-v3-rle4   the 40-byte header, 4 bits, run-length encoded
  bmp-v3-8      the 40-byte header, 8 bits, no compression, 200 colours
  pgm16         binary PGM of maxval 65535 (two bytes a sample, big-endian)
  pgm16-plain   plain (text) PGM of maxval 1000
  pgm1000       binary PGM of maxval 1000
  psd-indexed   an indexed-colour PSD as an image converter writes it: the
                colour table, a resolution resource, one layer with its
                channel in run lengths, the merged picture in run lengths
  psd-indexed-raw  an indexed-colour PSD without layers, raw rows
  psb-indexed   the large-document form (version 2) of psd-indexed
"""
import struct
import sys


def palette(n):
    return [((i * 37) % 256, (i * 91) % 256, (i * 53 + 20) % 256) for i in range(n)]


def index_grid(w, h, n, runs=False):
    if runs:
        return [[(x // 5 + y) % n for x in range(w)] for y in range(h)]
    return [[(x * 3 + y * 5 + (x // 4) * (y // 3)) % n for x in range(w)] for y in range(h)]


def colour_grid(w, h):
    return [[((x * 40) % 256, (y * 70) % 256, ((x + y) * 30) % 256) for x in range(w)] for y in range(h)]


def print_picture(w, h, colours, indexed=None):
    head = f'{w} {h} ' + (f'indexed {indexed}' if indexed else 'colour')
    print(head)
    for row in colours:
        print(' '.join('%06x' % ((r << 16) | (g << 8) | b) for r, g, b in row))


# --- BMP ---------------------------------------------------------------

def rle_rows(rows, w, four):
    """Run-length encoding of 8-bit (or 4-bit) rows, bottom row first: runs of
    one value as encoded runs, three or more values that differ in a row as
    an absolute run (padded to a whole 16-bit word), each row ended by 0 0,
    the picture by 0 1."""
    out = bytearray()
    for r in rows:
        x = 0
        while x < w:
            n = 1
            while x + n < w and n < 255 and r[x + n] == r[x]:
                n += 1
            if n >= 2 or w - x < 3:
                out += bytes([n, (r[x] << 4) | r[x] if four else r[x]])
                x += n
                continue
            m = 1
            while x + m < w and m < 255 and r[x + m] != r[x + m - 1] and (x + m + 1 >= w or r[x + m + 1] != r[x + m]):
                m += 1
            if m < 3:
                out += bytes([1, (r[x] << 4) | r[x] if four else r[x]])
                x += 1
                continue
            run = r[x:x + m]
            if four:
                body = bytes(((run[i] << 4) | (run[i + 1] if i + 1 < m else 0)) for i in range(0, m, 2))
            else:
                body = bytes(run)
            out += bytes([0, m]) + body + (b'\0' if len(body) % 2 else b'')
            x += m
        out += b'\0\0'
    return bytes(out[:-2] + b'\0\1')


def bmp_file(w, h, bits, compression, header, rows_bottom_up, table=(), top_down=False, masks=None):
    """A BMP: rows_bottom_up are the stored rows as bytes (or the encoded data
    when compression is 1 or 2)."""
    if compression in (1, 2):
        data = rows_bottom_up
    else:
        data = b''.join(r + b'\0' * ((-len(r)) % 4) for r in rows_bottom_up)
    info = struct.pack('<IiiHHIIiiII', header, w, -h if top_down else h, 1, bits, compression, len(data),
                       2835, 2835, len(table), len(table))
    if header >= 108:
        red, green, blue, alpha = masks or (0, 0, 0, 0)
        info += struct.pack('<IIII', red, green, blue, alpha)
        info += struct.pack('<I', 0x73524742) + b'\0' * 36 + b'\0' * 12   # sRGB, no end points or gamma
        if header == 124:
            info += struct.pack('<IIII', 4, 0, 0, 0)                     # intent, no profile
    elif compression == 3:
        info += struct.pack('<III', *masks[:3])
    colours = b''.join(bytes([b, g, r, 0]) for r, g, b in table)
    offset = 14 + len(info) + len(colours)
    return b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + colours + data


def bmp_indexed(w, h, bits, compression, header, n, top_down=False, runs=False):
    table = palette(n)
    grid = index_grid(w, h, n, runs)
    stored = grid if top_down else grid[::-1]
    if compression in (1, 2):
        data = rle_rows(stored, w, compression == 2)
    elif bits == 8:
        data = [bytes(r) for r in stored]
    elif bits == 4:
        data = [bytes(((r[i] << 4) | (r[i + 1] if i + 1 < w else 0)) for i in range(0, w, 2)) for r in stored]
    else:
        data = []
        for r in stored:
            row = bytearray((w + 7) // 8)
            for i, v in enumerate(r):
                if v:
                    row[i // 8] |= 0x80 >> (i % 8)
            data.append(bytes(row))
    out = bmp_file(w, h, bits, compression, header, data, table, top_down)
    return out, [[table[v] for v in row] for row in grid], n


def make_bmp(form, w, h):
    parts = form.split('-')
    header = {'v3': 40, 'v4': 108, 'v5': 124}[parts[1]]
    kind = parts[2]
    if kind == 'rle8':
        return bmp_indexed(w, h, 8, 1, header, 20, runs=parts[-1] == 'runs')
    if kind == 'rle4':
        return bmp_indexed(w, h, 4, 2, header, 9)
    if kind == '8':
        return bmp_indexed(w, h, 8, 0, header, 200, top_down=parts[-1] == 'top')
    if kind == '1':
        # The darker colour first: a reader that puts the lighter first must
        # still give these colours.
        out, colours, _ = bmp_indexed(w, h, 1, 0, header, 2)
        return out, colours, 2
    grid = colour_grid(w, h)
    if kind == '24':
        rows = [b''.join(bytes([b, g, r]) for r, g, b in row) for row in grid[::-1]]
        return bmp_file(w, h, 24, 0, header, rows), grid, None
    if kind == '32':
        rows = [b''.join(bytes([b, g, r, (x * 50) % 256]) for x, (r, g, b) in enumerate(row)) for row in grid[::-1]]
        return bmp_file(w, h, 32, 3, header, rows, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)), grid, None
    raise SystemExit('unknown form ' + form)


# --- PGM ---------------------------------------------------------------

def make_pgm(form, w, h):
    maxval = 65535 if form == 'pgm16' else 1000
    samples = [[(x * 7919 + y * 104729) % (maxval + 1) for x in range(w)] for y in range(h)]
    if form == 'pgm16-plain':
        body = '\n'.join(' '.join(str(v) for v in row) for row in samples)
        out = f'P2\n# plain grey\n{w} {h}\n{maxval}\n{body}\n'.encode()
    else:
        out = f'P5\n{w} {h}\n{maxval}\n'.encode() + b''.join(struct.pack('>H', v) for row in samples for v in row)
    # The grey level of a sample: maxval is white, scaled to 255 and rounded.
    greys = [[(v * 255 + maxval // 2) // maxval for v in row] for row in samples]
    return out, [[(g, g, g) for g in row] for row in greys], 256


# --- PSD ---------------------------------------------------------------

def packbits(row):
    """PackBits of one row: runs of 3 or more as a repeat, the rest literal."""
    out = bytearray()
    i = 0
    n = len(row)
    while i < n:
        run = 1
        while i + run < n and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 3:
            out += bytes([257 - run, row[i]])
            i += run
            continue
        j = i
        while j < n and j - i < 128 and not (j + 2 < n and row[j] == row[j + 1] == row[j + 2]):
            j += 1
        out += bytes([j - i - 1]) + bytes(row[i:j])
        i = j
    return bytes(out)


def psd_channel(rows, version, rle):
    """One channel's data: its compression, then (run lengths) the byte count
    of each row and the rows."""
    if not rle:
        return struct.pack('>H', 0) + b''.join(bytes(r) for r in rows)
    packed = [packbits(r) for r in rows]
    counts = b''.join(struct.pack('>H' if version == 1 else '>I', len(p)) for p in packed)
    return struct.pack('>H', 1) + counts + b''.join(packed)


def make_psd(form, w, h):
    version = 2 if form.startswith('psb') else 1
    n = 20
    table = palette(n)
    grid = index_grid(w, h, n)
    out = b'8BPS' + struct.pack('>H', version) + b'\0' * 6 + struct.pack('>HIIHH', 1, h, w, 8, 2)
    reds = bytes(c[0] for c in table) + b'\0' * (256 - n)
    greens = bytes(c[1] for c in table) + b'\0' * (256 - n)
    blues = bytes(c[2] for c in table) + b'\0' * (256 - n)
    out += struct.pack('>I', 768) + reds + greens + blues
    layered = form != 'psd-indexed-raw'
    if layered:
        # The resolution resource (72 dots per inch) and the count of colours
        # of the table.
        res = b'8BIM' + struct.pack('>H', 0x03ED) + b'\0\0' + struct.pack('>I', 16)
        res += struct.pack('>IHHIHH', 72 << 16, 1, 1, 72 << 16, 1, 1)
        res += b'8BIM' + struct.pack('>H', 0x0416) + b'\0\0' + struct.pack('>I', 2) + struct.pack('>H', n)
        out += struct.pack('>I', len(res)) + res
        channel = psd_channel(grid, version, True)
        size = '>I' if version == 1 else '>Q'
        record = struct.pack('>iiiiH', 0, 0, h, w, 1)
        record += struct.pack('>h', 0) + struct.pack(size, len(channel))
        record += b'8BIM' + b'norm' + struct.pack('>BBBB', 255, 0, 0, 0)
        name = b'\x07Layer 1'
        name += b'\0' * ((-len(name)) % 4)
        extra = struct.pack('>I', 0) + struct.pack('>I', 0) + name
        record += struct.pack('>I', len(extra)) + extra
        layer_info = struct.pack('>h', 1) + record + channel
        layer_info += b'\0' * ((-len(layer_info)) % 2)
        layers = struct.pack(size, len(layer_info)) + layer_info + struct.pack('>I', 0)   # no global mask
        out += struct.pack(size, len(layers)) + layers
    else:
        out += struct.pack('>I', 0) + struct.pack('>I', 0)
    out += psd_channel(grid, version, layered)
    return out, [[table[v] for v in row] for row in grid], 256


FORMS = ['bmp-v5-rle8', 'bmp-v5-rle8-runs', 'bmp-v4-rle8', 'bmp-v3-rle8', 'bmp-v5-rle4', 'bmp-v5-8', 'bmp-v4-8-top', 'bmp-v5-24',
         'bmp-v4-32', 'bmp-v5-1', 'bmp-v3-1', 'bmp-v3-rle4', 'bmp-v3-8', 'pgm16', 'pgm16-plain', 'pgm1000', 'psd-indexed', 'psd-indexed-raw',
         'psb-indexed']


def main():
    args = sys.argv[1:]
    if args == ['forms']:
        print('\n'.join(FORMS))
        return
    if len(args) not in (3, 5) or args[0] != 'make' or args[1] not in FORMS:
        raise SystemExit(__doc__)
    form, path = args[1], args[2]
    w, h = (int(args[3]), int(args[4])) if len(args) == 5 else (24, 16)
    maker = make_bmp if form.startswith('bmp') else make_pgm if form.startswith('pgm') else make_psd
    data, colours, indexed = maker(form, w, h)
    with open(path, 'wb') as f:
        f.write(data)
    print_picture(w, h, colours, indexed)


if __name__ == '__main__':
    main()
