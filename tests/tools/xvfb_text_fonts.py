#!/usr/bin/env python3
"""Stitched fonts, the fill pattern dialog and the text panel in the built
editor under an X server (Xvfb) with a window manager (openbox).

  xvfb_text_fonts.py PROGRAM SHOTS_DIR

Starts the editor with an empty home, closes the start-up dialog, makes a new
pattern (Ctrl+N, the dialog's defaults), then:
  - Tools > New font...: accepts the dialog's 10 x 10 cells; a font window
    of 133 x 133 stitches opens;
  - Tools > Font creation tool...: picks the last creation style and
    creates the font from the default system font; the font window opens and
    is saved through File > Save as; the independent decoder reads the file:
    its glyph cell, its size (12 cells of the glyph cell plus the lines
    between them) and three pens;
  - Tools > Fill > With a motif...: the fill pattern dialog, accepted;
  - the text tool of the tool palette: the text panel, with a word typed;
  - a second new pattern filled with the checkerboard motif of the fill
    pattern dialog (the fill tool, then Tools > Fill > With a motif...),
    saved and decoded: a pen and the fabric alternate in every row and
    column.
Screenshots of every dialog and window go to SHOTS_DIR.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo, openbox or 7zz is missing
(the caller skips). Runs itself again inside xvfb-run; the inner run has
--inner first.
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
import xvfb_pattern_window as xpw  # noqa: E402

SKIP = 77
TWIPS = 15  # twips per pixel at 96 dpi
TOOLS_DX = 136  # the Tools title in the menu bar, pixels from the window's left


def geometry(wid):
    return xpw.geometry(wid)


def ids_of_class():
    return set(xs.xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt"))


def click(x, y):
    xs.xdotool("mousemove", "--sync", str(x), str(y))
    time.sleep(0.1)
    xs.xdotool("click", "1")
    time.sleep(0.3)


def dialog_button(dialog, index):
    """Clicks Cancel (0) or Accept (1) of a dialog whose buttons stand at
    client width / 2 - 1350 and + 150 twips, 450 twips above its bottom."""
    dx, dy, dw, dh = geometry(dialog)
    cw, ch = dw * TWIPS, dh * TWIPS
    left = cw // 2 - 1350 if index == 0 else cw // 2 + 150
    click(dx + left // TWIPS + 40, dy + (ch - 450) // TWIPS + 10)


def decode(path, work):
    data = open(path, "rb").read()
    content = os.path.join(work, "Content.tmp")
    if data.startswith(b"Threadmoor editor") and data[21:31] == b"COMPRESSED":
        with open(os.path.join(work, "saved.7z"), "wb") as f:
            f.write(data[31:])
        subprocess.run(["7zz", "x", "-y", "-o" + work, os.path.join(work, "saved.7z")], check=True,
                       stdout=subprocess.DEVNULL)
    else:
        with open(content, "wb") as f:
            f.write(data)
    out = subprocess.run([sys.executable, os.path.join(HERE, "kxpat_decode.py"), "summary", content],
                         stdout=subprocess.PIPE, text=True)
    if out.returncode != 0:
        raise SystemExit("the decoder refused the saved file:\n" + out.stdout)
    return json.loads(out.stdout)


def decode_full(path, work):
    """The decoded content of a saved pattern with its cell grid."""
    decode(path, work)
    out = subprocess.run([sys.executable, os.path.join(HERE, "kxpat_decode.py"), "decode",
                          os.path.join(work, "Content.tmp")], stdout=subprocess.PIPE, text=True)
    if out.returncode != 0:
        raise SystemExit("the decoder refused the saved file:\n" + out.stdout)
    return json.loads(out.stdout)


def find_glyph(obj):
    """The glyph cell of a decoded content, wherever the decoder put it."""
    if isinstance(obj, dict):
        if "Glyph" in obj:
            return obj["Glyph"]
        for v in obj.values():
            g = find_glyph(v)
            if g is not None:
                return g
    return None


def session(program, shots):
    root = tempfile.mkdtemp(prefix="tm-xvfb-text-")
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-text-fonts-" + name)  # noqa: E731
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The window manager takes the editor's windows only once it runs: a
    # window mapped before it is ready may stay unmanaged.
    time.sleep(1.0)
    try:
        env, _ = xs.user_tree(root)
        log_path = os.path.join(root, "editor.log")
        log = open(log_path, "wb")
        editor = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=log)
        try:
            main = xs.wait_for("the main window", lambda: xs.visible(xs.MAIN_TITLE), 120)[0]
            time.sleep(2)
            for w in [w for w in ids_of_class() if w != main and geometry(w)[3] > 80]:
                xs.xdotool("windowactivate", "--sync", w)
                xs.xdotool("key", "Escape")
                time.sleep(0.5)
            xs.xdotool("windowactivate", "--sync", main)
            time.sleep(0.5)

            xs.screenshot(shot("started.png"))
            # A new pattern with the dialog's defaults.
            xs.xdotool("key", "ctrl+n")
            dialog = xs.wait_for("the new-pattern dialog", lambda: xs.visible("New pattern"), 30)[0]
            time.sleep(1.0)
            dialog_button(dialog, 1)
            xs.wait_for("the dialog to close", lambda: not xs.visible("New pattern"), 30)
            time.sleep(1.5)

            # Tools > New font...
            known = ids_of_class()
            xpw.menu_pick(main, TOOLS_DX, 10, shot("tools-menu.png"))
            nf = xs.wait_for("the new-font dialog", lambda: xs.visible("New stitched font"), 30)[0]
            time.sleep(0.8)
            xs.screenshot_window(nf, shot("new-font-dialog.png"))
            dialog_button(nf, 1)
            xs.wait_for("the new-font dialog to close", lambda: not xs.visible("New stitched font"), 30)
            time.sleep(1.5)
            xs.screenshot(shot("empty-font.png"))

            # Tools > Font creation tool...: the last style, Create.
            xpw.menu_pick(main, TOOLS_DX, 8, shot("tools-menu-2.png"))
            ft = xs.wait_for("the font creation tool", lambda: xs.visible("Font creation tool"), 30)[0]
            time.sleep(0.8)
            fx, fy, _, _ = geometry(ft)
            # The style picture at (150, 2550) twips; style 15 in its lower right.
            click(fx + (150 + 4 * 900 + 450) // TWIPS, fy + (2550 + 2 * 525 + 260) // TWIPS)
            time.sleep(0.3)
            xs.screenshot_window(ft, shot("font-creation-tool.png"))
            dialog_button(ft, 1)
            xs.wait_for("the font creation tool to close", lambda: not xs.visible("Font creation tool"), 60)
            time.sleep(2.0)
            xs.screenshot(shot("created-font.png"))

            # Save it through File > Save as.
            saved = os.path.join(root, "My stitched font.kxpat")
            xs.xdotool("windowactivate", "--sync", main)
            time.sleep(0.5)
            xpw.menu_pick(main, 19, 6, shot("file-menu.png"))
            save = xs.wait_for("the save dialog", lambda: xs.visible("Save the pattern as"), 30)[0]
            time.sleep(0.5)
            xs.xdotool("windowfocus", "--sync", save)
            xs.xdotool("key", "ctrl+a")
            xs.xdotool("type", "--delay", "20", saved)
            xs.xdotool("key", "Return")
            xs.wait_for("the saved font", lambda: os.path.exists(saved), 60)
            time.sleep(1.5)
            xs.screenshot(shot("saved.png"))
            # The question whether the font goes to the user's fonts (yes,
            # the answer under the pointer), then the notice that it went.
            for k in range(3):
                boxes = [w for w in ids_of_class() if w != main and 60 < geometry(w)[3] < 400
                         and geometry(w)[2] < 700]
                if not boxes:
                    break
                xs.screenshot_window(boxes[0], shot("after-save-%d.png" % k))
                xs.xdotool("windowactivate", "--sync", boxes[0])
                xs.xdotool("key", "Return")
                time.sleep(1.0)
            work = os.path.join(root, "check")
            os.makedirs(work)
            content = decode(saved, work)
            body = content["Body"]
            glyph = find_glyph(content)
            problems = []
            if not glyph or glyph[0] < 5 or glyph[1] < 5:
                problems.append("glyph cell %r" % (glyph,))
            else:
                if (body["Width"], body["Height"]) != ((glyph[0] + 1) * 12 + 1, (glyph[1] + 1) * 12 + 1):
                    problems.append("size %d x %d for glyph cell %r" % (body["Width"], body["Height"], glyph))
            if body["PenCount"] != 3:
                problems.append("%d pens, not the three of style 15" % body["PenCount"])
            stitched = sum(n for rec, n in body["CellsByRecord"].items() if rec != "0")
            if stitched < 1000:
                problems.append("only %d cells stitched" % stitched)
            if problems:
                raise SystemExit("the saved font is not as made: " + "; ".join(problems))
            print("created a stitched font with glyph cell %d x %d, %d x %d stitches, %d stitched"
                  % (glyph[0], glyph[1], body["Width"], body["Height"], stitched))

            # Tools > Fill > With a motif...
            xs.xdotool("windowactivate", "--sync", main)
            time.sleep(0.5)
            before = ids_of_class()
            xpw.menu_pick(main, TOOLS_DX, 3, shot("tools-menu-3.png"))
            sub = xs.wait_for("the Fill submenu", lambda: [w for w in ids_of_class() - before
                                                          if 30 < geometry(w)[3] < 120], 10)
            time.sleep(0.5)
            sx, sy, sw, sh = geometry(sub[-1])
            click(sx + sw // 3, sy + 12)
            fp = xs.wait_for("the fill pattern dialog", lambda: xs.visible("Fill pattern"), 30)[0]
            time.sleep(0.8)
            xs.screenshot_window(fp, shot("fill-pattern-dialog.png"))
            dialog_button(fp, 1)
            xs.wait_for("the fill pattern dialog to close", lambda: not xs.visible("Fill pattern"), 30)
            print("the fill pattern dialog was shown and accepted")

            # The text tool: the text panel opens with the pointer on its
            # font list; a word typed into its text box.
            xs.xdotool("windowactivate", "--sync", main)
            time.sleep(0.5)
            mx, my, _, _ = geometry(main)
            click(mx + 5 + 20 * 12 + 10, my + 40)
            time.sleep(1.5)
            loc = xs.xdotool("getmouselocation", "--shell")
            px = int([v for v in loc if v.startswith("X=")][0][2:])
            py = int([v for v in loc if v.startswith("Y=")][0][2:])
            click(px, py + (1020 + 860 - 240 - 157) // TWIPS)
            xs.xdotool("type", "--delay", "40", "Hello")
            time.sleep(1.0)
            xs.screenshot(shot("text-panel.png"))
            # Rather use stitched font: the font saved above is in the list.
            click(px - 1500 // TWIPS + 12, py + (3300 + 195 - 240 - 157) // TWIPS)
            time.sleep(1.5)
            xs.screenshot(shot("text-panel-stitched.png"))
            print("the text panel took a word")

            # A pattern fill: a new pattern, the fill tool picked with the
            # left button (a plain fill), then Tools > Fill > With a motif...:
            # the checkerboard (the motif list's seventh row) with the
            # window's pen and the fabric; a click on the canvas fills the
            # empty pattern; saved and decoded.
            xs.xdotool("windowactivate", "--sync", main)
            time.sleep(0.5)
            xs.xdotool("key", "ctrl+n")
            dialog = xs.wait_for("the second new-pattern dialog", lambda: xs.visible("New pattern"), 30)[0]
            time.sleep(1.0)
            dialog_button(dialog, 1)
            xs.wait_for("the dialog to close", lambda: not xs.visible("New pattern"), 30)
            time.sleep(1.5)
            mx, my, mw, mh = geometry(main)
            click(mx + 5 + 20 * 13 + 10, my + 40)
            time.sleep(0.5)
            before = ids_of_class()
            xpw.menu_pick(main, TOOLS_DX, 3, shot("tools-menu-4.png"))
            sub = xs.wait_for("the Fill submenu", lambda: [w for w in ids_of_class() - before
                                                          if 30 < geometry(w)[3] < 120], 10)
            time.sleep(0.5)
            sx, sy, sw, sh = geometry(sub[-1])
            click(sx + sw // 3, sy + 12)
            fp = xs.wait_for("the fill pattern dialog", lambda: xs.visible("Fill pattern"), 30)[0]
            time.sleep(0.8)
            fx, fy, _, _ = geometry(fp)
            click(fx + 40, fy + 360 // TWIPS + 8)
            xs.xdotool("key", "Home")
            for _ in range(6):
                xs.xdotool("key", "Down")
            time.sleep(0.5)
            xs.screenshot_window(fp, shot("fill-pattern-checkerboard.png"))
            dialog_button(fp, 1)
            xs.wait_for("the fill pattern dialog to close", lambda: not xs.visible("Fill pattern"), 30)
            time.sleep(0.8)
            click(mx + mw * 3 // 5, my + mh // 2)
            time.sleep(1.5)
            xs.screenshot(shot("pattern-filled.png"))
            filled = os.path.join(root, "Filled.kxpat")
            xpw.menu_pick(main, 19, 6, shot("file-menu-2.png"))
            save = xs.wait_for("the save dialog", lambda: xs.visible("Save the pattern as"), 30)[0]
            time.sleep(0.5)
            xs.xdotool("windowfocus", "--sync", save)
            xs.xdotool("key", "ctrl+a")
            xs.xdotool("type", "--delay", "20", filled)
            xs.xdotool("key", "Return")
            xs.wait_for("the filled pattern saved", lambda: os.path.exists(filled), 60)
            time.sleep(1.5)
            work = os.path.join(root, "check-fill")
            os.makedirs(work)
            body = decode_full(filled, work)["Body"]
            w, h, grid = body["Width"], body["Height"], body["Grid"]
            pens = [tuple(body["CellRecords"][v - 1][:4]) if v > 0 else (0, 0, 0, 0) for v in grid]
            kinds = set(pens)
            alternating = sum(1 for y in range(1, h - 1) for x in range(1, w - 2)
                              if pens[y * w + x] != pens[y * w + x + 1]
                              and pens[y * w + x] != pens[(y + 1) * w + x])
            inner = (h - 2) * (w - 3)
            if len(kinds) != 2 or (0, 0, 0, 0) not in kinds or alternating != inner:
                raise SystemExit("the filled pattern is no checkerboard of a pen and the fabric: %d kinds of "
                                 "cell, %d of %d inner cells differ from their neighbours"
                                 % (len(kinds), alternating, inner))
            print("a %d x %d pattern filled with the checkerboard of a pen and the fabric, saved and decoded"
                  % (w, h))
        except SystemExit as e:
            editor.kill()
            editor.wait()
            log.close()
            raise SystemExit("%s\nthe editor said:\n%s" % (e, open(log_path, errors="replace").read()[-3000:]))
        finally:
            editor.kill()
            editor.wait()
    finally:
        wm.kill()
        wm.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    if sys.argv[1] == "--inner":
        session(*sys.argv[2:4])
        return
    if not all(shutil.which(p) for p in ("xvfb-run", "xdotool", "xwd", "xwininfo", "openbox", "7zz")):
        sys.exit(SKIP)
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, os.path.abspath(__file__), "--inner"]
    sys.exit(subprocess.run(cmd + sys.argv[1:]).returncode)


if __name__ == "__main__":
    main()
