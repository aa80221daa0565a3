#!/usr/bin/env python3
"""Makes the preview strip of the PDF sheet dialog (GUI folder, MyPdf.png).

Nine small pictures of a sheet's first page side by side, one per colour
style, each 200 x 282 pixels (the dialog's preview frame): the page in the
style's background colour inside a white margin, the rounded frame line in
the style's line colour, a title and an information line as bars in the
text colour, a coloured chart with its grid, and three key rows.

The style rows (background, text, line) are the sheet's, as 0xBBGGRR.

Usage: make_pdf_preview.py [output file]   (default: resources/GUI/MyPdf.png
beside this tool's folder)
"""
import os
import struct
import sys
import zlib

STYLES = [
    (0xFFFFFF, 0x000000, 0x808080), (0xC0C0C0, 0x000000, 0x808080), (0x000000, 0xFFFFFF, 0xC0C0C0),
    (0xFFFFC0, 0x800000, 0xC08000), (0xC0C0FF, 0x0000A0, 0x000080), (0xC0FFC0, 0x005000, 0x008000),
    (0xC0FFFF, 0x004040, 0x008080), (0xFFC0FF, 0x500050, 0x800080), (0xFFC0C0, 0x500000, 0x800000),
]
W, H = 200, 282
CHART = [(0x3A9A48,), (0x8A2E86,), (0xC8C4A6,)]


def rgb(bgr):
    return (bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)


def page(style):
    back, text, line = (rgb(c) for c in STYLES[style])
    px = [[(255, 255, 255)] * W for _ in range(H)]

    def fill(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            row = px[y]
            for x in range(max(0, x0), min(W, x1)):
                row[x] = c

    m, r = 8, 6
    # Background inside the margin, with rounded corners, and its frame line.
    for y in range(m, H - m):
        for x in range(m, W - m):
            dx = max(m + r - x, x - (W - m - 1 - r), 0)
            dy = max(m + r - y, y - (H - m - 1 - r), 0)
            d2 = dx * dx + dy * dy
            if d2 <= r * r:
                px[y][x] = line if d2 > (r - 1) * (r - 1) else back
        for x in (m, W - m - 1):
            if m + r <= y < H - m - r:
                px[y][x] = line
    for x in range(m + r, W - m - r):
        px[m][x] = line
        px[H - m - 1][x] = line
    # Title and information line.
    fill(70, 22, 130, 28, text)
    fill(36, 34, 164, 37, text)
    # The chart: three colour areas and a grid.
    cx0, cy0, cx1, cy1 = 24, 48, 176, 128
    fill(cx0, cy0, 100, cy1, rgb(CHART[0][0]))
    fill(100, cy0, cx1, 88, rgb(CHART[1][0]))
    fill(100, 88, cx1, cy1, rgb(CHART[2][0]))
    for x in range(cx0, cx1 + 1, 8):
        fill(x, cy0, x + 1, cy1, (255, 255, 255))
    for y in range(cy0, cy1 + 1, 8):
        fill(cx0, y, cx1, y + 1, (255, 255, 255))
    # Key rows: swatch, symbol box, text.
    for i, c in enumerate(CHART):
        y = 140 + i * 10
        fill(24, y, 44, y + 7, rgb(c[0]))
        fill(48, y, 55, y + 7, text)
        fill(49, y + 1, 54, y + 6, back)
        fill(60, y + 2, 110, y + 5, text)
    # Page number.
    fill(96, H - 20, 104, H - 17, text)
    return px


def png(rows, width, height):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "GUI", "MyPdf.png")
    pages = [page(s) for s in range(len(STYLES))]
    rows = [sum((p[y] for p in pages), []) for y in range(H)]
    with open(out, "wb") as f:
        f.write(png(rows, W * len(STYLES), H))


if __name__ == "__main__":
    main()
