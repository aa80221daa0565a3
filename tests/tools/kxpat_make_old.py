#!/usr/bin/env python3
"""Makes pattern content files of older format versions, and says what a
reader must make of them.

The sample pattern is the same for every version; each version writes only
the fields that existed in it (the version steps of the format):

  10001 run-coded grid (raw 16-bit cells before)   10002 object name
  10003 Title, Notes, Keywords, Website, Company   10004 Author, Copyright
  10005 object kind byte, charm section            10006 10 reserved bytes
  10007 underlay name, mode, place 1-2, picture    10008 machine stitches
  10009 underlay place 3-4                         10010 underlay level (half scale)
  10011 pen positions                              10012 machine runs
  10013 outline file, colours, size, style         10014 frame shape
  10015 glyph settings                             10016 window tool and pen
  10017 charm text                                 10018 charm picture (S2)
  10019 charm picture (S4)                         10020 logo picture
  10021 line records                               10022 18-byte repeat block
  10023 cover text                                 10024 embedded fonts
  10025 pattern family                             10027 charm outline
  10028 object layer                               10029 charm mask
  10030 underlay level full scale                  10031 charm name
  10032 mat number                                 10033 cover flags (33 before)
  10034 picture zoom                               10035 charm flags
  10036 28-byte repeat block                       10037 charm gradient
  10038 picture elements in final form             10039 cutout shape
  10040 charm style                                10041 markers
  10042 run flag                                   10043 quilting path block
  10044 e-mail                                     10045 third object byte
  10046 attachments                                10047 three object texts

  kxpat_make_old.py make VERSION OUT [--quilt-short] [--lenient | --unsafe-picture]
      writes the sample in that version; --quilt-short writes a quilting path
      whose three closing numbers are missing (twelve bytes short);
      --lenient writes what the format allows though an editor rarely leaves
      it: a back stitch reaching beyond the grid, a knot left of it, a machine
      stitch of a pen beyond the palette, and an embedded charm picture of no
      bytes with its outline and mask; --unsafe-picture names the charm
      picture ".." (no file can have that name)
  kxpat_make_old.py expect VERSION [--lenient | --unsafe-picture]
      prints, as JSON, what the reader must hold after reading the sample into
      a fresh object, with the defaults that the version lacks
  kxpat_make_old.py batch DIR VERSION... [--lenient | --unsafe-picture]
      writes DIR/v<VERSION>.kxpat for each version and prints one JSON object
      of the expectations by version
"""
import json
import struct
import sys

SIG = b"Threadmoor editor"

TEXTS = {"Title": "Old title", "Author": "Ann Author", "Copyright": "(c) 2001", "Notes": "Some notes",
         "Keywords": "roses", "Website": "www.example.org", "Company": "Stitch Co",
         "CoverText": "", "EMail": "ann@example.org"}


class W:
    def __init__(self):
        self.b = bytearray()

    def u8(self, v):
        self.b += struct.pack("<B", v)

    def i16(self, v):
        self.b += struct.pack("<h", v)

    def i32(self, v):
        self.b += struct.pack("<i", v)

    def f32(self, v):
        self.b += struct.pack("<f", v)

    def raw(self, s):
        self.b += s

    def s2(self, s):
        e = s.encode("latin-1") if isinstance(s, str) else s
        self.i16(len(e))
        self.b += e

    def s4(self, s):
        e = s.encode("latin-1") if isinstance(s, str) else s
        self.i32(len(e))
        self.b += e


def put_pen(w, n):
    for k in range(4):
        w.u8(1 if (n == 2 and k == 0) else 0)                 # Kind
    for k in range(4):
        w.s2("DMC" if k == 0 else "")                          # MakerCode
    for k in range(4):
        w.s2("DMC" if k == 0 else "")                          # MakerAlt
    for k in range(4):
        w.u8(7 if k == 0 else 0)                               # MakerByte
    w.u8(1)                                                    # MakerFlagA
    w.u8(1)                                                    # MakerFlagB
    for k in range(4):
        w.s2("DMC" if k == 0 else "")                          # MakerName
    for k in range(4):
        w.s2(str(300 + n) if k == 0 else "")                   # FlossNo
    for k in range(4):
        w.s2("Colour %d" % n if k == 0 else "")                # FlossName
    for k in range(6):
        w.i32(0x010203 * (n + 1) if k == 2 else 0)             # Colors -1..4
    for k in range(4):
        w.u8(2 if k == 0 else 0)                               # Strands
    w.u8(47)                                                   # Wish
    for k in range(7):
        w.u8(2)                                                # KindStrands
    w.i16(65 + n)                                              # Symbol
    w.u8(3)                                                    # LHCut
    w.u8(5)                                                    # BSStyle
    w.s2("Sym" + str(n))                                       # SymbolFont
    w.u8(0)                                                    # LHSpare
    w.u8(0)                                                    # BSExtra
    w.u8(1)                                                    # UsedBy


# The sample: 4 x 3 cells, 2 pens, 2 cell records.
GRID = [1, 1, 2, 0,
        0, 1, 1, 2,
        2, 2, 0, 0]


def make(v, quilt_short=False, variant=""):
    w = W()
    w.raw(SIG)
    w.i32(v)
    if v >= 10006:
        w.raw(b" " * 10)
    w.i32(0)                 # placements
    w.f32(2.0)               # zoom
    if v >= 10003:
        w.s2(TEXTS["Title"])
        if v >= 10004:
            w.s2(TEXTS["Author"])
            w.s2(TEXTS["Copyright"])
        for k in ("Notes", "Keywords", "Website", "Company"):
            w.s2(TEXTS[k])
        if v >= 10023:
            w.s2(TEXTS["CoverText"])
        if v >= 10044:
            w.s2(TEXTS["EMail"])
        if v >= 10033:
            w.i16(5)
    # View record.
    if v >= 10007:
        if v >= 10039:
            w.s2("Heart")
        w.s2("under.png")
        w.u8(3)
        w.i16(1)
        w.i16(2)
        if v >= 10009:
            w.i16(3)
            w.i16(4)
        if v >= 10010:
            w.u8(30)
        w.s4(b"PNGDATA")
    if v >= 10013:
        w.s2("Oval")
        w.i32(0x112233)
        w.i32(0x445566)
        w.u8(12)
        w.u8(1)
        if v >= 10032:
            w.u8(2)
    if v >= 10014:
        w.s2("Frame1")
    if v >= 10020:
        w.s4(b"BMLOGO")
    if v >= 10041:
        w.u8(2)
        for kind, pos, label in ((1, 2.5, b"A1"), (2, 3.0, b"B2")):
            w.u8(kind)
            w.f32(pos)
            w.u8(4)
            w.u8(5)
            w.raw(label)
        w.u8(6)
        w.u8(7)
    if v >= 10015:
        w.u8(0)
        w.u8(0)
        w.u8(0)
    if v >= 10016:
        w.i16(10)       # a placing tool: reads as 0
        w.i16(2)
    if v >= 10024:
        w.i16(0)
    if v >= 10025:
        w.u8(1)
    if v >= 10046:
        w.i16(1)
        w.s2("note.txt")
        w.s4(b"attached text")
    # Body.
    w.i16(0)
    w.i16(0)
    w.i16(4)
    w.i16(3)
    w.i16(14)
    w.i16(16)
    if v >= 10002:
        w.s2("Selection")
    if v >= 10005:
        w.u8(1)
    if v >= 10028:
        w.u8(2)
    if v >= 10036:
        w.raw(struct.pack("<BBBBhhhhiii4s", 1, 2, 0, 9, 3, 0, 4, 3, 1, 1, 1, b"\x01\x02\x03\x04"))
    elif v >= 10022:
        w.raw(struct.pack("<BBBBhhhhhhh", 1, 2, 0, 9, 3, 0, 4, 3, 1, 1, 1))
    if v >= 10045:
        w.u8(1)
    if v >= 10047:
        w.s2("by text")
        w.s2("as text")
        w.s2("reference")
    w.i16(2)
    for n in range(3):
        put_pen(w, n)
    if v >= 10011:
        w.i16(2)
        w.i16(1)
    w.i16(2)
    w.raw(struct.pack("<hhhhB", 1, 1, 1, 1, 0))
    w.raw(struct.pack("<hhhhB", 2, 0, 0, 0, 4))
    if v < 10001:
        for c in GRID:
            w.i16(c)
    else:
        runs = []
        for c in GRID:
            if runs and runs[-1][1] == c:
                runs[-1][0] += 1
            else:
                runs.append([1, c])
        for count, value in runs:
            w.u8(count)
            w.u8(value)
    # One back stitch, one knot, one bead.
    bs, knot, emb_pen = stitches(variant)
    w.i32(1)
    w.raw(struct.pack("<hhhhhB", *bs))
    w.i32(1)
    w.raw(struct.pack("<hhhB", *knot))
    w.i32(1)
    w.raw(struct.pack("<hhhB", 5, 1, 1, 0))
    if v >= 10008:
        w.i32(2)
        w.raw(struct.pack("<hhhB", 10, 20, 1, 0))
        w.raw(struct.pack("<hhhB", 30, 40, emb_pen, 1))
    if v >= 10005:
        w.i16(1)
        # A picture element: its first closing byte is 0xE4 as stored.
        w.raw(struct.pack("<BffffBBBhBB", 13, 1.5, 2.5, 3.0, 4.0, 2, 0x28, 0x80, 0, 0xE4, 0x10))
        for k in range(15):
            w.i32(k + 1)
        if v >= 10017:
            w.s2("charm text")
        if v >= 10018:
            pic = picture_field(variant)
            if v == 10018:
                w.s2(pic)
            else:
                w.s4(pic)
            if v >= 10027:
                w.i16(2)
                w.f32(1.0)
                w.f32(2.0)
                w.f32(3.0)
                w.f32(4.0)
                if v >= 10029:
                    w.i16(6)
            if v >= 10031:
                w.s2("Rose charm")
            if v >= 10034:
                w.f32(2.0)
                w.f32(0.5)
                w.f32(0.25)
            if v >= 10035:
                w.i16(4)
            if v >= 10037:
                for g in (1, 2, 3, 4):
                    w.i32(g)
            if v >= 10040:
                w.u8(3)
    if v >= 10012:
        w.i32(2)
        w.raw(struct.pack("<iiB", 100, 200, 0))
        w.raw(struct.pack("<iiB", 300, 400, 1))
        if v >= 10042:
            w.i16(-1)
    if v >= 10043:
        if quilt_short:
            w.i16(10000)
            w.i32(1)
            w.raw(struct.pack("<iiB", 7, 8, 1))
            # the three closing numbers of the block are missing
        else:
            w.i16(0)
    if v >= 10021:
        w.i32(1)
        w.raw(struct.pack("<hhhhhB", 2, 4, 2, 6, 0, 1))
    return bytes(w.b)


def stitches(variant):
    """The back stitch (x1, x2, y1, y2, pen, style), the knot (x, y, pen,
    flag) and the pen of the second machine stitch of the sample. The grid
    is 4 x 3 cells: half-cell positions 0..8 across and 0..6 down."""
    if variant == "--lenient":
        return (0, 40, 0, 2, 1, 8), (-2, 3, 2, 0), 9
    return (0, 2, 0, 2, 1, 8), (3, 3, 2, 0), 1


def picture_field(variant):
    if variant == "--lenient":
        return b"|png"                   # embedded, no bytes
    if variant == "--unsafe-picture":
        return b".."                     # by name: nothing is left of it
    return b"|png" + b"\x89PNGbytes"


def expect(v, variant=""):
    """What a fresh object holds after reading the sample of version v."""
    e = {}
    fresh_texts = {k: "" for k in TEXTS}
    if v >= 10003:
        t = dict(fresh_texts)
        t["Title"] = TEXTS["Title"]
        if v >= 10004:
            t["Author"] = TEXTS["Author"]
            t["Copyright"] = TEXTS["Copyright"]
        for k in ("Notes", "Keywords", "Website", "Company"):
            t[k] = TEXTS[k]
        if v >= 10044:
            t["EMail"] = TEXTS["EMail"]
        cover = 5 if v >= 10033 else 33
        if t["CoverText"] == "" and t["Notes"] != "":
            cover |= 16
        e["Texts"] = t
        e["Cover"] = cover
    else:
        e["Texts"] = fresh_texts
        e["Cover"] = 0                  # a fresh object's cover, unchanged
    e["Zoom"] = 2.0
    view = {}
    view["CutoutShape"] = "Heart" if v >= 10039 else ""
    view["HasUnderlay"] = v >= 10007
    view["UnderlayBytes"] = "PNGDATA" if v >= 10007 else ""
    view["UnderlayMode"] = 3 if v >= 10007 else 0
    view["UnderlayPlace"] = [1 if v >= 10007 else 0, 2 if v >= 10007 else 0,
                             3 if v >= 10009 else 0, 4 if v >= 10009 else 0]
    view["UnderlayLevel"] = (60 if v < 10030 else 30) if v >= 10010 else 0
    if v >= 10013:
        view["OutlineFile"] = "Oval"
        view["OutlineColor1"] = 0x112233
        view["OutlineColor2"] = 0x445566
        view["OutlineSize"] = 12
        view["OutlineStyle"] = 1
        view["MatNumber"] = 2 if v >= 10032 else 0
    else:
        view["OutlineFile"] = ""
        view["OutlineColor1"] = 0x404040
        view["OutlineColor2"] = 0x404040
        view["OutlineSize"] = 10
        view["OutlineStyle"] = 0
        view["MatNumber"] = 0
    view["FrameShape"] = "Frame1" if v >= 10014 else ""
    view["HasLogo"] = v >= 10020
    view["Markers"] = [[1, 2.5, 4, 5, "A1"], [2, 3.0, 4, 5, "B2"]] if v >= 10041 else []
    view["MarkerFlags"] = [6, 7] if v >= 10041 else [0, 0]
    view["Tool"] = 0 if v >= 10016 else -1
    view["Pen"] = 2 if v >= 10016 else -1
    view["Family"] = 1 if v >= 10025 else 0
    e["View"] = view
    e["Attachments"] = [["note.txt", "attached text"]] if v >= 10046 else []
    rec = {}
    rec["Name"] = ("Unnamed" if v <= 10005 else "Selection") if v >= 10002 else ""
    rec["Kind"] = 1 if v >= 10005 else 0
    rec["Layer"] = 2 if v >= 10028 else 0
    rec["Locked"] = 1 if v >= 10045 else 0
    rec["Texts"] = ["reference", "as text", "by text"] if v >= 10047 else ["", "", ""]
    e["Record"] = rec
    e["Size"] = [4, 3, 14, 16]
    if v >= 10036:
        e["Repeat"] = [1, 3, 0, 0, 4, 3, 1, 1, 1, 2]
        e["RepeatReserved2"] = [1, 2, 3, 4]
    elif v >= 10022:
        e["Repeat"] = [1, 3, 0, 0, 4, 3, 1, 1, 1, 2]
        e["RepeatReserved2"] = [0, 0, 0, 0]
    else:
        e["Repeat"] = [0, 0, 0, 0, 4, 3, 1, 1, 1, 0]
        e["RepeatReserved2"] = [0, 0, 0, 0]
    e["PenCount"] = 2
    e["PenPositions"] = [0, 2, 1] if v >= 10011 else [0]
    e["Grid"] = GRID
    e["CellRecords"] = [[0, 0, 0, 0, 0], [1, 1, 1, 1, 0], [2, 0, 0, 0, 4]]
    e["EmbStitchCount"] = 2 if v >= 10008 else 0
    bs, knot, emb_pen = stitches(variant)
    e["BackStitch"] = list(bs)
    e["Knot"] = list(knot)
    e["EmbPens"] = [1, emb_pen] if v >= 10008 else []
    if v >= 10005:
        c = {}
        c["ElementCount"] = 1
        c["PicBits"] = (0xE4 & 0xDF) | 0x18 if v < 10038 else 0xE4
        c["Colors"] = list(range(1, 16))
        c["Text"] = "charm text" if v >= 10017 else ""
        if v < 10018 or variant == "--unsafe-picture":
            c["PictureBytes"] = None     # no picture file
        else:
            c["PictureBytes"] = picture_field(variant)[4:].decode("latin-1")
        c["Outline"] = [[1, 2], [3, 4]] if v >= 10027 else [[0, 0]]
        c["Mask"] = 6 if v >= 10029 else 0
        c["Name"] = "Rose charm" if v >= 10031 else ""
        if v >= 10034:
            c["PicZoom"] = [2.0, 0.5, 0.25]
        else:
            c["PicZoom"] = [1.0, 0.0, 0.0]
        c["Flags"] = 4 if v >= 10035 else 0
        c["Gradient"] = [1, 2, 3, 4] if v >= 10037 else [0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF]
        c["Style"] = 3 if v >= 10040 else 0
        e["Charm"] = c
    else:
        e["Charm"] = None
    e["RunCount"] = 2 if v >= 10012 else 0
    e["RunFlag"] = -1 if v >= 10042 else 0
    e["LineRecordCount"] = 1 if v >= 10021 else 0
    return e


def main():
    variants = [a for a in sys.argv[2:] if a in ("--lenient", "--unsafe-picture")]
    variant = variants[0] if variants else ""
    args = [a for a in sys.argv if a not in ("--lenient", "--unsafe-picture")]
    if len(args) >= 4 and args[1] == "make":
        v = int(args[2])
        with open(args[3], "wb") as f:
            f.write(make(v, "--quilt-short" in args[4:], variant))
        return 0
    if len(args) >= 4 and args[1] == "batch":
        out = {}
        for arg in args[3:]:
            v = int(arg)
            with open("%s/v%d.kxpat" % (args[2], v), "wb") as f:
                f.write(make(v, False, variant))
            out[str(v)] = expect(v, variant)
        print(json.dumps(out, sort_keys=True))
        return 0
    if len(args) == 3 and args[1] == "expect":
        print(json.dumps(expect(int(args[2]), variant), sort_keys=True))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
