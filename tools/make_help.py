#!/usr/bin/env python3
"""Makes the help the program shows from its plain-text sources in
tools/help/:

  tools/help/contents.txt -> resources/Languages/Help-fp.rt$, Help-cp.rt$ and
                             Help-p1.rt$ .. Help-pF.rt$, the pieces that
                             Help > Content puts into its page template
                             (resources/Languages/Help-en.rtf)
  tools/help/full.txt     -> resources/Help/ThreadmoorEdt-en.rtf, the help
                             file that Help > Full help shows

The sources are UTF-8 text:

  @@ NAME        starts piece NAME (FP, CP, P1 .. PF; contents.txt only)
  # Title        the title of the help file (full.txt only)
  ## Heading     a heading
  ### Heading    a smaller heading
  - text         an item of a list
  other lines    a paragraph; lines up to a blank line are joined
  `text`         a menu path, a key or a button, shown in its own colour

The pieces and the file are rich text of Windows-1252 characters with the
colour table of the page templates: 1 and 2 (menu paths) and 3 (headings)
follow the skin on the page, 5 is black. Every run writes the same bytes.

Usage: make_help.py [RESOURCES] (default: the resources folder of this tree).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COLOURS = (r"{\colortbl ;\red0\green0\blue128;\red0\green128\blue128;\red128\green0\blue0;"
           r"\red255\green0\blue0;\red0\green0\blue0;}")


def escape(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            try:
                b = ch.encode("cp1252")
            except UnicodeEncodeError:
                raise SystemExit("no Windows-1252 form for %r" % ch)
            out.append("\\'%02x" % b[0])
    return "".join(out)


def inline(text):
    """Escapes a paragraph and colours its `marked` parts."""
    parts = text.split("`")
    if len(parts) % 2 == 0:
        raise SystemExit("unbalanced ` in: " + text)
    out = []
    for i, p in enumerate(parts):
        out.append(escape(p) if i % 2 == 0 else "\\cf2 " + escape(p) + "\\cf5 ")
    return "".join(out)


def blocks(lines):
    """The source lines as (kind, text) blocks."""
    para = []
    for raw in lines + [""]:
        line = raw.rstrip()
        if not line.strip():
            if para:
                yield ("p", " ".join(para))
                para = []
            continue
        for mark, kind in (("### ", "h3"), ("## ", "h2"), ("# ", "h1"), ("- ", "li")):
            if line.startswith(mark):
                if para:
                    yield ("p", " ".join(para))
                    para = []
                yield (kind, line[len(mark):].strip())
                break
        else:
            if para and para[-1].startswith("- "):
                pass
            para.append(line.strip())


def rtf_of(lines):
    out = []
    last = None
    for kind, text in blocks(lines):
        if kind != "li" and last == "li":
            out.append("\\pard\\par ")
        if kind == "h1":
            out.append("\\pard\\cf1\\b\\fs32 %s\\b0\\fs20\\cf5\\par\\par " % inline(text))
        elif kind == "h2":
            out.append("\\pard\\cf3\\b\\fs24 %s\\b0\\fs20\\cf5\\par " % inline(text))
        elif kind == "h3":
            out.append("\\pard\\cf1\\b %s\\b0\\cf5\\par " % inline(text))
        elif kind == "li":
            out.append("\\pard\\li360\\fi-240 \\bullet  %s\\par " % inline(text))
        else:
            out.append("\\pard %s\\par\\par " % inline(text))
        last = kind
    if last == "li":
        out.append("\\pard\\par ")
    return "".join(out)


def pieces(path):
    named = {}
    name = None
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.startswith("@@ "):
            name = line[3:].strip()
            named[name] = []
            continue
        if name is None:
            if line.strip():
                raise SystemExit("%s: text before the first piece" % path)
            continue
        named[name].append(line)
    return named


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("ascii"))


def main():
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(HERE), "resources")
    langs = os.path.join(res, "Languages")
    wanted = ["FP", "CP"] + ["P%X" % n for n in range(1, 16)]
    named = pieces(os.path.join(HERE, "help", "contents.txt"))
    for name in wanted:
        if name not in named:
            raise SystemExit("contents.txt has no piece " + name)
    for name in named:
        if name not in wanted:
            raise SystemExit("contents.txt: unknown piece " + name)
        fname = "Help-%s.rt$" % (name.lower() if name in ("FP", "CP") else "p" + name[1])
        write(os.path.join(langs, fname), rtf_of(named[name]))
    full = open(os.path.join(HERE, "help", "full.txt"), encoding="utf-8").read().split("\n")
    helpdir = os.path.join(res, "Help")
    os.makedirs(helpdir, exist_ok=True)
    doc = ("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}" + COLOURS +
           "\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 " + rtf_of(full) + "\r\n}\r\n")
    write(os.path.join(helpdir, "ThreadmoorEdt-en.rtf"), doc)
    print("wrote %d pieces and %s" % (len(named), os.path.join(helpdir, "ThreadmoorEdt-en.rtf")))


if __name__ == "__main__":
    main()
