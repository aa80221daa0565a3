#!/usr/bin/python3
"""Makes the program's eleven symbol fonts (resources/Tables/*Smb*.tbl).

Every font maps the character codes 33 to 255 to 223 distinct chart symbols
taken from DejaVu Sans (Debian package fonts-dejavu-core), each scaled to fit
one square cell and centred in it, so that a symbol drawn into a cell sits in
its middle. A code c is reached through three character values:

  * U+F000 + c                  (private use; safe for every code),
  * U+00cc                      (the Latin-1 character of the code),
  * the Windows-1252 character of byte c, for c = 0x80..0x9F.

Draw U+F000 + c where possible: U+0080..U+009F are control characters and
U+00AD (soft hyphen) is invisible in text shaping.

The fonts keep the licence of DejaVu Sans (Bitstream Vera licence, DejaVu
changes in the public domain); their names contain neither "Bitstream" nor
"Vera" nor "Arev", as that licence requires of changed fonts. The licence and
the source are written to FONTS-LICENSE.txt beside the fonts.

Usage:
  make_symbol_fonts.py [--source DejaVuSans.ttf] [--out DIR]
      writes the eleven fonts and FONTS-LICENSE.txt into DIR
      (default: resources/Tables of this source tree);
  make_symbol_fonts.py --check DIR [--source DejaVuSans.ttf]
      checks the fonts in DIR on their own (names, every code mapped, 223
      distinct outlines per font) and, when the installed source font is the
      version the fonts were made from, that making them again gives the same
      bytes. Exit status 0 when every check passes.

Needs python3-fonttools (and nothing else).
"""

import argparse
import io
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen, RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

DEFAULT_SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "resources", "Tables"))

FIRST_CODE, LAST_CODE = 33, 255
UPM = 2048
ASCENT, DESCENT = 1638, 410          # line box of 2048 units
CENTRE_Y = (ASCENT - DESCENT) // 2   # middle of the line box above the baseline
BOX = 1720                           # largest symbol extent (84 % of the cell)
GROW = 1.15                          # symbols are drawn this much larger than in the source
MIN_EXTENT = 700                     # smaller source glyphs (dots, commas) are left out
GRID = 32                            # raster used to tell look-alike symbols apart
MAX_OVERLAP = 0.6                    # a symbol overlapping a chosen one more than this is a look-alike
MIN_INK = 0.04                       # symbols with less ink than this are too faint
FIXED_TIME = 0xE39A3600              # head.created/modified (2025-01-01), so that output is reproducible
VERSION = "1.000"

# Character pools, by Unicode range.
def _r(a, b):
    return list(range(a, b + 1))

POOLS = {
    "geometric": _r(0x25A0, 0x25FF),
    "arrows": _r(0x2190, 0x21FF) + _r(0x27F0, 0x27FF) + _r(0x2B00, 0x2BFF),
    "dingbats": _r(0x2700, 0x27BF),
    "misc": _r(0x2600, 0x26FF),
    "math": _r(0x2200, 0x22FF),
    "technical": _r(0x2300, 0x23FF),
    "greek": _r(0x0391, 0x03A9) + _r(0x03B1, 0x03C9),
    "cyrillic": _r(0x0410, 0x044F),
    "letterlike": _r(0x2100, 0x214F),
    "enclosed": _r(0x2460, 0x24FF) + _r(0x2776, 0x2793),
    "punctuation": _r(0x21, 0x2F) + _r(0x3A, 0x40) + _r(0x5B, 0x60) + _r(0x7B, 0x7E) + _r(0xA1, 0xBF) + [0xD7, 0xF7],
}

# Letters and digits kept at their own codes by the fonts that show them
# ("A", "B" ... are the first symbols of new pens). I, l and 0 are left out:
# in a chart they are taken for 1, | and O.
LETTERS = [c for c in _r(0x31, 0x39) + _r(0x41, 0x5A) + _r(0x61, 0x7A) if chr(c) not in "Il"]

# File, family name, letters kept, pools in the order they fill the free codes.
FONTS = [
    ("PcsSmb1.tbl", "PCStitch Symbols", True, ["geometric", "dingbats", "misc", "arrows"]),
    ("PcsSmb2.tbl", "PCStitch Symbols 2", False, ["geometric", "arrows", "misc", "dingbats"]),
    ("PcsSmb3.tbl", "PCStitch Symbols 3", False, ["dingbats", "math", "geometric", "misc"]),
    ("PmkSmb1.tbl", "PatMak9c", True, ["greek", "cyrillic", "geometric", "dingbats"]),
    ("PmkSmb2.tbl", "CrossStitch2", False, ["math", "technical", "geometric", "arrows"]),
    ("XspSmb1.tbl", "Cross Stitch 2", True, ["dingbats", "geometric", "misc", "arrows"]),
    ("XssSmb1.tbl", "Ursa Software", False, ["misc", "geometric", "arrows", "dingbats"]),
    ("PcsSmb4.tbl", "PCStitch Symbols 4", False, ["arrows", "technical", "math", "geometric"]),
    ("SysSmb1.tbl", "Threadmoor Symbols", True, ["geometric", "dingbats", "arrows", "misc"]),
    ("IlsSmb1.tbl", "X-Stitch Designer Gold Symbols", False,
     ["greek", "cyrillic", "letterlike", "enclosed", "geometric", "punctuation"]),
    ("SysSmb2.tbl", "CrossStitch3", False, ["enclosed", "geometric", "misc", "dingbats", "technical"]),
]


def cp1252_char(code):
    """Unicode value of a Windows-1252 byte in 0x80..0x9F, or None."""
    try:
        return ord(bytes([code]).decode("cp1252"))
    except UnicodeDecodeError:
        return None


def char_values(code):
    """Every character value that reaches code's symbol."""
    values = [0xF000 + code, code]
    if 0x80 <= code <= 0x9F:
        u = cp1252_char(code)
        if u is not None:
            values.append(u)
    return values


# ---------------------------------------------------------------------------
# Outlines

class Source:
    def __init__(self, path):
        self.path = path
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet()
        self.version = str(self.font["name"].getDebugName(5) or "")
        self.family = str(self.font["name"].getDebugName(1) or "")

    def outline(self, char):
        """The glyph of char as a recording with components resolved, or None."""
        name = self.cmap.get(char)
        if name is None:
            return None
        rec = DecomposingRecordingPen(self.glyphs)
        self.glyphs[name].draw(rec)
        return rec if rec.value else None


def bounds(rec):
    pen = BoundsPen(None)
    rec.replay(pen)
    return pen.bounds


def placed(rec):
    """The outline scaled into the cell and centred in it, or None."""
    b = bounds(rec)
    if b is None:
        return None
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    if max(w, h) < MIN_EXTENT:
        return None
    s = min(GROW, BOX / max(w, h))
    dx = UPM / 2 - s * (x0 + x1) / 2
    dy = CENTRE_Y - s * (y0 + y1) / 2
    out = RecordingPen()
    rec.replay(TransformPen(out, (s, 0, 0, s, dx, dy)))
    return out


def _flatten(rec):
    """Closed polygons of an outline (quadratic curves split into lines)."""
    polys, cur, start = [], [], None

    def quad(p0, p1, p2, steps=6):
        for i in range(1, steps + 1):
            t = i / steps
            a = (1 - t) * (1 - t)
            b = 2 * (1 - t) * t
            c = t * t
            cur.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))

    for op, args in rec.value:
        if op == "moveTo":
            if cur:
                polys.append(cur)
            cur = [args[0]]
            start = args[0]
        elif op == "lineTo":
            cur.append(args[0])
        elif op == "qCurveTo":
            pts = list(args)
            if pts[-1] is None:  # a contour of off-curve points only
                pts = pts[:-1]
                on = ((pts[-1][0] + pts[0][0]) / 2, (pts[-1][1] + pts[0][1]) / 2)
                cur = [on]
                start = on
                pts = pts + [on]
            p0 = cur[-1]
            offs, end = pts[:-1], pts[-1]
            for i, off in enumerate(offs):
                nxt = end if i == len(offs) - 1 else ((off[0] + offs[i + 1][0]) / 2, (off[1] + offs[i + 1][1]) / 2)
                quad(p0, off, nxt)
                p0 = nxt
            if not offs:
                cur.append(end)
        elif op == "curveTo":
            p0 = cur[-1]
            c1, c2, p3 = args
            for i in range(1, 9):
                t = i / 8
                mt = 1 - t
                cur.append((mt ** 3 * p0[0] + 3 * mt * mt * t * c1[0] + 3 * mt * t * t * c2[0] + t ** 3 * p3[0],
                            mt ** 3 * p0[1] + 3 * mt * mt * t * c1[1] + 3 * mt * t * t * c2[1] + t ** 3 * p3[1]))
        elif op in ("closePath", "endPath"):
            if cur:
                polys.append(cur)
            cur, start = [], None
    if cur:
        polys.append(cur)
    return polys


def raster(rec):
    """The outline on a GRID x GRID raster of the cell (non-zero rule), as an integer bit set."""
    polys = _flatten(rec)
    edges = []
    for poly in polys:
        for i in range(len(poly)):
            (xa, ya), (xb, yb) = poly[i], poly[(i + 1) % len(poly)]
            if ya != yb:
                edges.append((xa, ya, xb, yb))
    bits = 0
    cell = UPM / GRID
    top = CENTRE_Y + UPM / 2
    for row in range(GRID):
        y = top - (row + 0.5) * cell
        crossings = []
        for xa, ya, xb, yb in edges:
            if (ya <= y < yb) or (yb <= y < ya):
                x = xa + (y - ya) * (xb - xa) / (yb - ya)
                crossings.append((x, 1 if yb > ya else -1))
        crossings.sort()
        wind = 0
        for i, (x, d) in enumerate(crossings):
            wind += d
            if wind != 0 and i + 1 < len(crossings):
                x_next = crossings[i + 1][0]
                c0 = max(0, int((x / cell) + 0.5))
                c1 = min(GRID, int((x_next / cell) + 0.5))
                for col in range(c0, c1):
                    bits |= 1 << (row * GRID + col)
    return bits


def ink(bits):
    return bits.bit_count() / (GRID * GRID)


def overlap(a, b):
    union = (a | b).bit_count()
    return (a & b).bit_count() / union if union else 1.0


def signature(rec):
    return tuple((op, tuple(tuple(round(v) for v in p) if p is not None else None for p in args))
                 for op, args in rec.value)


# ---------------------------------------------------------------------------
# Building

def choose_symbols(src, letters, pools):
    """Code -> (source character, placed outline) for codes 33..255."""
    chosen = {}
    rasters, sigs = [], set()
    if letters:
        for c in LETTERS:
            rec = placed(src.outline(c))
            chosen[c] = (c, rec)
            rasters.append(raster(rec))
            sigs.add(signature(rec))
    free = [c for c in range(FIRST_CODE, LAST_CODE + 1) if c not in chosen]
    seen = set()
    candidates = [u for name in pools for u in POOLS[name]]
    for u in candidates:
        if not free:
            break
        if u in seen:
            continue
        seen.add(u)
        rec = src.outline(u)
        if rec is None:
            continue
        rec = placed(rec)
        if rec is None:
            continue
        sig = signature(rec)
        if sig in sigs:
            continue
        bits = raster(rec)
        if ink(bits) < MIN_INK or any(overlap(bits, r) > MAX_OVERLAP for r in rasters):
            continue
        sigs.add(sig)
        rasters.append(bits)
        chosen[free.pop(0)] = (u, rec)
    if free:
        raise SystemExit("not enough distinct symbols for codes %s" % free[:5])
    return chosen


def postscript_name(family):
    return "".join(ch for ch in family if ch.isalnum() or ch == "-") + "-Regular"


def build_font(src, family, letters, pools):
    chosen = choose_symbols(src, letters, pools)
    order = [".notdef", "space"] + ["sym%03d" % c for c in range(FIRST_CODE, LAST_CODE + 1)]
    glyphs, metrics = {}, {}

    pen = TTGlyphPen(None)   # .notdef: an empty box
    m = 160
    for (a, b, c, d) in ((m, -DESCENT + m, UPM - m, ASCENT - m),
                         (m + 120, -DESCENT + m + 120, UPM - m - 120, ASCENT - m - 120)):
        # outer contour clockwise, inner one counter-clockwise
        pts = [(a, b), (a, d), (c, d), (c, b)] if a == m else [(a, b), (c, b), (c, d), (a, d)]
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    glyphs[".notdef"] = pen.glyph()
    glyphs["space"] = TTGlyphPen(None).glyph()
    for c in range(FIRST_CODE, LAST_CODE + 1):
        pen = TTGlyphPen(None)
        chosen[c][1].replay(pen)
        glyphs["sym%03d" % c] = pen.glyph()
    for name in order:
        metrics[name] = (UPM, 0)

    cmap = {0x20: "space", 0xF020: "space"}
    for c in range(FIRST_CODE, LAST_CODE + 1):
        for u in char_values(c):
            cmap[u] = "sym%03d" % c

    fb = FontBuilder(UPM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        metrics[name] = (UPM, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    src_names = src.font["name"]
    licence = str(src_names.getDebugName(13) or "")
    licence_url = str(src_names.getDebugName(14) or "")
    copyright_ = str(src_names.getDebugName(0) or "").strip()
    fb.setupNameTable({
        "copyright": copyright_ + "\nSymbol arrangement made for ThreadmoorEdt from %s %s." % (src.family, src.version),
        "familyName": family,
        "styleName": "Regular",
        "uniqueFontIdentifier": "ThreadmoorEdt: %s: %s" % (family, VERSION),
        "fullName": family,
        "version": "Version %s; glyphs from %s %s" % (VERSION, src.family, src.version.replace("Version ", "")),
        "psName": postscript_name(family),
        "licenseDescription": licence,
        "licenseInfoURL": licence_url,
    }, mac=False)
    fb.setupOS2(
        usWeightClass=400, usWidthClass=5, fsType=0, achVendID="NONE",
        sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
        usWinAscent=ASCENT, usWinDescent=DESCENT,
        ulCodePageRange1=1, fsSelection=0x40,
        sxHeight=1120, sCapHeight=1493)
    fb.setupPost(keepGlyphNames=False)
    fb.setupHead(unitsPerEm=UPM, created=FIXED_TIME, modified=FIXED_TIME, fontRevision=1.0)
    fb.setupMaxp()
    buf = io.BytesIO()
    fb.save(buf)
    return buf.getvalue(), chosen


def licence_text(src):
    names = src.font["name"]
    lines = [
        "Symbol fonts of ThreadmoorEdt",
        "=============================",
        "",
        "The eleven files PcsSmb1.tbl, PcsSmb2.tbl, PcsSmb3.tbl, PmkSmb1.tbl, PmkSmb2.tbl,",
        "XspSmb1.tbl, XssSmb1.tbl, PcsSmb4.tbl, SysSmb1.tbl, IlsSmb1.tbl and SysSmb2.tbl in",
        "this folder are TrueType fonts made by tools/make_symbol_fonts.py. Their glyphs",
        "are taken, scaled and centred, from:",
        "",
        "  %s %s (file %s)" % (src.family, src.version, os.path.basename(src.path)),
        "  Debian package fonts-dejavu-core, https://dejavu-fonts.github.io/",
        "",
        "Family names of the fonts:",
        "",
    ]
    for file_name, family, _, _ in FONTS:
        lines.append("  %-12s %s" % (file_name, family))
    lines += [
        "",
        "The fonts are changed versions of DejaVu Sans and are distributed under its",
        "licence, given below as the source font carries it. As that licence requires",
        "of changed fonts, their names contain neither \"Bitstream\" nor \"Vera\" nor",
        "\"Arev\".",
        "",
        "Copyright notices of the source font",
        "------------------------------------",
        "",
        str(names.getDebugName(0) or "").strip(),
        "",
        "Licence of the source font (%s)" % str(names.getDebugName(14) or ""),
        "-----------------------------",
        "",
        str(names.getDebugName(13) or "").strip(),
        "",
    ]
    return "\n".join(lines)


def make(source, out_dir):
    src = Source(source)
    os.makedirs(out_dir, exist_ok=True)
    for file_name, family, letters, pools in FONTS:
        data, _ = build_font(src, family, letters, pools)
        with open(os.path.join(out_dir, file_name), "wb") as f:
            f.write(data)
        print("%s  %-32s %6d bytes" % (file_name, family, len(data)))
    with open(os.path.join(out_dir, "FONTS-LICENSE.txt"), "w", encoding="utf-8") as f:
        f.write(licence_text(src))


# ---------------------------------------------------------------------------
# Checking

def check(out_dir, source):
    problems = []
    families = set()
    for file_name, family, letters, pools in FONTS:
        path = os.path.join(out_dir, file_name)
        try:
            font = TTFont(path)
        except Exception as e:  # noqa: BLE001 - any reading failure is a finding
            problems.append("%s: cannot be read: %s" % (file_name, e))
            continue
        name = str(font["name"].getDebugName(1))
        if name != family:
            problems.append("%s: family %r, expected %r" % (file_name, name, family))
        families.add(name)
        cmap = font.getBestCmap()
        glyph_set = font.getGlyphSet()
        outlines = {}
        for c in range(FIRST_CODE, LAST_CODE + 1):
            names = {cmap.get(u) for u in char_values(c)}
            if None in names or len(names) != 1:
                problems.append("%s: code %d is not mapped to one glyph by %s" %
                                (file_name, c, [hex(u) for u in char_values(c)]))
                continue
            rec = RecordingPen()
            glyph_set[names.pop()].draw(rec)
            if not rec.value:
                problems.append("%s: code %d has an empty glyph" % (file_name, c))
            outlines[c] = signature(rec)
        if len(set(outlines.values())) != len(outlines):
            problems.append("%s: two codes share one outline" % file_name)
        if font["OS/2"].fsType != 0:
            problems.append("%s: embedding is restricted" % file_name)
    if len(families) != len(FONTS):
        problems.append("family names are not distinct")

    if os.path.exists(source):
        src = Source(source)
        made_from = None
        try:
            made_from = str(TTFont(os.path.join(out_dir, FONTS[0][0]))["name"].getDebugName(5))
        except Exception:  # noqa: BLE001
            pass
        if made_from and made_from.endswith("%s %s" % (src.family, src.version.replace("Version ", ""))):
            for file_name, family, letters, pools in FONTS:
                data, _ = build_font(src, family, letters, pools)
                with open(os.path.join(out_dir, file_name), "rb") as f:
                    if f.read() != data:
                        problems.append("%s: differs from what this script makes" % file_name)
        else:
            print("source font %s %s differs from the one the fonts were made from; not remade"
                  % (src.family, src.version))
    for p in problems:
        print(p)
    print("%d fonts checked, %d problems" % (len(FONTS), len(problems)))
    return 0 if not problems else 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--source", default=DEFAULT_SOURCE)
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--check", metavar="DIR")
    args = ap.parse_args()
    if args.check:
        return check(args.check, args.source)
    make(args.source, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
