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
negative count), bytes changed anywhere, bytes inserted.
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
                      ('psd', 'psd'), ('pcx', 'pcx'), ('ico', 'ico'), ('ppm', 'ppm')):
        run([sys.executable, os.path.join(TOOLS, 'picture_bombs.py'), 'small', kind,
             os.path.join(folder, 'picture.' + ext), '6', '4'])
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


def role_of(name):
    ext = name.rsplit('.', 1)[-1].lower()
    if ext in ('gif', 'png', 'bmp', 'tif', 'tga', 'psd', 'pcx', 'ico', 'ppm', 'jpg'):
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
            for suffix, bytes_ in damaged(name, data):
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
