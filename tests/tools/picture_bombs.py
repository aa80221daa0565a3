#!/usr/bin/env python3
"""Small picture files for the picture-limit tests, written from the formats'
descriptions with python's own modules.

  picture_bombs.py bomb KIND OUT     a few bytes whose headers announce a
                                     picture of billions of pixels
  picture_bombs.py small KIND OUT W H   a valid W x H picture (colour
                                     gradient) of the kind
  picture_bombs.py kinds             the bomb kinds, one a line
  picture_bombs.py hostile KIND OUT [BODY]   a file whose headers name the
                                     same parts many times over, loop or
                                     come in their thousands (BODY: a JPEG
                                     whose scan follows the headers)

Bomb kinds: gif (one 65535 x 65535 frame on an 8 x 8 screen), gif-tall
(a 43407 x 60875 frame), gif-comment (the huge frame after a comment
extension), gif-animated (a small first frame, then the huge one, each after
the extensions of an animation: the looping application block and a graphic
control block), png, jpeg, jpeg-thumb (a small frame whose Exif
thumbnail announces 65535 x 65535), jpeg-thumb-shared (thumbnails three
deep, the innermost named again from the outer Exif block, where its own
thumbnail, 65535 x 65535, is within reach), bmp, tiff, tiff-page2 (a small first page,
a huge second one), tga, psd, psd-layer (a small canvas, a huge layer), pcx,
ico (an icon entry holding a huge PNG), ppm.
Small kinds: gif, png, bmp, tiff, tga, psd, pcx, ico, ppm, pgm, pbm, pcd
(PhotoCD, always 768 x 512), tga-pcx (a Targa whose first bytes read as a
PCX header of 1 x 4 too: an image id of ten bytes, a colour map, rows of
colour indices, the version 2 footer; every index 0, colour 0 is
0x102030).
Hostile kinds (each of about 64 KB, the largest part the last one named):
jpeg-exif-nest (Exif thumbnails three deep, every directory of a level
naming the same inner JPEG; the innermost 300 x 200), jpeg-soi-run (Exif
directories naming thumbnails that start two bytes apart in a run of
start-of-image markers, so that every one of them reads the whole run),
jpeg-stray-run and jpeg-fill-run (the same with 400 thumbnails and 40,000
stray bytes, or fill bytes 0xFF, after the run),
tiff-loop (a chain of directories that comes back to its second one; the
second page 8 x 8), tiff-chain (2,000 directories, the last one 400 x 300),
tiff-scattered (of 130 KB: 2,000 directories whose chain jumps between the
two ends of the file, the last one 400 x 300),
gif-blocks (thousands of extension blocks of one-byte sub-blocks and of
frames, the last frame 300 x 200), ico-entries (4,000 entries naming one
6 x 4 picture, the last a 48 x 32 one), psd-layers (1,900 layers, the last
300 x 200).
"""
import struct
import sys
import zlib

BIG = 65535


# --- GIF ---------------------------------------------------------------

def gif_bomb(fw=BIG, fh=BIG):
    out = b'GIF89a' + struct.pack('<HHBBB', 8, 8, 0, 0, 0)        # no colour table
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, fw, fh, 0)      # image descriptor
    out += b'\x02'                                               # code size 2
    out += b'\x02\x44\x01' + b'\x00'                             # clear, end
    return out + b'\x3b'


def gif_extension(label, blocks):
    """An extension: the introducer, its label, its data sub-blocks (a length
    byte and that many bytes each) and the block terminator."""
    out = b'\x21' + bytes([label])
    for b in blocks:
        out += bytes([len(b)]) + b
    return out + b'\x00'


def gif_after_extensions(animated):
    out = b'GIF89a' + struct.pack('<HHBBB', 8, 8, 0, 0, 0)
    control = gif_extension(0xF9, [struct.pack('<BHB', 0, 10, 0)])
    if animated:
        out += gif_extension(0xFF, [b'NETSCAPE2.0', struct.pack('<BH', 1, 0)])
        out += control
        out += b'\x2c' + struct.pack('<HHHHB', 0, 0, 8, 8, 0) + gif_lzw([0] * 64, 2)
        out += control
    else:
        out += gif_extension(0xFE, [b'a comment of the kind that drawing programs leave'])
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, BIG, BIG, 0)
    out += b'\x02' + b'\x02\x44\x01' + b'\x00'
    return out + b'\x3b'


def gif_lzw(indices, code_size=8):
    """Codes of a fixed width: a clear code every few codes keeps the table
    from growing, which every decoder accepts."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    width = code_size + 1
    codes = []
    room = (1 << width) - (end + 1) - 1
    for i, v in enumerate(indices):
        if i % room == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(end)
    bits, nbits, data = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([code_size]) + bytes(blocks) + b'\x00'


def gif_small(w, h):
    palette = b''.join(bytes([i, 255 - i, (i * 7) & 255]) for i in range(256))
    out = b'GIF89a' + struct.pack('<HHBBB', w, h, 0xF7, 0, 0) + palette
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0)
    out += gif_lzw([(x + y) & 255 for y in range(h) for x in range(w)])
    return out + b'\x3b'


# --- PNG ---------------------------------------------------------------

def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(w, h, rows):
    out = b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    out += png_chunk(b'IDAT', zlib.compress(rows))
    return out + png_chunk(b'IEND', b'')


def png_small(w, h):
    rows = b''.join(b'\x00' + b''.join(bytes([x * 255 // max(w - 1, 1), y * 255 // max(h - 1, 1), 90])
                                       for x in range(w)) for y in range(h))
    return png(w, h, rows)


def png_bomb():
    return png(BIG, BIG, b'')


# --- JPEG --------------------------------------------------------------

def jpeg_sof(w, h):
    return b'\xff\xc0' + struct.pack('>HBHHB', 17, 8, h, w, 3) + b'\x01\x11\x00\x02\x11\x00\x03\x11\x00'


def jpeg_bomb():
    return b'\xff\xd8' + jpeg_sof(BIG, BIG) + b'\xff\xd9'


def jpeg_thumb_bomb():
    """Exif: a TIFF structure whose second directory names the thumbnail."""
    thumb = jpeg_bomb()
    # II, 42, directory 0 at 8 (no entries, next = 14), directory 1 at 14.
    tiff = b'II*\x00' + struct.pack('<I', 8)
    tiff += struct.pack('<H', 0) + struct.pack('<I', 14)
    entries = [(513, 4, 1, 14 + 2 + 24 + 4), (514, 4, 1, len(thumb))]
    tiff += struct.pack('<H', len(entries))
    for tag, typ, count, value in entries:
        tiff += struct.pack('<HHII', tag, typ, count, value)
    tiff += struct.pack('<I', 0) + thumb
    app1 = b'Exif\x00\x00' + tiff
    return b'\xff\xd8' + b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1 + jpeg_sof(8, 8) + b'\xff\xd9'


# --- BMP ---------------------------------------------------------------

def bmp(w, h, pixels_bgr_rows, bpp=24):
    row = ((w * bpp + 31) // 32) * 4
    data = b''.join(r + b'\x00' * (row - len(r)) for r in pixels_bgr_rows)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, len(data), 2835, 2835, 0, 0)
    head = b'BM' + struct.pack('<IHHI', 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def bmp_small(w, h):
    rows = [b''.join(bytes([90, y * 255 // max(h - 1, 1), x * 255 // max(w - 1, 1)]) for x in range(w))
            for y in reversed(range(h))]
    return bmp(w, h, rows)


def bmp_bomb():
    return bmp(60000, 60000, [], bpp=1)


# --- TIFF --------------------------------------------------------------

def tiff_dir(entries, next_offset):
    out = struct.pack('<H', len(entries))
    for tag, typ, count, value in sorted(entries):
        if typ == 3:
            out += struct.pack('<HHIHH', tag, typ, count, value, 0)
        else:
            out += struct.pack('<HHII', tag, typ, count, value)
    return out + struct.pack('<I', next_offset)


def tiff_gray_dir(w, h, strip_offset, next_offset):
    return tiff_dir([(256, 3, 1, w), (257, 3, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
                     (273, 4, 1, strip_offset), (277, 3, 1, 1), (278, 3, 1, h), (279, 4, 1, w * h)], next_offset)


def tiff_small(w, h, second=None):
    pixels = bytes(((x + y) * 7) & 255 for y in range(h) for x in range(w))
    first = 8 + len(pixels)
    size0 = 2 + 9 * 12 + 4
    next_offset = first + size0 if second else 0
    out = b'II*\x00' + struct.pack('<I', first) + pixels + tiff_gray_dir(w, h, 8, next_offset)
    if second:
        out += tiff_gray_dir(second[0], second[1], 8, 0)
    return out


def tiff_bomb():
    return b'II*\x00' + struct.pack('<I', 8) + tiff_gray_dir(BIG, BIG, 8, 0)


# --- Targa -------------------------------------------------------------

def tga(w, h, data):
    return struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0) + data


def tga_small(w, h):
    return tga(w, h, b''.join(bytes([90, y * 255 // max(h - 1, 1), x * 255 // max(w - 1, 1)])
                              for y in reversed(range(h)) for x in range(w)))


def tga_pcx(w, h):
    """The id length 0x0A, the colour-map type 1 and the image type 1 are a
    PCX maker, version and encoding; the PCX window's corners fall on the
    colour map's length and entry size (0, 6145) and the Targa origin
    (0, 6148)."""
    head = struct.pack('<BBBHHBHHHHBB', 10, 1, 1, 0, 256, 24, 0, 6148, w, h, 8, 0)
    colours = bytes([0x30, 0x20, 0x10]) + bytes(255 * 3)
    rows = bytes(w * h) if w * h <= 1 << 24 else b''
    return head + b'two kinds!' + colours + rows + struct.pack('<II', 0, 0) + b'TRUEVISION-XFILE.\x00'


# --- PSD ---------------------------------------------------------------

def psd(w, h, layers=b'', planes=None):
    out = b'8BPS' + struct.pack('>H', 1) + b'\x00' * 6 + struct.pack('>HIIHH', 3, h, w, 8, 3)
    out += struct.pack('>I', 0)            # colour mode data
    out += struct.pack('>I', 0)            # image resources
    out += struct.pack('>I', len(layers)) + layers
    out += struct.pack('>H', 0)            # raw image data
    if planes is not None:
        out += planes
    return out


def psd_small(w, h):
    planes = bytes(x * 255 // max(w - 1, 1) for y in range(h) for x in range(w))
    planes += bytes(y * 255 // max(h - 1, 1) for y in range(h) for x in range(w))
    planes += bytes(90 for _ in range(w * h))
    return psd(w, h, planes=planes)


def psd_layer_bomb():
    record = struct.pack('>iiii', 0, 0, 30000, 30000) + struct.pack('>H', 1) + struct.pack('>hI', 0, 2)
    record += b'8BIMnorm' + bytes([255, 0, 0, 0]) + struct.pack('>I', 0)
    info = struct.pack('>h', 1) + record + struct.pack('>H', 0)
    layers = struct.pack('>I', len(info)) + info
    return psd(8, 8, layers=layers)


def psd_bomb():
    return psd(30000, 30000)


# --- PCX ---------------------------------------------------------------

def pcx(w, h, rows, x0=0, y0=0):
    head = struct.pack('<BBBBHHHHHH', 10, 5, 1, 8, x0, y0, x0 + w - 1, y0 + h - 1, 72, 72)
    head += b'\x00' * 48 + struct.pack('<BBHH', 0, 1, min(w + (w & 1), 65534), 1)
    head += b'\x00' * (128 - len(head))
    data = bytearray()
    for r in rows:
        r = r + (b'\x00' if w & 1 else b'')
        for v in r:
            if v >= 0xC0:
                data += bytes([0xC1, v])
            else:
                data.append(v)
    return head + bytes(data)


def pcx_small(w, h):
    rows = [bytes(((x + y) * 5) & 255 for x in range(w)) for y in range(h)]
    palette = b'\x0c' + b''.join(bytes([i, 255 - i, (i * 3) & 255]) for i in range(256))
    return pcx(w, h, rows) + palette


def pcx_bomb():
    return pcx(BIG, BIG, [])


# --- ICO ---------------------------------------------------------------

def ico(picture, bw=16, bh=16):
    head = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', bw & 255, bh & 255, 0, 0, 1, 32, len(picture), 22)
    return head + entry + picture


def ico_small(w, h):
    return ico(png_small(w, h), w, h)


def ico_bomb():
    return ico(png_bomb())


# --- PPM ---------------------------------------------------------------

def ppm_small(w, h):
    return b'P6\n# small\n%d %d\n255\n' % (w, h) + bytes(((x * 9 + y) & 255) for y in range(h) for x in range(w * 3))


def ppm_bomb():
    return b'P6\n%d %d\n255\n' % (BIG, BIG)


def pgm_small(w, h):
    return b'P5\n%d %d\n255\n' % (w, h) + bytes(((x * 40 + y * 9) & 255) for y in range(h) for x in range(w))


def pbm_small(w, h):
    """One bit a pixel, rows padded to whole bytes."""
    rows = b''
    for y in range(h):
        bits = [(x + y) % 3 == 0 for x in range(w)]
        bits += [False] * (-len(bits) % 8)
        rows += bytes(sum(1 << (7 - k) for k in range(8) if bits[i + k]) for i in range(0, len(bits), 8))
    return b'P4\n%d %d\n' % (w, h) + rows


# --- PhotoCD -----------------------------------------------------------

def pcd_small(w=None, h=None):
    """A PhotoCD image pack: the signature "PCD_IPI" at 0x800 and the base
    picture, always 768 x 512, at 0x30000: for each pair of rows two rows of
    luma and one row each of the two chroma samples at half the width (the
    size asked for is not used), and one sector more, as the larger pictures
    of a pack follow the base one."""
    out = bytearray(0x800) + b'PCD_IPI'
    out += bytes(0x30000 - len(out))
    width, height = 768, 512
    for y in range(0, height, 2):
        luma = bytes((x * 255 // (width - 1)) for x in range(width))
        out += luma + bytes(255 - v for v in luma)
        out += bytes([(96 + y // 4) & 255]) * (width // 2)
        out += bytes([160]) * (width // 2)
    return bytes(out) + bytes(0x800)


# --- Hostile structures ---------------------------------------------------

def jpeg_frame(w, h):
    return b'\xff\xd8' + jpeg_sof(w, h) + b'\xff\xd9'


def exif_segment(tiff):
    app1 = b'Exif\x00\x00' + tiff
    if len(app1) + 2 > 0xFFFF:
        raise SystemExit('the Exif block does not fit its segment')
    return b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1


def exif_thumbnails(thumbs):
    """A TIFF structure: an empty first directory, then one directory for
    each (offset, length) of thumbs, a JPEG thumbnail each (offsets from the
    directories' end); the parts follow the directories."""
    first = 8
    start = first + 6 + 30 * len(thumbs)
    out = b'II*\x00' + struct.pack('<I', first)
    out += struct.pack('<HI', 0, first + 6 if thumbs else 0)
    for i, (offset, length) in enumerate(thumbs):
        following = first + 6 + 30 * (i + 1) if i + 1 < len(thumbs) else 0
        out += struct.pack('<H', 2) + struct.pack('<HHII', 513, 4, 1, start + offset)
        out += struct.pack('<HHII', 514, 4, 1, length) + struct.pack('<I', following)
    return out


def jpeg_with_exif(tiff, w, h, body=None):
    """A JPEG whose first segment is the Exif block; after it the frame of
    body (a whole JPEG) or a frame of w x h alone."""
    rest = body[2:] if body else jpeg_sof(w, h) + b'\xff\xd9'
    return b'\xff\xd8' + exif_segment(tiff) + rest


def jpeg_exif_nest(body=None, dirs=None, levels=3):
    """Thumbnails `levels` deep: each level's Exif block has `dirs`
    directories that all name the same inner JPEG; the innermost is
    300 x 200, the others 8 x 8. Without dirs, as many as fit the outer
    segment."""
    if dirs is None:
        dirs = (0xFFFF - 2 - 6 - 200 - levels * 60) // (30 * levels)
    inner = jpeg_frame(300, 200)
    for level in range(levels):
        tiff = exif_thumbnails([(0, len(inner))] * dirs) + inner
        inner = jpeg_with_exif(tiff, 8, 8, body if level == levels - 1 else None)
    return inner


def jpeg_soi_run(body=None, count=2000, filler=b''):
    """count directories, the i-th naming a thumbnail that starts 2 i bytes
    into a run of count start-of-image markers and ends with the run's
    frame; filler between the run and the frame."""
    run = b'\xff\xd8' * count + filler + jpeg_sof(8, 8) + b'\xff\xd9'
    tiff = exif_thumbnails([(2 * i, len(run) - 2 * i) for i in range(count)]) + run
    return jpeg_with_exif(tiff, 8, 8, body)


def tiff_loop():
    """Three directories: the first (6 x 4, with its pixels), the second
    (8 x 8) and the third, which names the second as the next."""
    pixels = bytes(24)
    size = 2 + 9 * 12 + 4
    first = 8 + len(pixels)
    second, third = first + size, first + 2 * size
    out = b'II*\x00' + struct.pack('<I', first) + pixels
    out += tiff_gray_dir(6, 4, 8, second) + tiff_gray_dir(8, 8, 8, third) + tiff_gray_dir(6, 4, 8, second)
    return out


def tiff_chain(count=2000):
    """A first page of 6 x 4 with its pixels, then count - 1 directories of
    width and height alone, the last one 400 x 300."""
    pixels = bytes(24)
    first = 8 + len(pixels)
    size0 = 2 + 9 * 12 + 4
    out = b'II*\x00' + struct.pack('<I', first) + pixels
    at = first + size0
    out += tiff_gray_dir(6, 4, 8, at if count > 1 else 0)
    for i in range(1, count):
        last = i == count - 1
        w, h = (400, 300) if last else (6, 4)
        at += 2 + 2 * 12 + 4
        out += tiff_dir([(256, 3, 1, w), (257, 3, 1, h)], 0 if last else at)
    return out


def tiff_scattered(count=2000, gap=70000):
    """A first page of 6 x 4 with its pixels, then count - 1 directories of
    width and height alone, taken in turn from the head of the file and from
    its tail, gap bytes apart; the last one 400 x 300."""
    pixels = bytes(24)
    first = 8 + len(pixels)
    size0, size = 2 + 9 * 12 + 4, 2 + 2 * 12 + 4
    heads = (count - 1 + 1) // 2
    head_at = first + size0
    tail_at = head_at + heads * size + gap
    places = [head_at + size * (i // 2) if i % 2 == 0 else tail_at + size * (i // 2) for i in range(count - 1)]
    out = bytearray(b'II*\x00' + struct.pack('<I', first) + pixels)
    out += tiff_gray_dir(6, 4, 8, places[0] if places else 0)
    out += bytes(max(places + [len(out) - size]) + size - len(out))
    for i, at in enumerate(places):
        last = i == len(places) - 1
        w, h = (400, 300) if last else (6, 4)
        out[at:at + size] = tiff_dir([(256, 3, 1, w), (257, 3, 1, h)], 0 if last else places[i + 1])
    return bytes(out)


def gif_blocks(extensions=6000, frames=1200):
    """A 6 x 4 screen, comment extensions of two one-byte sub-blocks each,
    then small frames; the last frame 300 x 200."""
    out = b'GIF89a' + struct.pack('<HHBBB', 6, 4, 0x80, 0, 0) + bytes(6)   # two colours
    out += (b'\x21\xfe' + b'\x01a\x01b\x00') * extensions
    for i in range(frames):
        w, h = (300, 200) if i == frames - 1 else (6, 4)
        out += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0)
        out += b'\x02' + b'\x02\x44\x01' + b'\x00'
    return out + b'\x3b'


def ico_entries(count=4000):
    """count entries naming one 6 x 4 PNG, the last a 48 x 32 one."""
    small, large = png_small(6, 4), png_small(48, 32)
    at = 6 + 16 * count
    out = struct.pack('<HHH', 0, 1, count)
    for i in range(count):
        last = i == count - 1
        picture, w, h, offset = (large, 48, 32, at + len(small)) if last else (small, 6, 4, at)
        out += struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(picture), offset)
    return out + small + large


def psd_layers(count=1900):
    """A 6 x 4 canvas with count layers of no channels, the last 300 x 200."""
    records = b''
    for i in range(count):
        w, h = (300, 200) if i == count - 1 else (6, 4)
        records += struct.pack('>iiii', 0, 0, h, w) + struct.pack('>H', 0)
        records += b'8BIMnorm' + bytes([255, 0, 0, 0]) + struct.pack('>I', 0)
    info = struct.pack('>h', count) + records
    layers = struct.pack('>I', len(info)) + info + struct.pack('>I', 0)
    planes = bytes(6 * 4 * 3)
    return psd(6, 4, layers=layers, planes=planes)


HOSTILE = {
    'jpeg-exif-nest': jpeg_exif_nest,
    'jpeg-soi-run': jpeg_soi_run,
    'jpeg-stray-run': lambda body=None: jpeg_soi_run(body, 400, bytes(40000)),
    'jpeg-fill-run': lambda body=None: jpeg_soi_run(body, 400, b'\xff' * 40000),
    'tiff-loop': lambda body=None: tiff_loop(),
    'tiff-chain': lambda body=None: tiff_chain(),
    'tiff-scattered': lambda body=None: tiff_scattered(),
    'gif-blocks': lambda body=None: gif_blocks(),
    'ico-entries': lambda body=None: ico_entries(),
    'psd-layers': lambda body=None: psd_layers(),
}

def jpeg_thumb_shared_bomb():
    huge = jpeg_frame(BIG, BIG)
    third = jpeg_with_exif(exif_thumbnails([(0, len(huge))]) + huge, 8, 8)
    second = jpeg_with_exif(exif_thumbnails([(0, len(third))]) + third, 8, 8)
    first = jpeg_with_exif(exif_thumbnails([(0, len(second))]) + second, 8, 8)
    at = first.find(third)
    return jpeg_with_exif(exif_thumbnails([(0, len(first)), (at, len(third))]) + first, 8, 8)


BOMBS = {
    'gif': gif_bomb,
    'gif-tall': lambda: gif_bomb(43407, 60875),
    'gif-comment': lambda: gif_after_extensions(False),
    'gif-animated': lambda: gif_after_extensions(True),
    'png': png_bomb,
    'jpeg': jpeg_bomb,
    'jpeg-thumb': jpeg_thumb_bomb,
    'jpeg-thumb-shared': jpeg_thumb_shared_bomb,
    'bmp': bmp_bomb,
    'tiff': tiff_bomb,
    'tiff-page2': lambda: tiff_small(8, 8, second=(BIG, BIG)),
    'tga': lambda: tga(BIG, BIG, b''),
    'psd': psd_bomb,
    'psd-layer': psd_layer_bomb,
    'pcx': pcx_bomb,
    'ico': ico_bomb,
    'ppm': ppm_bomb,
}

SMALL = {
    'gif': gif_small,
    'png': png_small,
    'bmp': bmp_small,
    'tiff': tiff_small,
    'tga': tga_small,
    'tga-pcx': tga_pcx,
    'psd': psd_small,
    'pcx': pcx_small,
    'ico': ico_small,
    'ppm': ppm_small,
    'pgm': pgm_small,
    'pbm': pbm_small,
    'pcd': pcd_small,
}


def main():
    what = sys.argv[1]
    if what == 'kinds':
        print('\n'.join(BOMBS))
        return
    kind, out = sys.argv[2], sys.argv[3]
    if what == 'bomb':
        data = BOMBS[kind]()
    elif what == 'small':
        data = SMALL[kind](int(sys.argv[4]), int(sys.argv[5]))
    elif what == 'hostile':
        body = None
        if len(sys.argv) > 4:
            with open(sys.argv[4], 'rb') as f:
                body = f.read()
        data = HOSTILE[kind](body)
    else:
        raise SystemExit('unknown request ' + what)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
