#!/usr/bin/env python3
"""An independent reader of the pictures the editor writes and reads, from
the file formats' own descriptions: BMP (uncompressed 8, 24 and 32 bits), PNG
(8-bit grey, RGB, RGBA and palette, not interlaced) and GIF (every frame,
LZW decoded, with its delay). It also predicts the pattern that a small
picture becomes: each pixel mapped onto the grid of n x n x n colours, pens
numbered as colours first occur in reading order, then the despeckle pass.

Usage:
  picture_check.py size FILE                  -> "W H"
  picture_check.py pixels FILE X,Y ...        -> "X,Y RRGGBB" per point (first frame)
  picture_check.py gifinfo FILE               -> "frames N" then "delay D" per frame
  picture_check.py framepixels FILE N X,Y ... -> "X,Y RRGGBB" per point of frame N
                                                  (0 the first) as it is shown
  picture_check.py p2p FILE LEVELS DESPECKLE  -> "W H PENS", then one line of
                                                  pen numbers per row
"""
import struct
import sys
import zlib


def read_bmp(data):
    if data[:2] != b"BM":
        raise ValueError("not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    hsize = struct.unpack_from("<I", data, 14)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    comp = struct.unpack_from("<I", data, 30)[0]
    if comp not in (0, 3):
        raise ValueError("compressed BMP")
    top_down = h < 0
    h = abs(h)
    palette = []
    if bpp <= 8:
        ncol = struct.unpack_from("<I", data, 46)[0] or (1 << bpp)
        p = 14 + hsize
        for i in range(ncol):
            b, g, r = data[p + 4 * i], data[p + 4 * i + 1], data[p + 4 * i + 2]
            palette.append((r, g, b))
    stride = ((w * bpp + 31) // 32) * 4
    rows = []
    for y in range(h):
        src = y if top_down else h - 1 - y
        row = data[offset + src * stride: offset + (src + 1) * stride]
        out = []
        for x in range(w):
            if bpp == 24:
                b, g, r = row[3 * x], row[3 * x + 1], row[3 * x + 2]
                out.append((r, g, b))
            elif bpp == 32:
                b, g, r = row[4 * x], row[4 * x + 1], row[4 * x + 2]
                out.append((r, g, b))
            elif bpp == 8:
                out.append(palette[row[x]])
            else:
                raise ValueError("unsupported depth %d" % bpp)
        rows.append(out)
    return w, h, [rows]


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    idat = b""
    palette = []
    while pos < len(data):
        n = struct.unpack_from(">I", data, pos)[0]
        kind = data[pos + 4: pos + 8]
        body = data[pos + 8: pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, inter = struct.unpack(">IIBBBBB", body)
            if depth != 8 or inter != 0:
                raise ValueError("unsupported PNG")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    bpp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    stride = w * bpp
    prev = bytearray(stride)
    rows = []
    p = 0
    for y in range(h):
        f = raw[p]
        line = bytearray(raw[p + 1: p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
        prev = line
        out = []
        for x in range(w):
            px = line[x * bpp:(x + 1) * bpp]
            if ctype in (0, 4):
                out.append((px[0], px[0], px[0]))
            elif ctype == 3:
                out.append(palette[px[0]])
            else:
                out.append((px[0], px[1], px[2]))
        rows.append(out)
    return w, h, [rows]


def lzw_decode(data, min_size, count):
    clear = 1 << min_size
    end = clear + 1
    size = min_size + 1
    table = [[i] for i in range(clear)] + [[], []]
    out = []
    prev = None
    bits = 0
    nbits = 0
    pos = 0
    while len(out) < count:
        while nbits < size and pos < len(data):
            bits |= data[pos] << nbits
            nbits += 8
            pos += 1
        if nbits < size:
            break
        code = bits & ((1 << size) - 1)
        bits >>= size
        nbits -= size
        if code == clear:
            table = [[i] for i in range(clear)] + [[], []]
            size = min_size + 1
            prev = None
            continue
        if code == end:
            break
        if code < len(table):
            entry = table[code]
            if prev is not None:
                table.append(prev + [entry[0]])
        elif prev is not None:
            entry = prev + [prev[0]]
            table.append(entry)
        else:
            raise ValueError("bad LZW code")
        out.extend(entry)
        prev = entry
        if len(table) == (1 << size) and size < 12:
            size += 1
    return out


def read_gif(data):
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("not a GIF")
    w, h, flags = struct.unpack_from("<HHB", data, 6)
    pos = 13
    gpal = []
    if flags & 0x80:
        n = 2 << (flags & 7)
        gpal = [tuple(data[pos + 3 * i: pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    canvas = [[(0, 0, 0)] * w for _ in range(h)]
    frames = []
    delays = []
    delay = 0
    # Graphic control of the next image: its transparent index (None when it
    # has none) and how its area is disposed of before the image after it.
    transparent = None
    disposal = 0
    while pos < len(data):
        b = data[pos]
        pos += 1
        if b == 0x3B:
            break
        if b == 0x21:
            label = data[pos]
            pos += 1
            if label == 0xF9:
                packed = data[pos + 1]
                delay = struct.unpack_from("<H", data, pos + 2)[0]
                transparent = data[pos + 4] if packed & 1 else None
                disposal = (packed >> 2) & 7
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        elif b == 0x2C:
            fx, fy, fw, fh, fl = struct.unpack_from("<HHHHB", data, pos)
            pos += 9
            pal = gpal
            if fl & 0x80:
                n = 2 << (fl & 7)
                pal = [tuple(data[pos + 3 * i: pos + 3 * i + 3]) for i in range(n)]
                pos += 3 * n
            min_size = data[pos]
            pos += 1
            chunk = b""
            while data[pos]:
                chunk += data[pos + 1: pos + 1 + data[pos]]
                pos += data[pos] + 1
            pos += 1
            idx = lzw_decode(chunk, min_size, fw * fh)
            if fl & 0x40:
                raise ValueError("interlaced GIF")
            frame = [row[:] for row in canvas]
            for y in range(fh):
                for x in range(fw):
                    k = y * fw + x
                    # A transparent pixel shows what the canvas holds.
                    if k < len(idx) and idx[k] != transparent and 0 <= fy + y < h and 0 <= fx + x < w:
                        frame[fy + y][fx + x] = pal[idx[k]]
            frames.append(frame)
            delays.append(delay)
            # Disposal 2 clears the image's area to the background colour,
            # 3 restores what was there before; 0 and 1 leave the image.
            if disposal == 2:
                back = gpal[data[11]] if gpal and data[11] < len(gpal) else (0, 0, 0)
                canvas = [row[:] for row in frame]
                for y in range(max(0, fy), min(h, fy + fh)):
                    for x in range(max(0, fx), min(w, fx + fw)):
                        canvas[y][x] = back
            elif disposal != 3:
                canvas = frame
            delay = 0
            transparent = None
            disposal = 0
        else:
            raise ValueError("bad GIF block")
    return w, h, frames, delays


def read_any(path):
    data = open(path, "rb").read()
    if data[:2] == b"BM":
        return read_bmp(data)
    if data[:4] == b"\x89PNG":
        return read_png(data)
    if data[:3] == b"GIF":
        w, h, frames, _ = read_gif(data)
        return w, h, frames
    raise ValueError("unknown picture format")


def despeckle(grid, w, h, mode):
    rings = {
        1: [(-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (0, 1), (1, 1)],
    }
    # Pair shapes: every cell of the covered cells' box grown by one, less the
    # covered cells.
    covered = {2: [(0, 0), (1, 0)], 3: [(0, 0), (0, 1)], 4: [(0, 0), (1, 1)], 5: [(0, 0), (-1, 1)]}
    for s, cells in covered.items():
        xs = [c[0] for c in cells]
        ys = [c[1] for c in cells]
        ring = []
        for dy in range(min(ys) - 1, max(ys) + 2):
            for dx in range(min(xs) - 1, max(xs) + 2):
                if (dx, dy) not in cells:
                    ring.append((dx, dy))
        rings[s] = ring

    def at(x, y):
        return grid[min(max(y, 1), h) - 1][min(max(x, 1), w) - 1]

    def isolated(s, x, y):
        v = at(x, y)
        return all(at(x + dx, y + dy) != v for dx, dy in rings[s])

    def replace(x, y):
        votes = []
        for dx, dy in rings[1]:
            v = at(x + dx, y + dy)
            for e in votes:
                if e[0] == v:
                    e[1] += 1
                    break
            else:
                votes.append([v, 1])
        best = max(e[1] for e in votes)
        grid[y - 1][x - 1] = next(e[0] for e in votes if e[1] == best)

    for x in range(1, w + 1):
        for y in range(1, h + 1):
            if mode & 1 and isolated(1, x, y):
                replace(x, y)
            if mode & 2:
                for s in (2, 3, 4, 5):
                    if isolated(s, x, y):
                        replace(x, y)
                        dx, dy = covered[s][1]
                        replace(x + dx, y + dy)


def p2p(path, n, mode):
    w, h, frames = read_any(path)
    rows = frames[0]
    pens = {}
    grid = []
    for y in range(h):
        line = []
        for x in range(w):
            r, g, b = rows[y][x]
            i = 1 + (r * n // 256) + (g * n // 256) * n + (b * n // 256) * n * n
            if i not in pens:
                pens[i] = len(pens) + 1
            line.append(pens[i])
        grid.append(line)
    if mode:
        despeckle(grid, w, h, mode)
    print(w, h, len(pens))
    for line in grid:
        print(" ".join(str(v) for v in line))


def main():
    cmd = sys.argv[1]
    if cmd == "size":
        w, h, _ = read_any(sys.argv[2])
        print(w, h)
    elif cmd == "pixels":
        w, h, frames = read_any(sys.argv[2])
        for point in sys.argv[3:]:
            x, y = (int(v) for v in point.split(","))
            r, g, b = frames[0][y][x]
            print("%d,%d %02X%02X%02X" % (x, y, r, g, b))
    elif cmd == "framepixels":
        w, h, frames, _ = read_gif(open(sys.argv[2], "rb").read())
        frame = frames[int(sys.argv[3])]
        for point in sys.argv[4:]:
            x, y = (int(v) for v in point.split(","))
            r, g, b = frame[y][x]
            print("%d,%d %02X%02X%02X" % (x, y, r, g, b))
    elif cmd == "gifinfo":
        w, h, frames, delays = read_gif(open(sys.argv[2], "rb").read())
        print("frames", len(frames))
        for d in delays:
            print("delay", d)
    elif cmd == "p2p":
        p2p(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main()
