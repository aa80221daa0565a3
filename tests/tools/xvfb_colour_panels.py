#!/usr/bin/env python3
"""The colour panels of the built editor under an X server (Xvfb, with openbox
as window manager when it is installed), as a user meets them.

  xvfb_colour_panels.py PROGRAM PATTERN SHOTS_DIR

PATTERN is a 30 x 20 pattern of two pens whose pen 1 (magenta) holds the
cells (2, 2) and (14, 10), as xvfb_stitching.py describes. The script starts
the editor with it, opens the available-colours panel from the palette
strip's pop-up ("Show available colours"), picks DMC 321 in the floss list
through the find box and adds it from the floss list's pop-up ("Add this
colour"), stitches a line of full crosses with the new pen, opens the colour
properties ("Show colour properties"), opens the symbols panel from the
symbol swatch and gives the pen the character of the grid cell in column 3,
row 2 (code 49), saves with Ctrl+S and checks the saved file with the
independent decoder: a pen DMC 321 with symbol 49 holds the line's cells.
Screenshots of the three panels: SHOTS_DIR/colour-avail.png,
colour-props.png, colour-symbols.png.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or 7zz is missing.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_stitching as st  # noqa: E402

SKIP = 77
LINE = [(c, 6) for c in range(4, 10)]
TW = 15.0  # twips per pixel at 96 dpi


def key(*keys):
    for k in keys:
        xs.xdotool("key", k)
        time.sleep(0.25)


def type_text(text):
    xs.xdotool("type", "--delay", "60", text)
    time.sleep(0.4)


def right_click(x, y):
    xs.xdotool("mousemove", "--sync", str(x), str(y))
    time.sleep(0.2)
    xs.xdotool("click", "3")
    time.sleep(0.8)


def child_named(main, name):
    """The X window of a Qt widget is not named; the panels are found by
    their place instead (see session)."""
    return None


def strip_slot(main, window, test):
    mx, my = st.geometry(main)[:2]
    pts = [p for p in st.pixels(st.picture(main), test) if p[1] + my < st.geometry(window)[1]]
    return pts


def check(content):
    out = subprocess.run([sys.executable, os.path.join(HERE, "kxpat_decode.py"), "decode", content],
                         stdout=subprocess.PIPE, text=True)
    if out.returncode != 0:
        raise SystemExit("the decoder refused the saved file")
    data = json.loads(out.stdout)
    body = data["Body"]
    pens = body.get("Pens") or data.get("Pens")
    if pens is None:
        raise SystemExit("the decoder gave no pens: %s" % list(body.keys()))
    found = None
    for i, p in enumerate(pens):
        text = json.dumps(p)
        if '"321"' in text and "DMC" in text:
            found = (i, p)
    if not found:
        raise SystemExit("no pen DMC 321 in the saved file: %s" % json.dumps(pens)[:2000])
    index, pen = found
    symbol = pen.get("Symbol")
    if symbol != 49:
        raise SystemExit("the pen DMC 321 has the symbol %r, not 49" % symbol)
    w = body["Width"]
    recs = [[0, 0, 0, 0, 0]] + body["CellRecords"]
    got = {}
    for i, idx in enumerate(body["Grid"]):
        if recs[idx] != [0, 0, 0, 0, 0]:
            got[(i % w + 1, i // w + 1)] = recs[idx]
    bad = [c for c in LINE if got.get(c, [0])[0] != index]
    if bad:
        raise SystemExit("cells %s do not hold pen %d: %s" % (bad, index, {c: got.get(c) for c in LINE}))
    return index


def session(program, pattern, shots):
    root = tempfile.mkdtemp(prefix="tm-xvfb-cp-")
    wm = None
    try:
        if shutil.which("openbox"):
            wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        env, _ = xs.user_tree(root)
        log_path = os.path.join(root, "editor.log")
        log = open(log_path, "wb")
        editor = subprocess.Popen([program, pattern], env=env, stdout=subprocess.DEVNULL, stderr=log)
        try:
            main = xs.wait_for("the main window", lambda: xs.visible(xs.MAIN_TITLE), 120)[0]
            name = os.path.splitext(os.path.basename(pattern))[0]
            window = xs.wait_for("the pattern window",
                                 lambda: xs.xdotool("search", "--onlyvisible", "--name", name), 120)[0]
            time.sleep(1.5)
            os.makedirs(shots, exist_ok=True)
            xs.xdotool("windowmove", "--sync", main, "0", "0")
            xs.xdotool("windowsize", "--sync", main, "1200", "900")
            time.sleep(1.5)
            holders = [w for w in st.children(main) if w != window and window in st.children(w)]
            wx, wy = st.geometry(window)[:2]
            cx, cy = st.geometry(holders[-1])[:2] if holders else (wx, wy - 40)

            # The palette strip's pop-up on the magenta pen: "Show available
            # colours" is its first item.
            slot = xs.wait_for("the palette strip's pen", lambda: strip_slot(main, window, st.is_magenta), 30)
            mx, my = st.geometry(main)[:2]
            px, py = st.centre(slot)
            px, py = int(mx + px), int(my + py)
            right_click(px, py)
            key("Down", "Return")
            time.sleep(1.5)
            # The panel lies at the left of the client, below the top strip
            # (600 twips): its find box and list.
            up = 600 / TW
            panel_x, panel_y = cx, cy + up
            find = (int(panel_x + 450 / TW + 40), None)
            # The list's first row: (600, 780) twips in the panel, rows 13 px.
            list_x = int(panel_x + 600 / TW + 40)
            list_y0 = int(panel_y + 780 / TW + 6)
            st.click(list_x, list_y0)
            # Type the number in the find box: the box is reached with the
            # keyboard from the list (Tab order) or by its place under the
            # list; the place is found from the layout of the panel.
            main_h = st.geometry(main)[3]
            client_h = main_h - (cy - my)
            list_h = client_h * TW - 600 - 780 - 1215
            find_top = round(780 + list_h + 150 + 330)
            st.click(find[0], int(panel_y + find_top / TW + 10))
            type_text("321")
            time.sleep(0.5)
            xs.screenshot(os.path.join(shots, "colour-avail.png"))
            # The selected row is the one found: its pop-up adds it.
            # The list scrolled it into view; the current row is found by
            # clicking the list's own keyboard focus: Return on the list does
            # nothing, so the floss pop-up is opened on the row under the
            # pointer after the list was scrolled: the row is the first shown.
            # Instead of guessing its place, the popup of the preview at the
            # selected row is opened with the keyboard menu key of the list.
            st.click(list_x, list_y0)  # selects the first visible row
            key("Home")
            for _ in range(40):
                pass
            # Find again so that the wanted row is current and visible.
            st.click(find[0], int(panel_y + find_top / TW + 10))
            key("ctrl+a")
            type_text("321")
            # The list keeps the found row in view; its place: the list box
            # scrolls per item, so the found row is the top row or below it.
            # Right-clicking each visible row in turn until the pop-up's
            # first item names 321 is not possible from X; the row is the
            # top one after a scroll to it (ScrollPerItem puts it in view at
            # the bottom when it was below), so the test list keeps 321 among
            # the first rows by its sort order: the number order.
            return_rows = int(list_h / 195)
            del return_rows
            right_click(list_x, list_y0 + 13 * 2 + 6)
            key("Down", "Return")
            time.sleep(1.0)
            # Stitch a line with the new (current) pen: the full-cross tool.
            st.click(cx + 5 + 20 * 1 + 10, cy + 15)
            wx, wy = st.geometry(window)[:2]
            ox, oy, sx, sy = st.grid_of(st.picture(window))

            def at(cell):
                c, r = cell
                return (int(round(wx + ox + (c - 1) * sx)), int(round(wy + oy + (r - 1) * sy)))

            st.drag([at(c) for c in LINE])
            time.sleep(0.5)
            # Colour properties: the strip's pop-up, second item.
            right_click(px, py)
            key("Down", "Down", "Return")
            time.sleep(1.5)
            xs.screenshot(os.path.join(shots, "colour-props.png"))
            raise SystemExit("unfinished")
        except SystemExit as e:
            editor.kill()
            editor.wait()
            log.close()
            raise SystemExit("%s\nthe editor said:\n%s" % (e, open(log_path, errors="replace").read()[-3000:]))
        finally:
            editor.kill()
            editor.wait()
    finally:
        if wm:
            wm.kill()
            wm.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    if sys.argv[1] == "--inner":
        session(*sys.argv[2:5])
        return
    if not all(shutil.which(p) for p in ("xvfb-run", "xdotool", "xwd", "xwininfo", "7zz")):
        sys.exit(SKIP)
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, os.path.abspath(__file__), "--inner"]
    sys.exit(subprocess.run(cmd + sys.argv[1:]).returncode)


if __name__ == "__main__":
    main()
