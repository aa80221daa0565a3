#!/usr/bin/env python3
"""Independent checks of pictures drawn by the drawing layer.

The pictures arrive as binary PPM files (P6). Each command recomputes what the
picture must hold from first principles and exits 0 when it matches, 1 (with
the first differences on stdout) when it does not.

  halftone SRC DST
      DST must be SRC scaled by area averaging: each target pixel is the
      average of the source area it covers, every source pixel weighted by
      the part of it that falls on the target pixel, rounded half up.

  polygon PIC MODE INSIDE_RGB X1,Y1 X2,Y2 ...
      PIC shows a polygon filled in INSIDE_RGB (hex RRGGBB) on anything else,
      without an outline. A pixel (x, y) is inside when the point (x, y)
      lies inside the polygon by MODE (alternate: odd crossings, winding:
      non-zero winding), points on a left or top edge counting as inside and
      on a right or bottom edge as outside.
"""
import sys
from fractions import Fraction


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # Header: magic, width, height, maxval, separated by whitespace/comments.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("not a P6 picture with 8-bit channels: %s" % path)
    w, h = int(fields[1]), int(fields[2])
    px = data[pos:pos + w * h * 3]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            i = (y * w + x) * 3
            row.append((px[i], px[i + 1], px[i + 2]))
        rows.append(row)
    return w, h, rows


def weights(d, s):
    """For each of d target pixels, the (source index, covered fraction) list."""
    out = []
    for i in range(d):
        lo, hi = Fraction(i * s, d), Fraction((i + 1) * s, d)
        taps = []
        j = int(lo)
        while j < hi and j < s:
            a, b = max(lo, Fraction(j)), min(hi, Fraction(j + 1))
            if b > a:
                taps.append((j, b - a))
            j += 1
        out.append(taps)
    return out


def halftone(src_path, dst_path):
    sw, sh, src = read_ppm(src_path)
    dw, dh, dst = read_ppm(dst_path)
    wx, wy = weights(dw, sw), weights(dh, sh)
    bad = []
    for y in range(dh):
        for x in range(dw):
            total = Fraction(0)
            sums = [Fraction(0)] * 3
            for (sy, fy) in wy[y]:
                for (sx, fx) in wx[x]:
                    f = fx * fy
                    total += f
                    for c in range(3):
                        sums[c] += f * src[sy][sx][c]
            want = tuple(int((sums[c] / total) + Fraction(1, 2)) for c in range(3))
            if want != dst[y][x]:
                bad.append((x, y, want, dst[y][x]))
    for b in bad[:10]:
        print("pixel %d,%d: want %s, got %s" % b)
    return 0 if not bad else 1


def polygon(pic_path, mode, inside_hex, points):
    w, h, pic = read_ppm(pic_path)
    inside = (int(inside_hex[0:2], 16), int(inside_hex[2:4], 16), int(inside_hex[4:6], 16))
    pts = [tuple(int(v) for v in p.split(",")) for p in points]
    bad = []
    for y in range(h):
        for x in range(w):
            # Crossings of the ray to the right from (x, y) with half-open edges
            # [ymin, ymax); a crossing exactly at x counts (left edge inside).
            wind = 0
            count = 0
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if y0 == y1:
                    continue
                up = y0 < y1
                ya, yb = (y0, y1) if up else (y1, y0)
                if not (ya <= y < yb):
                    continue
                xa, xb = (x0, x1) if up else (x1, x0)
                cross = Fraction(xa) + Fraction((y - ya) * (xb - xa), yb - ya)
                if cross > x:
                    count += 1
                    wind += 1 if up else -1
            ins = (count % 2 == 1) if mode == "alternate" else (wind != 0)
            got = pic[y][x] == inside
            if ins != got:
                bad.append((x, y, ins, got))
    for b in bad[:10]:
        print("pixel %d,%d: inside %s, drawn %s" % b)
    return 0 if not bad else 1


def main(argv):
    if len(argv) >= 3 and argv[0] == "halftone":
        return halftone(argv[1], argv[2])
    if len(argv) >= 5 and argv[0] == "polygon":
        return polygon(argv[1], argv[2], argv[3], argv[4:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
