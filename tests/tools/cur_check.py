#!/usr/bin/env python3
"""An independent reader of Windows cursor files (.cur), from the format's
description: an icon directory (reserved 0, type 2 for cursors, image count),
16-byte entries (width, height, colour count, reserved, hot spot x and y,
image size, image offset), and each image either a PNG or a
BITMAPINFOHEADER (height counting the XOR and the AND picture) followed by a
palette for 1, 4 and 8 bits, the XOR rows and the 1-bit AND mask, all rows
bottom-up and padded to 4 bytes.

Usage:
  cur_check.py FILE ...   -> one line per file: "NAME W H HOTX HOTY VISIBLE"
                             (VISIBLE the count of drawn pixels of the first
                             image); exit status 1 and a message on the first
                             file that breaks a rule:
                             - the header and the entries as above, the image
                               inside the file;
                             - the hot spot inside the picture;
                             - at least one drawn pixel, and one within two
                               pixels of the hot spot.
"""
import os
import struct
import sys


class Bad(Exception):
    pass


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 6:
        raise Bad("shorter than the header")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 2:
        raise Bad("not a cursor (reserved %d, type %d)" % (reserved, kind))
    if count < 1 or len(data) < 6 + 16 * count:
        raise Bad("bad image count %d" % count)
    w, h, _colours, _res, hx, hy, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    w = w or 256
    h = h or 256
    if offset + size > len(data) or size < 40:
        raise Bad("image outside the file")
    img = data[offset:offset + size]
    if img[:8] == b"\x89PNG\r\n\x1a\n":
        raise Bad("PNG images are not read by this checker")
    hsize, bw, bh, planes, bpp = struct.unpack_from("<IiiHH", img, 0)
    compression = struct.unpack_from("<I", img, 16)[0]
    if hsize < 40 or bw != w or bh != 2 * h or planes != 1 or compression != 0:
        raise Bad("bad bitmap header (%d x %d, planes %d, compression %d)" % (bw, bh, planes, compression))
    if bpp not in (1, 4, 8, 24, 32):
        raise Bad("bad bit count %d" % bpp)
    pal = 0
    if bpp <= 8:
        used = struct.unpack_from("<I", img, 32)[0]
        pal = 4 * (used or (1 << bpp))
    xor_stride = ((w * bpp + 31) // 32) * 4
    and_stride = ((w + 31) // 32) * 4
    xor_at = hsize + pal
    and_at = xor_at + xor_stride * h
    if and_at + and_stride * h > len(img):
        raise Bad("pixel data shorter than the header says")
    has_alpha = bpp == 32 and any(img[xor_at + i * 4 + 3] for i in range(w * h))
    visible = set()
    for row in range(h):
        y = h - 1 - row   # bottom-up
        for x in range(w):
            masked = img[and_at + row * and_stride + x // 8] & (0x80 >> (x % 8))
            if has_alpha:
                # With an alpha channel, alpha decides what is drawn.
                drawn = img[xor_at + row * xor_stride + 4 * x + 3] >= 128
            else:
                drawn = not masked
            if drawn:
                visible.add((x, y))
    if not (0 <= hx < w and 0 <= hy < h):
        raise Bad("hot spot (%d, %d) outside the %d x %d picture" % (hx, hy, w, h))
    if not visible:
        raise Bad("nothing drawn")
    if not any(abs(x - hx) <= 2 and abs(y - hy) <= 2 for x, y in visible):
        raise Bad("hot spot (%d, %d) far from the drawing" % (hx, hy))
    return w, h, hx, hy, len(visible)


def main():
    for path in sys.argv[1:]:
        try:
            w, h, hx, hy, n = check(path)
        except (Bad, struct.error) as e:
            print("%s: %s" % (os.path.basename(path), e))
            sys.exit(1)
        print("%s %d %d %d %d %d" % (os.path.basename(path), w, h, hx, hy, n))


if __name__ == "__main__":
    main()
