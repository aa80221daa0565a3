#!/usr/bin/env python3
"""Checks a PDF file against the rules of the PDF format with pypdf, on its own.

Usage: pdf_check.py FILE [--pages N] [--fonts NAME,NAME;...] [--images N]

Checks:
- the header is %PDF-1.x and the file ends with %%EOF and an end of line;
- startxref points at the "xref" keyword; every in-use entry of the table
  points at the "n 0 obj" of its object; the trailer's /Size is the table's
  count; /Root and /Info are there;
- pypdf reads the file in strict mode without a warning;
- the page count (when given); every page's content names only fonts and
  XObjects that the page's (inherited) resources define, and every form
  XObject's content likewise with its own resources;
- every font: /Type /Font, /BaseFont, a /Widths array of LastChar-FirstChar+1
  numbers and a descriptor with the required keys for a font that is not one
  of the standard 14;
- every image: /Width, /Height, /BitsPerComponent, /ColorSpace; its samples
  decode to at least the rows the picture needs; an indexed palette holds
  (hival + 1) x components bytes;
- the creation date is a PDF date with a time-zone offset.
Prints "OK" and exits 0, else prints the problems and exits 1.
"""
import argparse
import io
import logging
import re
import sys
import warnings

from pypdf import PdfReader
from pypdf.generic import ContentStream, IndirectObject, NameObject

problems = []


def problem(text):
    problems.append(text)


def check_file_layout(data):
    if not re.match(rb"%PDF-1\.\d", data):
        problem("header is not %PDF-1.x")
    if not re.search(rb"%%EOF[\r\n]+$", data):
        problem("file does not end with %%EOF and an end of line")
    m = re.search(rb"startxref[\r\n]+(\d+)[\r\n]+%%EOF[\r\n]*$", data)
    if not m:
        problem("no startxref at the end")
        return
    xref = int(m.group(1))
    if data[xref:xref + 4] != b"xref":
        problem("startxref does not point at xref")
        return
    lines = re.split(rb"\r\n|\r|\n", data[xref:])
    first, count = (int(x) for x in lines[1].split())
    if first != 0:
        problem("cross-reference section does not start at 0")
    for i in range(count):
        entry = lines[2 + i]
        if len(entry) != 18:
            problem(f"cross-reference entry {i} is {len(entry)} bytes plus end of line, not 18")
        offset, gen, kind = entry.split()
        if kind == b"n":
            head = b"%d %d obj" % (i, int(gen))
            if data[int(offset):int(offset) + len(head)] != head:
                problem(f"entry of object {i} does not point at its object")
    trailer = data[xref:]
    sm = re.search(rb"/Size (\d+)", trailer)
    if not sm or int(sm.group(1)) != count:
        problem("trailer /Size is not the table's count")
    for key in (rb"/Root \d+ 0 R", rb"/Info \d+ 0 R"):
        if not re.search(key, trailer):
            problem(f"trailer lacks {key.decode()}")


STANDARD_14 = {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Helvetica", "Helvetica-Bold",
               "Helvetica-Oblique", "Helvetica-BoldOblique", "Courier", "Courier-Bold", "Courier-Oblique",
               "Courier-BoldOblique", "Symbol", "ZapfDingbats"}
DESCRIPTOR_KEYS = ["/Type", "/FontName", "/Flags", "/FontBBox", "/ItalicAngle", "/Ascent", "/Descent",
                   "/CapHeight", "/StemV"]
COMPONENTS = {"/DeviceRGB": 3, "/DeviceGray": 1}

fonts_seen = {}
images_seen = set()


def check_font(name, font):
    font = font.get_object()
    if font.get("/Type") != "/Font":
        problem(f"font {name} has no /Type /Font")
    base = str(font.get("/BaseFont", ""))
    fonts_seen[base.lstrip("/")] = str(font.get("/Subtype"))
    if "/Widths" in font:
        widths = font["/Widths"]
        first, last = int(font["/FirstChar"]), int(font["/LastChar"])
        if len(widths) != last - first + 1:
            problem(f"font {name}: {len(widths)} widths for codes {first}..{last}")
    elif base.lstrip("/").split(",")[0] not in STANDARD_14 and font.get("/Subtype") == "/TrueType":
        problem(f"font {name} has no widths")
    if "/FontDescriptor" in font:
        d = font["/FontDescriptor"].get_object()
        for k in DESCRIPTOR_KEYS:
            if k not in d:
                problem(f"font {name}: descriptor lacks {k}")
        if d.get("/FontName") != font.get("/BaseFont"):
            problem(f"font {name}: descriptor names another font")
        if "/MissingWidth" in d and not isinstance(int(d["/MissingWidth"]), int):
            problem(f"font {name}: bad /MissingWidth")


def check_image(name, ref, image):
    key = ref.idnum if isinstance(ref, IndirectObject) else id(image)
    if key in images_seen:
        return
    images_seen.add(key)
    for k in ("/Width", "/Height", "/BitsPerComponent", "/ColorSpace"):
        if k not in image:
            problem(f"image {name} lacks {k}")
            return
    w, h, bpc = int(image["/Width"]), int(image["/Height"]), int(image["/BitsPerComponent"])
    cs = image["/ColorSpace"]
    if isinstance(cs, NameObject) or isinstance(cs, str):
        comps = COMPONENTS.get(str(cs))
        if comps is None:
            problem(f"image {name}: colour space {cs}")
            return
    else:
        cs = [c.get_object() if isinstance(c, IndirectObject) else c for c in cs]
        if cs[0] != "/Indexed":
            problem(f"image {name}: colour space {cs[0]}")
            return
        base_comps = COMPONENTS.get(str(cs[1]))
        hival = int(cs[2])
        lookup = cs[3]
        table = lookup.get_data() if hasattr(lookup, "get_data") else bytes(lookup)
        if base_comps is None or len(table) != (hival + 1) * base_comps:
            problem(f"image {name}: palette of {len(table)} bytes for {hival + 1} entries")
        if hival > (1 << bpc) - 1:
            problem(f"image {name}: palette larger than its bits allow")
        comps = 1
    need = (w * comps * bpc + 7) // 8 * h
    data = image.get_data()
    if len(data) < need:
        problem(f"image {name}: {len(data)} sample bytes, {need} needed")


def check_content(owner, content, resources, reader, depth=0):
    fonts = resources.get("/Font", {}) if resources else {}
    fonts = fonts.get_object() if hasattr(fonts, "get_object") else fonts
    xobjects = resources.get("/XObject", {}) if resources else {}
    xobjects = xobjects.get_object() if hasattr(xobjects, "get_object") else xobjects
    if content is None or not content.get_data().strip():
        return
    for operands, op in ContentStream(content, reader).operations:
        if op == b"Tf":
            name = operands[0]
            if name not in fonts:
                problem(f"{owner}: font {name} is not in the resources")
            else:
                check_font(name, fonts[name])
        elif op == b"Do":
            name = operands[0]
            if name not in xobjects:
                problem(f"{owner}: XObject {name} is not in the resources")
                continue
            ref = xobjects.raw_get(name) if hasattr(xobjects, "raw_get") else xobjects[name]
            x = xobjects[name].get_object()
            if x.get("/Subtype") == "/Image":
                check_image(name, ref, x)
            elif x.get("/Subtype") == "/Form":
                if depth > 20:
                    problem(f"{owner}: forms nested too deep")
                    continue
                if "/BBox" not in x:
                    problem(f"form {name} has no /BBox")
                own = x.get("/Resources")
                check_content(f"form {name}", x, own.get_object() if own else resources, reader, depth + 1)
            else:
                problem(f"{owner}: XObject {name} of subtype {x.get('/Subtype')}")


def inherited(page, key):
    """A page attribute, looked up through the page tree's /Parent chain."""
    node = page
    for _ in range(64):
        if key in node:
            return node[key]
        if "/Parent" not in node:
            return None
        node = node["/Parent"].get_object()
    problem("page tree too deep or circular")
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--pages", type=int)
    ap.add_argument("--fonts", help="base font names the file must use, separated by ';'")
    ap.add_argument("--images", type=int, help="number of distinct images drawn")
    args = ap.parse_args()
    with open(args.file, "rb") as f:
        data = f.read()
    check_file_layout(data)

    log = io.StringIO()
    handler = logging.StreamHandler(log)
    logging.getLogger("pypdf").addHandler(handler)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            reader = PdfReader(io.BytesIO(data), strict=True)
            pages = reader.pages
            if args.pages is not None and len(pages) != args.pages:
                problem(f"{len(pages)} pages, {args.pages} expected")
            for i, page in enumerate(pages):
                if inherited(page, "/MediaBox") is None:
                    problem(f"page {i + 1} has no /MediaBox")
                if page.get("/Type") != "/Page":
                    problem(f"page {i + 1} is not of /Type /Page")
                res = inherited(page, "/Resources")
                res = res.get_object() if res is not None else None
                check_content(f"page {i + 1}", page.get_contents(), res, reader)
            info = reader.metadata
            date = info.get("/CreationDate") if info else None
            if not date or not re.fullmatch(r"D:\d{14}([+-]\d\d'\d\d'|Z)", str(date)):
                problem(f"creation date {date!r} is not a PDF date with a zone")
        except Exception as e:  # any reading error is a finding
            problem(f"pypdf: {type(e).__name__}: {e}")
        for w in caught:
            problem(f"pypdf warning: {w.message}")
    if log.getvalue().strip():
        problem("pypdf log: " + log.getvalue().strip())
    if args.fonts:
        for name in args.fonts.split(";"):
            if name not in fonts_seen:
                problem(f"font {name} is not used")
    if args.images is not None and len(images_seen) != args.images:
        problem(f"{len(images_seen)} images drawn, {args.images} expected")
    if problems:
        print("\n".join(problems))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
