#!/usr/bin/env python3
"""DXF drawings made and checked with ezdxf (never with the editor's code).

Usage:
  dxf_tool.py probe
      exit 0 when ezdxf can be imported, 3 when it cannot.
  dxf_tool.py make OUT.dxf LAYOUT.json
      writes a drawing with ezdxf. LAYOUT:
        {"version": "R12" | "R2000" | ..., "measurement": 0 | 1 (optional),
         "extents": [[minx, miny], [maxx, maxy]] (optional),
         "layers": [[name, colour number], ...],
         "entities": [["line", layer, [x1, y1], [x2, y2]],
                      ["lwpolyline", layer, closed, [[x, y], ...]],
                      ["polyline", layer, closed, [[x, y], ...]],
                      ["text", layer, text, [x, y], [ax, ay] or null],
                      ["mtext", layer, text, [x, y]],
                      ["circle", layer, [x, y], r]]}
  dxf_tool.py check FILE.dxf EXPECT.json
      reads a drawing the editor wrote and checks it against the design
      EXPECT: {"records": [[x, y, pen, flag], ...] (y down, 0.1 mm units),
               "layers": [layer name of pen 1, pen 2, ...],
               "aci": [expected colour number of pen 1, ...]}
      The drawing must: load and audit without errors; say it is metric;
      hold layer "0" and one layer per pen with its colour number; hold one
      LINE per stitch record (flag 0) after the first, from the record
      before it to it, on the layer of the stitch's pen, in millimetres with
      y up, all lines shifted by one common offset, the lines of a layer
      together (the layers in the order of their first stitch, each layer's
      lines in the records' order); declare in $EXTMIN and
      $EXTMAX the extent of its lines; hold the credit TEXT below the
      drawing. Prints "ok" or the faults.
"""
import json
import sys


def load_ezdxf():
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        # The Debian package installs beside the system python.
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            import ezdxf  # noqa: F401
        except ImportError:
            return None
    import ezdxf
    return ezdxf


def make(ezdxf, out, layout):
    doc = ezdxf.new(layout.get("version", "R2000"))
    if "measurement" in layout:
        doc.header["$MEASUREMENT"] = layout["measurement"]
    if "extents" in layout:
        (x0, y0), (x1, y1) = layout["extents"]
        doc.header["$EXTMIN"] = (x0, y0, 0)
        doc.header["$EXTMAX"] = (x1, y1, 0)
    for name, colour in layout.get("layers", []):
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()
    for e in layout.get("entities", []):
        kind, layer = e[0], e[1]
        attribs = {"layer": layer}
        if kind == "line":
            msp.add_line(tuple(e[2]), tuple(e[3]), dxfattribs=attribs)
        elif kind == "lwpolyline" and doc.dxfversion == "AC1009":
            # No lightweight polylines before R2000.
            msp.add_polyline2d([tuple(p) for p in e[3]], close=bool(e[2]), dxfattribs=attribs)
        elif kind == "lwpolyline":
            msp.add_lwpolyline([tuple(p) for p in e[3]], close=bool(e[2]), dxfattribs=attribs)
        elif kind == "polyline":
            msp.add_polyline2d([tuple(p) for p in e[3]], close=bool(e[2]), dxfattribs=attribs)
        elif kind == "text":
            t = msp.add_text(e[2], dxfattribs=attribs)
            t.dxf.insert = tuple(e[3])
            if e[4] is not None:
                t.dxf.halign = 1
                t.dxf.align_point = tuple(e[4])
        elif kind == "mtext":
            m = msp.add_mtext(e[2], dxfattribs=attribs)
            m.dxf.insert = tuple(e[3])
            m.dxf.text_direction = (1, 0, 0)
        elif kind == "circle":
            msp.add_circle(tuple(e[2]), e[3], dxfattribs=attribs)
        else:
            raise SystemExit("unknown entity " + kind)
    doc.saveas(out)


def check(ezdxf, path, expect):
    faults = []
    raw = open(path, "rb").read()
    lines = raw.split(b"\r\n")
    # Group code lines: every other line from the first, each one blank and
    # digits.
    for k in range(0, len(lines) - 1, 2):
        code = lines[k]
        if not (code[:1] == b" " and code[1:].isdigit()):
            faults.append("group code line %d is %r" % (k + 1, code))
            break
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.has_errors:
        faults.append("audit: %d errors" % len(auditor.errors))
    if doc.header.get("$MEASUREMENT", 0) != 1:
        faults.append("the drawing does not say it is metric")
    names = [layer.dxf.name for layer in doc.layers]
    if "0" not in names:
        faults.append("no layer 0")
    want_layers = expect["layers"]
    for k, name in enumerate(want_layers):
        if name not in names:
            faults.append("no layer " + name)
            continue
        colour = doc.layers.get(name).dxf.color
        if "aci" in expect and colour != expect["aci"][k]:
            faults.append("layer %s colour %d, expected %d" % (name, colour, expect["aci"][k]))
    msp = doc.modelspace()
    got = [e for e in msp if e.dxftype() == "LINE"]
    recs = expect["records"]
    by_layer = {}
    for i in range(1, len(recs)):
        if recs[i][3] == 0:
            by_layer.setdefault(want_layers[recs[i][2] - 1], []).append((recs[i - 1], recs[i]))
    want = [pair for pairs in by_layer.values() for pair in pairs]
    if len(got) != len(want):
        faults.append("%d lines, expected %d" % (len(got), len(want)))
    offset = None
    for line, (a, b) in zip(got, want):
        layer = want_layers[b[2] - 1]
        if line.dxf.layer != layer:
            faults.append("line on layer %s, expected %s" % (line.dxf.layer, layer))
            break
        pts = [(line.dxf.start[0], line.dxf.start[1], a), (line.dxf.end[0], line.dxf.end[1], b)]
        for x, y, r in pts:
            # Millimetres, y up: x * 10 - X and y * 10 + Y are the same for
            # every point.
            o = (round(x * 10 - r[0], 3), round(y * 10 + r[1], 3))
            if offset is None:
                offset = o
            elif abs(o[0] - offset[0]) > 1e-3 or abs(o[1] - offset[1]) > 1e-3:
                faults.append("point (%g, %g) of record %r is off the common offset" % (x, y, r))
                break
    if got:
        xs = [p[0] for line in got for p in (line.dxf.start, line.dxf.end)]
        ys = [p[1] for line in got for p in (line.dxf.start, line.dxf.end)]
        lo, hi = doc.header.get("$EXTMIN"), doc.header.get("$EXTMAX")
        if lo is None or hi is None:
            faults.append("no declared extent")
        elif max(abs(lo[0] - min(xs)), abs(lo[1] - min(ys)), abs(hi[0] - max(xs)), abs(hi[1] - max(ys))) > 1e-4:
            faults.append("declared extent %r to %r, the lines reach (%g, %g) to (%g, %g)"
                          % (tuple(lo), tuple(hi), min(xs), min(ys), max(xs), max(ys)))
    texts = [e for e in msp if e.dxftype() == "TEXT"]
    if len(texts) != 1:
        faults.append("%d texts, expected 1" % len(texts))
    elif got:
        lowest = min(min(line.dxf.start[1], line.dxf.end[1]) for line in got)
        if texts[0].dxf.insert[1] >= lowest:
            faults.append("the text is not below the drawing")
    print("ok" if not faults else "\n".join(faults))


def main():
    ezdxf = load_ezdxf()
    if sys.argv[1] == "probe":
        sys.exit(0 if ezdxf else 3)
    if ezdxf is None:
        print("ezdxf is not installed")
        sys.exit(3)
    if sys.argv[1] == "make":
        make(ezdxf, sys.argv[2], json.load(open(sys.argv[3])))
    elif sys.argv[1] == "check":
        check(ezdxf, sys.argv[2], json.load(open(sys.argv[3])))
    else:
        raise SystemExit("unknown command")


if __name__ == "__main__":
    main()
