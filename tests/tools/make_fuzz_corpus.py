#!/usr/bin/env python3
"""Makes the damaged-file corpus of tests/mainwindow/test_fuzz_corpus.cpp.

  make_fuzz_corpus.py TEST_PROGRAM OUT_FOLDER

The seeds (undamaged files) come from the program's own writers (the test
program's disabled test FuzzCorpus.DISABLED_WriteSeeds writes its pattern
files packed and plain, XSPro, StitchCraft, a JPEG picture and a library)
and from the python encoders of this folder (other programs' cross-stitch,
knitting and machine files, pictures) plus a palette list written here from
the list format: 3 bytes, a title (one length byte), two texts (two length
bytes each), the entry count (16 bits), entries (a packed number: a tag byte
0xC0 + length and the text; a name with one length byte; the colour, 32
bits), a trailer (a byte, the kind, the pattern-kind bits, 16 bits each).

Each seed gets damaged copies made by fixed rules (a seeded random generator
per seed, so the corpus is the same every time): cut short (to a third, and by a
few bytes), a bit flipped in the header, four bytes made 0xFF (a huge or
negative count), bytes changed anywhere, bytes inserted; a picture also one
copy for each edge value of each field of its header that the decoders trust
(fields below), and copies whose headers name their parts over and over,
loop or come in their thousands (picture_bombs.py's hostile kinds).
MANIFEST lists "role file damaged|seed seedfile", one file a line.
"""
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

TOOLS = os.path.dirname(os.path.abspath(__file__))


def run(args, **kw):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, **kw)


def encode(script, folder, name, description, order='desc-out', extra=()):
    js = os.path.join(folder, name + '.json')
    with open(js, 'w') as f:
        json.dump(description, f)
    out = os.path.join(folder, name)
    if order == 'desc-out':
        args = [js, out]
    elif order == 'out-desc':
        args = [out, js]
    elif order == 'fmt-out-desc':
        args = [extra[0], out, js]
    else:
        args = [order, js, out]
    run([sys.executable, os.path.join(TOOLS, script)] + args)
    os.remove(js)
    return out


def palette_list():
    def s8(t):
        return bytes([len(t)]) + t.encode('latin-1')

    def s16(t):
        return struct.pack('<H', len(t)) + t.encode('latin-1')

    entries = [('310', 'Black', 0x000000), ('321', 'Red', 0x2020C0), ('699', 'Green', 0x208020),
               ('B5200', 'Snow white', 0xFFFFFF)]
    b = b'\0\0\0' + s8('Fuzz threads') + s16('notes') + s16('') + struct.pack('<h', len(entries))
    for number, name, colour in entries:
        b += bytes([0xC0 | len(number)]) + number.encode() + s8(name) + struct.pack('<i', colour)
    return b + bytes([0]) + struct.pack('<hh', 0, 1)


def python_seeds(folder):
    ilsoft_texts = {"1": "DMC: 310", "2": "DMC: 321"}
    ilsoft_colours = {"1": [0, 0, 0], "2": [200, 0, 0]}
    encode('ilsoft_encode.py', folder, 'ilsoft-gold.pt7',
           {"variant": 3, "cells": [[10, 12, 1], [11, 12, 2], [12, 13, 1]],
            "texts": ilsoft_texts, "colours": ilsoft_colours})
    encode('knit_codec.py', folder, 'knit.cut',
           {"kind": "cut", "width": 4, "height": 2, "rows": [[131, 2, 1, 5, 0], [2, 0, 2, 0]]}, order='encode')
    encode('knit_codec.py', folder, 'knit.nit',
           {"kind": "nit", "pens": 3, "height": 2, "width": 2, "colours": [16777215, 255, 65280],
            "stream": [50, 1, 4, 2]}, order='encode')
    encode('knit_codec.py', folder, 'knit-d4c.pat',
           {"kind": "d4c", "map": {"1": 2, "2": 3}, "width": 3, "height": 3,
            "stream": [131, 1, 2, 1, 2, 131, 2, 1]}, order='encode')
    encode('knit_codec.py', folder, 'knit.bpt',
           {"kind": "bmp", "pixels": [[[255, 0, 0], [0, 0, 255]], [[255, 0, 0], [255, 0, 0]]]}, order='encode')
    encode('plt_encode.py', folder, 'plot.plt',
           {"commands": ["IN", "SP1", ["PU", [[0, 0]]], ["PD", [[400, 0], [400, 400]]], "SP2",
                         ["PD", [[0, 400]]], "PU"]}, order='out-desc')
    encode('ptn_encode.py', folder, 'digistitch.ptn',
           {"version": 5, "width": 2, "height": 2, "pens": 2, "fabric": ["", ""],
            "cells": [[1, 1, 1, 1, 0, 0, 0], [2, 1, 1, 1, 0, 0, 0], [1, 2, 1, 1, 0, 0, 0],
                      [2, 2, 64, 0, 0, 0, 0]]})
    encode('krz_encode.py', folder, 'plain.krz',
           {"version": 0, "width": 3, "height": 2, "cell": 20, "a": 1, "b": 0, "b1b0": 1, "bac1": 6,
            "colours": [255, 61440, 1193046],
            "stream": [["run", 2, 30, [0, 0, 0, 0], [0, 0, 0, 0]], ["run", 1, 192, [0, 0, 0, 0], [0, 0, 0, 0]],
                       ["skip", 1], ["run", 1, 46, [0, 1, 2, 0], [0, 0, 0, 0]],
                       ["run", 1, 38, [1, 1, 0, 0], [0, 0, 0, 0]], ["skip", 20]],
            "notes": "plain notes"})
    encode('kwl_encode.py', folder, 'chart.sth',
           {"mark": 0x01000000, "blocks": [
               {"name": "INF", "fabric": 2, "author": "Ann", "title": "Tulips"},
               {"name": "IMG", "pixels": [[16777215, 16711680, 16711680, 255], [16711680, 65280, 255, 255],
                                          [16711680, 65280, 255, 255], [16776960, 16711680, 255, 65280]]},
               {"name": "CTBL", "entries": [[255, "321"], [65280, "699"], [16711680, "820"], [65535, "444"]]}]})
    events = {"events": [["stitch", 0, 0], ["stitch", 10, 0], ["stitch", 0, 10], ["jump", 50, 20],
                         ["stitch", 5, 5], ["color"], ["stitch", -10, 0], ["stitch", 0, -10]],
              "colours": [2, 5]}
    for fmt in ('dst', 'exp', 'jef', 'ksm', '10o'):
        encode('emb_encode.py', folder, 'machine.' + fmt, events, order='fmt-out-desc', extra=(fmt,))
    for kind, ext in (('gif', 'gif'), ('png', 'png'), ('bmp', 'bmp'), ('tiff', 'tif'), ('tga', 'tga'),
                      ('psd', 'psd'), ('pcx', 'pcx'), ('ico', 'ico'), ('ppm', 'ppm'), ('pgm', 'pgm'),
                      ('pbm', 'pbm'), ('pcd', 'pcd')):
        run([sys.executable, os.path.join(TOOLS, 'picture_bombs.py'), 'small', kind,
             os.path.join(folder, 'picture.' + ext), '6', '4'])
    # The PhotoCD pack up to its first sixteen pairs of rows of the base
    # picture (the decoder reads the rest as missing): a small seed.
    with open(os.path.join(folder, 'picture.pcd'), 'r+b') as f:
        f.truncate(0x30000 + 16 * (2 * 768 + 768))
    with open(os.path.join(folder, 'threads.plx'), 'wb') as f:
        f.write(palette_list())
    # Archives of pattern files: zip and bz2 by python's modules, 7z by the
    # archiver the program uses.
    run([sys.executable, os.path.join(TOOLS, 'make_archive.py'), 'zip', os.path.join(folder, 'patterns.zip'),
         'a.pat=' + 'x' * 300, 'b.xsp=' + 'y' * 200])
    run([sys.executable, os.path.join(TOOLS, 'make_archive.py'), 'bz2', os.path.join(folder, 'design.pat.bz2'),
         'packed pattern ' * 20])
    inner = os.path.join(folder, 'inner')
    os.makedirs(inner)
    shutil.copy(os.path.join(folder, 'knit.cut'), os.path.join(inner, 'knit.cut'))
    run(['7zz', 'a', '-mx0', os.path.join(folder, 'patterns.7z'), os.path.join(inner, 'knit.cut')])
    shutil.rmtree(inner)


def damaged(name, data):
    """The damaged copies of one seed: (suffix, bytes)."""
    rng = random.Random(name)
    n = len(data)
    out = []
    out.append(('cut-third', data[:max(1, n // 3)]))
    out.append(('cut-end', data[:max(1, n - 7)]))
    b = bytearray(data)
    at = rng.randrange(0, min(n, 32))
    b[at] ^= 1 << rng.randrange(8)
    out.append(('head-bit', bytes(b)))
    b = bytearray(data)
    at = rng.randrange(0, max(1, min(n - 4, n // 4 + 1)))
    b[at:at + 4] = b'\xff\xff\xff\xff'
    out.append(('huge', bytes(b)))
    b = bytearray(data)
    for _ in range(3):
        b[rng.randrange(n)] = rng.randrange(256)
    out.append(('bytes', bytes(b)))
    at = rng.randrange(0, n)
    out.append(('inserted', data[:at] + bytes(rng.randrange(256) for _ in range(16)) + data[at:]))
    return out


# --- Header fields of the pictures ----------------------------------------
# Each picture seed also gets copies that differ from it in one field of its
# header that the decoders trust (sizes, depths, channels, modes, lengths,
# compression), set to none, to all ones and to the top bit alone (struct
# formats as in the format descriptions; PSD also with the depths and
# compressions its loader does not know).

def _edge_values(fmt):
    bits = struct.calcsize(fmt) * 8
    return [0, (1 << bits) - 1, 1 << (bits - 1)]


def _gif_fields(data):
    """Screen width, height and flags; the first image's width, height and
    flags and its code size."""
    fields = [(6, '<H'), (8, '<H'), (10, 'B')]
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while at < len(data) and data[at] == 0x21:   # extensions
        at += 2
        while at < len(data) and data[at]:
            at += data[at] + 1
        at += 1
    if at < len(data) and data[at] == 0x2C:
        fields += [(at + 5, '<H'), (at + 7, '<H'), (at + 9, 'B')]
        code = at + 10 + (3 << ((data[at + 9] & 7) + 1) if data[at + 9] & 0x80 else 0)
        fields.append((code, 'B'))
    return fields


def _tiff_fields(data):
    """The value of each entry of the first directory (little-endian)."""
    first, = struct.unpack_from('<I', data, 4)
    count, = struct.unpack_from('<H', data, first)
    fields = []
    for i in range(count):
        at = first + 2 + 12 * i
        _, typ = struct.unpack_from('<HH', data, at)
        fields.append((at + 8, '<H' if typ == 3 else '<I'))
    return fields


def _jpeg_fields(data):
    """The frame header's precision, height, width, component count and the
    first component's sampling and table."""
    at = data.find(b'\xff\xc0')
    if at < 0:
        return []
    return [(at + 4, 'B'), (at + 5, '>H'), (at + 7, '>H'), (at + 9, 'B'), (at + 11, 'B'), (at + 12, 'B')]


PICTURE_FIELDS = {
    'psd': lambda d: [(12, '>H'), (14, '>I'), (18, '>I'), (22, '>H'), (24, '>H'), (26, '>I'), (30, '>I'),
                      (34, '>I'), (38, '>H')],
    'bmp': lambda d: [(10, '<I'), (14, '<I'), (18, '<i'), (22, '<i'), (26, '<H'), (28, '<H'), (30, '<I'),
                      (46, '<I')],
    'tga': lambda d: [(0, 'B'), (1, 'B'), (2, 'B'), (3, '<H'), (5, '<H'), (7, 'B'), (12, '<H'), (14, '<H'),
                      (16, 'B'), (17, 'B')],
    'pcx': lambda d: [(1, 'B'), (2, 'B'), (3, 'B'), (4, '<H'), (8, '<H'), (10, '<H'), (65, 'B'), (66, '<H')],
    'ico': lambda d: [(4, '<H'), (6, 'B'), (7, 'B'), (12, '<H'), (14, '<I'), (18, '<I')],
    'gif': _gif_fields,
    'tif': _tiff_fields,
    'jpg': _jpeg_fields,
    'pcd': lambda d: [(0x800 + 72, 'B'), (0x800, 'B')],
}
EXTRA_VALUES = {('psd', 22): [0x83, 0x7FFF, 1, 16, 32], ('psd', 12): [56], ('psd', 38): [1, 2, 3]}


def _png_fields(data):
    """The header's width, height, depth, colour type, compression, filter
    and interlace, its checksum made anew (else the decoder stops at it)."""
    out = []
    for at, fmt in ((16, '>I'), (20, '>I'), (24, 'B'), (25, 'B'), (26, 'B'), (27, 'B'), (28, 'B')):
        for v in _edge_values(fmt):
            b = bytearray(data)
            struct.pack_into(fmt, b, at, v & ((1 << (struct.calcsize(fmt) * 8)) - 1))
            struct.pack_into('>I', b, 29, zlib.crc32(bytes(b[12:29])) & 0xFFFFFFFF)
            out.append(('field%d-%x' % (at, v), bytes(b)))
    return out


def _pnm_fields(data):
    """The width, the height and (for grey and colour) the maximum, each
    written as none, a huge number, a negative one or no number."""
    lines = data.split(b'\n')
    magic, rest = lines[0], lines[1:]
    head = [x for x in rest if not x.startswith(b'#')]
    numbers = head[0].split() + (head[1:2] if magic not in (b'P1', b'P4') else [])
    body = data[data.index(numbers[-1], len(magic)) + len(numbers[-1]) + 1:]
    out = []
    for k in range(len(numbers)):
        for v in (b'0', b'99999999', b'-1', b'x'):
            n = list(numbers)
            n[k] = v
            text = magic + b'\n' + b' '.join(n[:2]) + b'\n' + (n[2] + b'\n' if len(n) > 2 else b'')
            out.append(('field%d-%s' % (k, v.decode().replace('-', 'm')), text + body))
    return out


def fields(name, data):
    """The header-field copies of a picture seed: (suffix, bytes)."""
    ext = name.rsplit('.', 1)[-1].lower()
    if ext == 'png':
        return _png_fields(data)
    if ext in ('ppm', 'pgm', 'pbm'):
        return _pnm_fields(data)
    if ext not in PICTURE_FIELDS:
        return []
    out = []
    for at, fmt in PICTURE_FIELDS[ext](data):
        if at + struct.calcsize(fmt) > len(data):
            continue
        for v in _edge_values(fmt) + EXTRA_VALUES.get((ext, at), []):
            b = bytearray(data)
            struct.pack_into(fmt.replace('i', 'I'), b, at, v)
            if bytes(b) != data:
                out.append(('field%d-%x' % (at, v), bytes(b)))
    return out


def hostile(name, data):
    """The hostile copies of a picture seed (a JPEG keeps the seed's own
    frame and scan after its headers): (suffix, bytes)."""
    sys.path.insert(0, TOOLS)
    import picture_bombs
    ext = name.rsplit('.', 1)[-1].lower()
    kinds = {'jpg': ['jpeg-exif-nest', 'jpeg-soi-run', 'jpeg-stray-run', 'jpeg-fill-run'], 'tif': ['tiff-loop', 'tiff-chain', 'tiff-scattered'], 'gif': ['gif-blocks'],
             'ico': ['ico-entries'], 'psd': ['psd-layers']}.get(ext, [])
    return [(kind, picture_bombs.HOSTILE[kind](data)) for kind in kinds]


def role_of(name):
    ext = name.rsplit('.', 1)[-1].lower()
    if ext in ('gif', 'png', 'bmp', 'tif', 'tga', 'psd', 'pcx', 'ico', 'ppm', 'pgm', 'pbm', 'pcd', 'jpg'):
        return 'picture'
    if ext == 'plx':
        return 'palette'
    if ext == 'kxplb':
        return 'library'
    return 'open'


def main():
    program, out = sys.argv[1], sys.argv[2]
    seeds = tempfile.mkdtemp()
    try:
        env = dict(os.environ, TM_FUZZ_SEEDS=seeds, QT_QPA_PLATFORM='offscreen')
        run([program, '--gtest_filter=FuzzCorpus.DISABLED_WriteSeeds', '--gtest_also_run_disabled_tests'], env=env)
        for made in ('own-packed.kxpat', 'own-plain.kxpat', 'xspro.xsp', 'stitchcraft.scc', 'library.kxplb',
                     'picture.jpg'):
            if not os.path.exists(os.path.join(seeds, made)):
                raise SystemExit('the program wrote no ' + made)
        python_seeds(seeds)
        if os.path.isdir(out):
            shutil.rmtree(out)
        os.makedirs(out)
        manifest = ['# role file damaged|seed seedfile (made by tests/tools/make_fuzz_corpus.py)']
        for name in sorted(os.listdir(seeds)):
            with open(os.path.join(seeds, name), 'rb') as f:
                data = f.read()
            role = role_of(name)
            shutil.copy(os.path.join(seeds, name), os.path.join(out, name))
            manifest.append('%s %s seed %s' % (role, name, name))
            stem, ext = name.split('.', 1)
            more = fields(name, data) + hostile(name, data) if role == 'picture' else []
            for suffix, bytes_ in damaged(name, data) + more:
                damaged_name = '%s.%s.%s' % (stem, suffix, ext)
                with open(os.path.join(out, damaged_name), 'wb') as f:
                    f.write(bytes_)
                manifest.append('%s %s damaged %s' % (role, damaged_name, name))
        with open(os.path.join(out, 'MANIFEST'), 'w') as f:
            f.write('\n'.join(manifest) + '\n')
    finally:
        shutil.rmtree(seeds)


if __name__ == '__main__':
    main()
