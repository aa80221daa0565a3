#!/usr/bin/env python3
"""Lists the links of the program: every std::function (or an alias of one)
declared `inline` in a header of the source folders, the layers that
docs/ARCHITECTURE.md orders (a static member as `Class::Name`), and every
std::function member of a struct of which a header declares an `inline`
instance (`inline ZoomLinks ZoomHost;` gives `ZoomHost.FocusView` ...). A
member that is a std::array of functions is one link under its own name.

Usage: link_list.py SOURCE_ROOT  -> one name a line, sorted.
       link_list.py SOURCE_ROOT --where  -> a line per link: its name, the
       header that declares it and the sources that assign it (the leaf name,
       or an element of it, followed by "=", in the source folders),
       separated by tabs; a link that only its header fills names no source.
       link_list.py SOURCE_ROOT --targets  -> a line per link: its name, the
       header that declares it and the folders of what the right-hand sides
       of its assignments outside that header name (a function declared or
       defined at the start of a line, a member defined as `Class::Name(`, an
       `inline` or `extern` variable), separated by tabs. A name the program
       uses in several folders counts for each of them, so the highest folder
       of a target is never too low.
"""
import os
import re
import sys

def layer_folders(root):
    """The source folders, from the one line of the layer order in
    docs/ARCHITECTURE.md ("platform → core → ..., ... → mainwindow")."""
    with open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("platform →"):
                return [name.strip() for group in line.split("→") for name in group.split(",") if name.strip()]
    raise SystemExit("docs/ARCHITECTURE.md writes no layer order")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def matching_close(text, start, opening, closing):
    """From just after an opening bracket, the index just after its match."""
    level = 1
    j = start
    while j < len(text) and level:
        if text[j] == opening:
            level += 1
        elif text[j] == closing:
            level -= 1
        j += 1
    return j


def skip_template(text, j):
    """From just after a '<', the index just after its matching '>'."""
    return matching_close(text, j, "<", ">")


def matching_brace(text, start):
    """From just after a '{', the index just after its matching '}'."""
    return matching_close(text, start, "{", "}")


def function_type_at(text, i, aliases):
    """When a std::function type (or an alias of one, or a std::array of
    them) starts at i, the index after it; else None."""
    for prefix in ("std::function<", "std::array<std::function<"):
        if text.startswith(prefix, i):
            j = skip_template(text, i + len(prefix))
            if prefix.startswith("std::array"):
                j = skip_template(text, j)   # the rest of the array's arguments
            return j
    m = re.match(r"([A-Za-z_]\w*)\b", text[i:])
    if m and m.group(1) in aliases:
        return i + m.end()
    return None


def declared_names(text, j):
    """The names declared after a type that ends at j: `A;`, `A = ...;`,
    `A{...};` or `A, B, C;`."""
    names = []
    while True:
        m = re.match(r"\s*([A-Za-z_]\w*)\s*([;,={])", text[j:])
        if not m:
            return names
        names.append(m.group(1))
        if m.group(2) != ",":
            return names
        j += m.end()


def member_links(body, aliases):
    """Names of the function members at brace depth 0 of a struct body."""
    names = []
    depth = 0
    i = 0
    while i < len(body):
        c = body[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0 and (i == 0 or not (body[i - 1].isalnum() or body[i - 1] in "_:")):
            if body.startswith("using", i):
                end = body.find(";", i)
                i = end + 1 if end >= 0 else len(body)
                continue
            j = function_type_at(body, i, aliases)
            if j is not None:
                names.extend(declared_names(body, j))
                i = j
                continue
        i += 1
    return names


def enclosing_class(text, pos):
    """The innermost class or struct whose braces hold pos."""
    best = None
    for m in re.finditer(r"\b(?:class|struct)\s+([A-Za-z_]\w*)[^;{()]*\{", text[:pos]):
        if m.end() <= pos < matching_brace(text, m.end()):
            best = m.group(1)
    return best


def matching_paren(text, start):
    """From just after a '(', the index just after its matching ')'."""
    return matching_close(text, start, "(", ")")


def right_side(text, j):
    """The right side of an assignment from j up to its ';' (or the end of its
    brackets) at depth 0."""
    depth = 0
    k = j
    while k < len(text):
        c = text[k]
        if c in "({[":
            depth += 1
        elif c in ")}]":
            if depth == 0:
                break
            depth -= 1
        elif c == ";" and depth == 0:
            break
        k += 1
    return text[j:k]


# Words of the language, which name nothing of the program.
KEYWORDS = {"if", "else", "for", "while", "do", "switch", "case", "return", "auto", "const", "static",
            "static_cast", "reinterpret_cast", "const_cast", "dynamic_cast", "sizeof", "decltype", "void",
            "bool", "char", "int", "float", "double", "true", "false", "nullptr", "this", "new", "delete",
            "operator", "template", "typename", "inline", "extern", "constexpr", "noexcept", "mutable"}


def name_folders(sources):
    """For every name the sources declare or define, the folders that do."""
    found = {}
    forms = (re.compile(r"^[A-Za-z_][\w:<>,*&\s]*?\b([A-Za-z_]\w*)\s*\(", re.M),
             re.compile(r"\b(?!std::)[A-Za-z_]\w*::([A-Za-z_]\w*)\s*\("),
             re.compile(r"^\s*(?:inline|extern)\s+[\w:<>,*&\s]+?\b([A-Za-z_]\w*)\s*[;={\[]", re.M))
    for path, text in sources.items():
        for form in forms:
            for m in form.finditer(text):
                if m.group(1) not in KEYWORDS:
                    found.setdefault(m.group(1), set()).add(path.split("/")[0])
    return found


def main():
    root = sys.argv[1]
    folders = layer_folders(root)
    texts = {}
    for folder in folders:
        d = os.path.join(root, folder)
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            if name.endswith(".h"):
                with open(os.path.join(d, name), encoding="latin-1") as f:
                    texts[folder + "/" + name] = strip_comments(f.read())
    aliases = set()
    for text in texts.values():
        aliases.update(re.findall(r"\busing\s+([A-Za-z_]\w*)\s*=\s*std::function<", text))
    structs = {}
    for text in texts.values():
        for m in re.finditer(r"\bstruct\s+([A-Za-z_]\w*)\s*\{", text):
            structs[m.group(1)] = text[m.end():matching_brace(text, m.end()) - 1]
    links = {}
    for header, text in texts.items():
        for m in re.finditer(r"\binline\s+", text):
            j = function_type_at(text, m.end(), aliases)
            if j is not None:
                names = declared_names(text, j)
            else:
                n = re.match(r"([A-Za-z_]\w*)\s+([A-Za-z_]\w*)\s*(?:;|\{)", text[m.end():])
                if not n or n.group(1) not in structs:
                    continue
                members = member_links(structs[n.group(1)], aliases)
                names = [n.group(2) + "." + x for x in members]
            static = re.search(r"\bstatic\s+$", text[max(0, m.start() - 20):m.start()])
            owner = enclosing_class(text, m.start()) if static else None
            for name in names:
                links[owner + "::" + name if owner else name] = header
    if "--where" not in sys.argv[2:] and "--targets" not in sys.argv[2:]:
        for name in sorted(links):
            print(name)
        return
    sources = {}
    for folder in folders:
        d = os.path.join(root, folder)
        for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
            if name.endswith(".cpp") or name.endswith(".h"):
                with open(os.path.join(d, name), encoding="latin-1") as f:
                    sources[folder + "/" + name] = strip_comments(f.read())
    named = name_folders(sources) if "--targets" in sys.argv[2:] else {}
    for name in sorted(links):
        leaf = re.split(r"[.:]", name)[-1]
        assign = re.compile(r"(?:\.|\b)" + re.escape(leaf) + r"\s*(?:\[[^\]=]*\]\s*)?=(?!=)")
        where = [path for path, text in sources.items()
                 if path != links[name] and leaf in text and assign.search(text)]
        if "--targets" not in sys.argv[2:]:
            print("\t".join([name, links[name]] + where))
            continue
        reached = set()
        for path in where:
            for m in assign.finditer(sources[path]):
                # A lambda's parameters and the standard library's names
                # (std::string ...) are no target.
                text = right_side(sources[path], m.end())
                lam = re.match(r"\s*\[[^\]]*\]\s*\(", text)
                if lam:
                    text = text[:lam.end() - 1] + text[matching_paren(text, lam.end()):]
                text = re.sub(r"\bstd::[\w:]+", "", text)
                for word in set(re.findall(r"[A-Za-z_]\w*", text)):
                    reached |= named.get(word, set())
        print("\t".join([name, links[name]] + sorted(reached)))


if __name__ == "__main__":
    main()
