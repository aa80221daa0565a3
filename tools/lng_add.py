#!/usr/bin/env python3
"""Adds texts to a language file: lines "ID|text" (| = line break) from a list
file, each placed before the closing id line in a section of its own, unless
the id is already present. Usage: lng_add.py LANGFILE LISTFILE "Section name"."""
import re
import sys


def main():
    lng, lst, section = sys.argv[1], sys.argv[2], sys.argv[3]
    text = open(lng, encoding="cp1252", newline="").read()
    have = set(re.findall(r"^([0-9A-Fa-f]{4})\s*$", text, re.M))
    have = {h.upper() for h in have}
    out = []
    for line in open(lst, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line.strip():
            continue
        tid, body = line.split("|", 1)
        tid = tid.strip().upper()
        if tid in have:
            continue
        have.add(tid)
        lines = body.split("|")
        out.append(tid)
        for l in lines:
            out.append(l if l.strip() else "\\N")
    if not out:
        return
    eol = "\r\n" if "\r\n" in text else "\n"
    block = eol.join(["; " + "-" * 75, "; " + section] + out) + eol + eol
    marker = "; " + "-" * 75 + eol + "; End of the file"
    i = text.rfind(marker)
    if i < 0:
        sys.exit("no closing section in " + lng)
    text = text[:i] + block + text[i:]
    open(lng, "w", encoding="cp1252", newline="").write(text)


if __name__ == "__main__":
    main()
