#!/usr/bin/env python3
"""The selection, back-stitch and fill tools with the real pointer in the
built editor under an X server (Xvfb).

  xvfb_editor_tools.py PROGRAM PATTERN SHOTS_DIR

PATTERN is a 30 x 20 pattern of three pens: pen 1 (magenta) holds the cells
(2, 2) and (14, 10), the markers from which the grid is found on the screen;
pen 2 is green (0, 170, 0) and stitches nothing; pen 3 (blue) holds a block
of 3 x 3 cells at columns 4..6, rows 13..15 and a ring around the empty cells
21..23 x 5..7 (columns 20..24, rows 4..8).

With the tools picked on the tool palette and the green pen on the palette
strip, the script selects the block with the selection tool (screenshot of
the floating area with its handles), drags it to the right, drops it with a
press beside it, takes the drop back with Ctrl+Z and drops it again; lays a
chain of two back stitches with Ctrl (screenshot while the chain's band
follows the pointer) and ends it with the right button; fills the inside of
the ring; saves with Ctrl+S. The independent decoder then reads the saved
file: the block lies whole to the right of where it was, on its rows, with
its old place empty; the two back stitches run from the top-left corner of
cell (10, 3) to that of (12, 3) and on to that of (12, 6), in the green pen;
the inside of the ring is green (the fill is taken back with Ctrl+Z and laid
again with Ctrl+Y); nothing else changed. Last, Tools > Batch conversion
tool... converts a folder of two StitchCraft files (written by the
independent encoder) into pattern files, which the decoder reads; opened
again on a folder of many such files, its close box pressed while it
converts stops it after the file in hand with the dialog left up (the files
written are whole and far fewer than the folder's), and the close box then
closes it.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or 7zz is missing (the caller
skips). Runs under an X server of its own (xvfb_session.drive); with --inner
first it runs on the display it is given.
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_stitching as st  # noqa: E402
import xvfb_pattern_window as xp  # noqa: E402

MARKERS = ((2, 2), (14, 10))
BLOCK = [(c, r) for c in range(4, 7) for r in range(13, 16)]
RING = [(c, r) for c in range(20, 25) for r in range(4, 9) if c in (20, 24) or r in (4, 8)]
INSIDE = [(c, r) for c in range(21, 24) for r in range(5, 8)]


def decode(content):
    return xs.decoded(content)["Body"]


def cells_of(body):
    w = body["Width"]
    recs = [[0, 0, 0, 0, 0]] + body["CellRecords"]
    got = {}
    for i, idx in enumerate(body["Grid"]):
        rec = recs[idx]
        if rec != [0, 0, 0, 0, 0]:
            got[(i % w + 1, i // w + 1)] = rec
    return got


def check(content, green, blue):
    body = decode(content)
    got = cells_of(body)
    # Where the block went: its first column on its own rows.
    cols = sorted({c for (c, r), v in got.items() if v == [blue] * 4 + [0] and 13 <= r <= 15 and c < 20})
    if not cols or cols[0] <= 4:
        raise SystemExit("the block did not move right: blue cells in columns %s" % cols)
    shift = cols[0] - 4
    want = {m: [1, 1, 1, 1, 0] for m in MARKERS}
    for c, r in BLOCK:
        want[(c + shift, r)] = [blue] * 4 + [0]
    for cell in RING:
        want[cell] = [blue] * 4 + [0]
    for cell in INSIDE:
        want[cell] = [green] * 4 + [0]
    bad = ["cell %d,%d: %s, expected %s" % (k + (got.get(k), want.get(k)))
           for k in sorted(set(got) | set(want)) if got.get(k) != want.get(k)]
    if bad:
        raise SystemExit("the saved cells differ:\n  " + "\n  ".join(bad[:30]))
    stitches = sorted((s["X1"], s["Y1"], s["X2"], s["Y2"], s["Pen"]) for s in body["BackStitches"])
    want_bs = sorted([(18, 4, 22, 4, green), (22, 4, 22, 10, green)])
    if stitches != want_bs:
        raise SystemExit("back stitches %s, expected %s" % (stitches, want_bs))
    return shift


# The StitchCraft files of the batch conversion: name, size, stitched cells.
BATCH_FILES = (("one", 4, 3, ((1, 1), (4, 3), (2, 2))), ("two", 5, 2, ((5, 1), (1, 2))))
STITCHCRAFT_TYPE = 8      # its line in the dialog's source types
DEFAULT_TYPE = 5          # the line the dialog starts on


def batch_conversion(root, main, shots):
    """Opens the batch conversion from the Tools menu, converts a folder of
    StitchCraft files written by the independent encoder and closes it; the
    target files with the cells each should hold."""
    source = os.path.join(root, "batch-in")
    target = os.path.join(root, "batch-out")
    os.makedirs(source)
    os.makedirs(target)
    expected = []
    for name, w, h, cells in BATCH_FILES:
        desc = os.path.join(root, name + ".json")
        with open(desc, "w") as f:
            json.dump({"width": w, "height": h, "pens": [{"number": "310"}],
                       "cells": {"%d,%d" % c: 1 for c in cells}}, f)
        subprocess.run([sys.executable, os.path.join(HERE, "scc_codec.py"), "encode", desc,
                        os.path.join(source, name + ".scc")], check=True, stdout=subprocess.DEVNULL)
        expected.append((os.path.join(target, name + ".kxpat"), (w, h, set(cells))))
    # Batch conversion tool... is the first line after the tool titles.
    xp.menu_pick(main, 140, 6, os.path.join(shots, "tools_menu_batch.png"))
    dialog = xs.wait_for("the batch conversion dialog", lambda: xs.visible("Batch conversion tool"), 30)[0]
    xs.settle()
    xs.xdotool("windowfocus", "--sync", dialog)
    # The source folder's field has the focus first, the target's is next,
    # then the source type.
    xs.xdotool("type", "--delay", "15", source)
    xs.xdotool("key", "Tab")
    xs.xdotool("type", "--delay", "15", target)
    xs.xdotool("key", "Tab")
    for _ in range(STITCHCRAFT_TYPE - DEFAULT_TYPE):
        xs.xdotool("key", "Down")
    xs.settle()
    xs.screenshot_window(dialog, os.path.join(shots, "tools_batch_listed.png"))
    # On through the target type and the two options to Cancel and Convert.
    for _ in range(5):
        xs.xdotool("key", "Tab")
    xs.xdotool("key", "space")
    xs.wait_for("the converted files", lambda: all(os.path.exists(t) for t, _ in expected), 60)
    xs.settle()
    xs.screenshot_window(dialog, os.path.join(shots, "tools_batch_converted.png"))
    xs.xdotool("windowfocus", "--sync", dialog)
    xs.xdotool("key", "Escape")
    xs.wait_for("the batch conversion dialog to close", lambda: not xs.visible("Batch conversion tool"), 30)
    left = sorted(os.listdir(target))
    if left != sorted(os.path.basename(t) for t, _ in expected):
        raise SystemExit("the target folder holds %s" % left)
    return expected


# The files of the batch that the close box stops: many copies of the first.
STOPPED_BATCH = 400


def batch_stopped_by_close_box(root, main, shots):
    """Opens the batch conversion again on a folder of STOPPED_BATCH files
    and presses the dialog's close box while it converts: the conversion
    stops after the file in hand, with the dialog still up; the files
    written are whole pattern files and far fewer than the folder holds;
    the close box then closes the dialog. The cells each holds, and the
    newest target written."""
    name, w, h, cells = BATCH_FILES[0]
    source = os.path.join(root, "batch-many")
    target = os.path.join(root, "batch-many-out")
    os.makedirs(source)
    os.makedirs(target)
    with open(os.path.join(root, name + ".json"), "w") as f:
        json.dump({"width": w, "height": h, "pens": [{"number": "310"}],
                   "cells": {"%d,%d" % c: 1 for c in cells}}, f)
    first = os.path.join(source, "f0000.scc")
    subprocess.run([sys.executable, os.path.join(HERE, "scc_codec.py"), "encode", os.path.join(root, name + ".json"),
                    first], check=True, stdout=subprocess.DEVNULL)
    data = open(first, "rb").read()
    for i in range(1, STOPPED_BATCH):
        with open(os.path.join(source, "f%04d.scc" % i), "wb") as f:
            f.write(data)
    xp.menu_pick(main, 140, 6, os.path.join(shots, "tools_menu_batch_again.png"))
    dialog = xs.wait_for("the batch conversion dialog", lambda: xs.visible("Batch conversion tool"), 30)[0]
    xs.settle()
    xs.xdotool("windowfocus", "--sync", dialog)
    xs.xdotool("type", "--delay", "15", source)
    xs.xdotool("key", "Tab")
    xs.xdotool("type", "--delay", "15", target)
    xs.xdotool("key", "Tab")
    for _ in range(STITCHCRAFT_TYPE - DEFAULT_TYPE):
        xs.xdotool("key", "Down")
    xs.settle()
    for _ in range(5):
        xs.xdotool("key", "Tab")
    xs.xdotool("key", "space")
    xs.wait_for("the first converted file", lambda: any(n.endswith(".kxpat") for n in os.listdir(target)), 60)
    xs.close_box(dialog)
    # The desktop at rest: the conversion is over (stopped or done).
    xs.settle()
    written = sorted(n for n in os.listdir(target))
    if not xs.visible("Batch conversion tool"):
        raise SystemExit("the close box closed the batch conversion dialog while it converted")
    xs.screenshot_window(dialog, os.path.join(shots, "tools_batch_stopped.png"))
    if any(not n.endswith(".kxpat") for n in written):
        raise SystemExit("the stopped batch left %s" % [n for n in written if not n.endswith(".kxpat")])
    if not written or len(written) > STOPPED_BATCH // 2:
        raise SystemExit("the close box during the batch left %d of %d files converted"
                         % (len(written), STOPPED_BATCH))
    xs.close_box(dialog)
    xs.wait_for("the batch conversion dialog to close", lambda: not xs.visible("Batch conversion tool"), 30)
    newest = max(written, key=lambda n: os.stat(os.path.join(target, n)).st_mtime_ns)
    print("the close box stopped the batch after %d of %d files" % (len(written), STOPPED_BATCH))
    return os.path.join(target, newest), (w, h, set(cells))


def check_converted(path, want, work):
    w, h, cells = want
    os.makedirs(work)
    body = decode(xs.pattern_content(path, work))
    if (body["Width"], body["Height"]) != (w, h):
        raise SystemExit("%s: %d x %d cells, expected %d x %d" % (path, body["Width"], body["Height"], w, h))
    got = {k for k, v in cells_of(body).items() if v[:4] != [0, 0, 0, 0]}
    if got != cells:
        raise SystemExit("%s: stitched cells %s, expected %s" % (path, sorted(got), sorted(cells)))


def session(program, pattern, shots):
    with xs.desktop("tm-xvfb-tools-", wm=False) as root:
        env, _ = xs.user_tree(root)
        with xs.editor([program, pattern], env, os.path.join(root, "editor.log")) as editor:
            main = xs.main_window()
            name = os.path.splitext(os.path.basename(pattern))[0]
            window = xs.wait_for("the pattern window",
                                 lambda: xs.xdotool("search", "--onlyvisible", "--name", name), 120)[0]
            xs.settle()
            os.makedirs(shots, exist_ok=True)
            xs.xdotool("windowsize", "--sync", main, "1000", "760")
            xs.settle()
            wx, wy = xs.geometry(window)[:2]
            holders = [w for w in xs.children(main) if w != window and window in xs.children(w)]
            cx, cy = xs.geometry(holders[-1])[:2] if holders else (wx, wy - 40)

            mx0, my0, _, _ = xs.geometry(main)

            def tool(k):
                # The tool palette's buttons, 20 pixels wide, in the row of
                # panels under the menu bar.
                st.click(mx0 + 15 + 20 * k, my0 + 34)

            # The green pen on the palette strip (shown once a stitch tool is on).
            tool(1)
            mx, my, _, _ = xs.geometry(main)

            def green_slot():
                return [p for p in st.pixels(st.picture(main), st.is_green) if p[1] + my < xs.geometry(window)[1]]
            slot = xs.wait_for("the palette strip's green slot", green_slot, 30)
            gx, gy = st.centre(slot)
            st.click(int(mx + gx), int(my + gy))
            xs.settle()
            wx, wy = xs.geometry(window)[:2]
            ox, oy, sx, sy = st.grid_of(st.picture(window))

            def at(c, r, dx=0.0, dy=0.0):
                """The screen point of (c + 0.5 + dx, r + 0.5 + dy) in cells."""
                return (int(round(wx + ox + (c - 1 + dx) * sx)), int(round(wy + oy + (r - 1 + dy) * sy)))

            # 1. Select the block, drag it right, drop it, undo, drop again.
            tool(0)
            st.drag([at(4, 13, -0.3, -0.3), at(5, 14), at(6, 15, 0.3, 0.3)])
            xs.settle()
            xs.screenshot(os.path.join(shots, "tools_floating_selection.png"))
            st.drag([at(5, 14), at(6, 14), at(7, 14), at(8, 14), at(9, 14)])
            xs.settle()
            st.click(*at(28, 18))
            xs.settle()
            xs.xdotool("key", "ctrl+z")
            xs.settle()
            st.click(*at(28, 18))
            xs.settle()
            # 2. A chain of back stitches between cell corners.
            tool(6)
            xs.xdotool("keydown", "ctrl")
            st.click(*at(10, 3, -0.4, -0.4))
            xs.xdotool("keyup", "ctrl")
            st.click(*at(12, 3, -0.4, -0.4))
            xs.xdotool("mousemove", "--sync", *map(str, at(12, 5, -0.4, 0.0)))
            xs.settle()
            xs.screenshot(os.path.join(shots, "tools_backstitch_chain.png"))
            st.click(*at(12, 6, -0.4, -0.4))
            xs.xdotool("mousemove", "--sync", *map(str, at(12, 6, -0.4, -0.4)))
            xs.xdotool("click", "3")
            xs.settle()
            # 3. Fill the ring's inside; Ctrl+Z takes the fill back, Ctrl+Y
            # lays it again.
            def green_in_window():
                return len(st.pixels(st.picture(window), st.is_green))
            unfilled = green_in_window()
            tool(13)
            st.click(*at(22, 6))
            xs.settle()
            xs.screenshot(os.path.join(shots, "tools_filled.png"))
            filled = green_in_window()
            if filled - unfilled < 100:
                raise SystemExit("the fill shows no green: %d pixels, %d before" % (filled, unfilled))
            xs.xdotool("key", "ctrl+z")
            xs.wait_for("the fill to be taken back", lambda: green_in_window() - unfilled < (filled - unfilled) // 4, 15)
            xs.xdotool("key", "ctrl+y")
            xs.wait_for("the fill to be laid again", lambda: green_in_window() - unfilled > (filled - unfilled) * 9 // 10, 15)
            before = os.stat(pattern).st_mtime_ns
            xs.xdotool("key", "ctrl+s")
            xs.wait_for("the save", lambda: os.stat(pattern).st_mtime_ns != before, 30)
            xs.settle()
            # 4. Tools > Batch conversion tool...: a folder of two StitchCraft
            # files becomes two pattern files in the target folder.
            converted = batch_conversion(root, main, shots)
            # 5. The batch conversion again, on a folder of many files, its
            # close box pressed while it converts.
            converted.append(batch_stopped_by_close_box(root, main, shots))
            editor.terminate()
            work = os.path.join(root, "check")
            os.makedirs(work)
            shift = check(xs.pattern_content(pattern, work), 2, 3)
            for target, cells in converted:
                check_converted(target, cells, os.path.join(root, "check-" + os.path.basename(target)))
            print("block moved by %d columns, chain of two back stitches, ring filled, undone and laid again; "
                  "%d files converted" % (shift, len(converted)))


def main():
    # The server keeps its screen memory in a file, so that the screenshots
    # show a freshly mapped hint balloon as drawn.
    xs.drive(__file__, xs.TOOLS + ("7zz",), lambda a: session(*a[:3]), screen_memory=True)


if __name__ == "__main__":
    main()
