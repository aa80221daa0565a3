#!/usr/bin/env python3
"""An independent reader of the RTF the program writes, for the tests.

Usage: rtf_plain.py FILE
Prints JSON: {"paragraphs": [...text...], "colors": [[r,g,b] or null, ...],
"fonts": {"id": "name"}, "links": [...], "pictures": [[kind, nbytes], ...]}.
Paragraphs end at \\par; \\line is "\\n", \\tab "\\t"; \\'hh is Windows-1252;
\\uN is followed by \\ucN fallback characters that are skipped.
"""
import json
import re
import sys

TOKEN = re.compile(
    rb"\\([a-zA-Z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\(.)|([{}])|([^\\{}\r\n]+)|[\r\n]+", re.S
)
SKIP = {b"stylesheet", b"info", b"header", b"footer", b"listtable", b"listoverridetable",
        b"generator", b"nonshppict", b"themedata", b"latentstyles"}
NAMED = {b"emdash": "\u2014", b"endash": "\u2013", b"bullet": "\u2022", b"lquote": "\u2018",
         b"rquote": "\u2019", b"ldblquote": "\u201c", b"rdblquote": "\u201d", b"tab": "\t",
         b"line": "\n"}


def read(data):
    paragraphs, current = [], []
    colors, color, fonts, font_id, font_name = [], None, {}, None, []
    links, pictures = [], []
    stack = [{"dest": "text", "uc": 1}]
    skip = 0
    first_in_group = False
    star = False
    pict = None
    inst = []
    for m in TOKEN.finditer(data):
        word, num, hexpair, sym, brace, text = m.groups()
        state = stack[-1]
        if brace == b"{":
            new = dict(state)
            if new["dest"] == "fonttbl":
                new["dest"] = "font"
            stack.append(new)
            first_in_group, star, skip = True, False, 0
            continue
        if brace == b"}":
            done = stack.pop() if len(stack) > 1 else stack[0]
            if done["dest"] == "pict" and stack[-1]["dest"] != "pict" and pict is not None:
                if pict["kind"] in ("png", "jpeg") and pict["hex"]:
                    pictures.append([pict["kind"], len(bytes.fromhex("".join(pict["hex"])))])
                pict = None
            if done["dest"] == "fldinst" and stack[-1]["dest"] != "fldinst":
                found = re.search(r'HYPERLINK\s+"([^"]*)"', "".join(inst))
                if found:
                    links.append(found.group(1))
                inst = []
            if done["dest"] == "font" and font_id is not None:
                fonts[font_id] = "".join(font_name).rstrip("; ")
                font_id = None
            first_in_group, skip = False, 0
            continue
        was_first = first_in_group
        first_in_group = False
        dest = state["dest"]
        if sym == b"*":
            star = True
            first_in_group = was_first
            continue
        if word is not None:
            w = word
            n = int(num) if num is not None else None
            if dest == "skip":
                continue
            if was_first and (w in SKIP or (star and w not in (b"fldinst", b"shppict"))):
                state["dest"] = "skip"
                continue
            star = False
            if w == b"fonttbl":
                state["dest"] = "fonttbl"
            elif w == b"colortbl":
                state["dest"] = "colortbl"
            elif w == b"pict":
                state["dest"] = "pict"
                pict = {"kind": None, "hex": []}
            elif w == b"fldinst":
                state["dest"] = "fldinst"
            elif dest == "font" and w == b"f":
                font_id, font_name = n, []
            elif dest == "colortbl" and w in (b"red", b"green", b"blue"):
                color = color or [0, 0, 0]
                color[(b"red", b"green", b"blue").index(w)] = n
            elif dest == "pict":
                if w == b"pngblip":
                    pict["kind"] = "png"
                elif w == b"jpegblip":
                    pict["kind"] = "jpeg"
            elif dest == "text":
                if w == b"uc":
                    state["uc"] = n
                elif w == b"u":
                    current.append(chr(n % 65536))
                    skip = state["uc"]
                    continue
                elif w == b"par":
                    paragraphs.append("".join(current))
                    current = []
                elif w in NAMED:
                    current.append(NAMED[w])
            skip = 0
            continue
        if hexpair is not None or sym is not None or text is not None:
            if dest == "skip":
                continue
            if hexpair is not None:
                s = bytes([int(hexpair, 16)]).decode("cp1252", errors="replace")
            elif sym is not None:
                s = {b"~": "\u00a0", b"_": "\u2011", b"-": "\u00ad", b"\\": "\\", b"{": "{",
                     b"}": "}"}.get(sym, "")
            else:
                s = text.decode("cp1252", errors="replace")
            if dest == "colortbl":
                for ch in s:
                    if ch == ";":
                        colors.append(color)
                        color = None
            elif dest == "font":
                font_name.append(s)
            elif dest == "pict":
                pict["hex"].append(re.sub(r"[^0-9a-fA-F]", "", s))
            elif dest == "fldinst":
                inst.append(s)
            elif dest == "text":
                for ch in s:
                    if skip > 0:
                        skip -= 1
                        continue
                    current.append(ch)
    if current:
        paragraphs.append("".join(current))
    return {"paragraphs": paragraphs, "colors": colors,
            "fonts": {str(k): v for k, v in fonts.items()}, "links": links, "pictures": pictures}


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    print(json.dumps(read(data), ensure_ascii=True))


if __name__ == "__main__":
    main()
