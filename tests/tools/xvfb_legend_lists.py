#!/usr/bin/env python3
"""Legends, the fill dialog's list, a pen's tooltip and the motif panel in the
built editor under an X server (Xvfb) with a window manager (openbox), as a
new user meets them.

  xvfb_legend_lists.py legend-fill PROGRAM SHOTS_DIR
      A fresh home, File > New with the dialog's defaults, then:
      - pen A's pop-up menu > Create legend object > Create, and a click on
        the pattern places it; Ctrl+S saves through the save dialog, and
        File > Save as... to a second file: after each save a click on the
        pattern drops nothing (no legend waits to be placed) and the
        window's title has no mark of a change; the second file, read by
        the independent decoder, holds the one placed legend;
      - the fill tool's pop-up menu > With a motif...: Checkerboard clicked,
        then the motif row the list shows cut at its bottom clicked (the
        pointer moving a pixel while the button is down); Enter
        accepts and a click on the pattern fills it; saved and decoded, the
        filled cells follow the rule of the row clicked (the rules of the
        built-in motifs as the fill describes them);
      - pen A hovered until its tip shows, its pop-up menu's "Show available
        colours" clicked; the pointer moved onto the pattern window: no
        tooltip stays on the screen.
  xvfb_legend_lists.py panels PROGRAM SHOTS_DIR WIDTH HEIGHT
      A first start on a screen of WIDTH x HEIGHT pixels, File > New, the
      tool "Motif from a library": the motif panel's list and its scroll
      bar end above the strip of links below it; the panel's palette button
      shows a picture (an arrow darker than its face) and, hovered, a tip.

Screenshots go to SHOTS_DIR (xvfb-legend-*.png). Exits 77 when xvfb-run,
xdotool, xwd, xwininfo, xprop, openbox or 7zz is missing (the caller skips).
Runs under an X server of its own (xvfb_session.drive); with --inner first it
runs on the display it is given.
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_pattern_window as xpw  # noqa: E402
import xvfb_text_fonts as xtf  # noqa: E402

TWIPS = 15
FILE_DX = 19      # the File title in the menu bar, pixels from the window's left
PEN_A_DX = 329    # the first pen of the colour strip, pixels from the window's left
STRIP_DY = 40     # the row of the tool palette and the colour strip below the menu bar
SIZE = (50, 50)   # the new-pattern dialog's default size


def tool_at(main, tool):
    """The screen point of a button of the tool palette (20 pixels a button
    from 5 pixels in)."""
    mx, my, _, _ = xs.geometry(main)
    return mx + 5 + 20 * tool + 10, my + STRIP_DY


def pointer():
    loc = xs.xdotool("getmouselocation", "--shell")
    v = dict(item.split("=", 1) for item in loc if "=" in item)
    return int(v["X"]), int(v["Y"])


def window_type(wid):
    out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout
    return out


def tooltips():
    """The tooltip windows of the editor on the screen (their geometry)."""
    found = []
    for wid in xs.ids_of_class():
        try:
            if "TOOLTIP" in window_type(wid):
                found.append(xs.geometry(wid))
        except subprocess.CalledProcessError:  # gone meanwhile
            continue
    return found


def hints_away():
    """The instant-help balloons a panel or a new pattern brings are clicked
    away, as a user does."""
    for _ in range(3):
        xs.settle("a hint to come")
        balloons = [w for w in xs.ids_of_class() if "UTILITY" in window_type(w) and xs.geometry(w)[2] > 200]
        if not balloons:
            return
        for w in balloons:
            x, y, _, _ = xs.geometry(w)
            xs.click(x + 8, y + 8)


def hand_click(x, y):
    """A click as a hand makes it: the press, a move of one pixel with the
    button held, the release there."""
    xs.move(x, y)
    xs.xdotool("mousedown", "1")
    xs.taken()
    xs.xdotool("mousemove", "--sync", str(x + 1), str(y + 1))
    xs.taken()
    xs.xdotool("mouseup", "1")
    xs.settle()


def new_pattern_from_menu(main, shot):
    xpw.menu_pick(main, FILE_DX, 0, shot("file-menu.png"))
    dialog = xs.wait_for("the new-pattern dialog", lambda: xs.visible("New pattern"), 30)[0]
    xs.settle()
    xs.click(*xs.ok_button(dialog))
    xs.wait_for("the new-pattern dialog to close", lambda: not xs.visible("New pattern"), 30)
    xs.settle()
    hints_away()


def pattern_window():
    found = xpw.visible_like("Untitled") or xpw.visible_like("Legend")
    if not found:
        raise SystemExit("no pattern window on the screen")
    return found[0]


# ---------------------------------------------------------------------------
# The built-in motifs of the fill, by their row of the motif list (1..15), as
# the fill describes them for cross stitches: cell (u, v), columns and rows
# from 1, takes the first colour where the rule holds. Row 11 (rings) is
# centred on the start of the fill and is left out.
def vb_mod(a, b):
    return int(math.fmod(a, b))


RULES = {
    1: lambda u, v: u % 2 == 1 and v % 2 == 1,
    2: lambda u, v: u % 2 == 1,
    3: lambda u, v: v % 2 == 1,
    4: lambda u, v: vb_mod(u + v, 3) == 0,
    5: lambda u, v: vb_mod(u - v, 3) == 0,
    6: lambda u, v: (u % 2 == 1) != (v % 2 == 1),
    7: lambda u, v: ((v % 3 == 0) or (u % 3 == 0)) != (v % 2 == 0) != (u % 2 == 0),
    8: lambda u, v: (v % 3 == 0) != (u % 3 > 0),
    9: lambda u, v: (v % 3 == 0) != (u % 2 == 0),
    10: lambda u, v: (v % 2 == 0) != (u % 3 == 0),
    12: lambda u, v: 2 - ((u + 2) % 3) > (v + 2) % 3,
    13: lambda u, v: u % 3 > (v + 2) % 3,
    14: lambda u, v: v % 3 > (u + 2) % 3,
    15: lambda u, v: u % 3 > 2 - (v % 3),
}


def stitched_cells(body):
    w, h = body["Width"], body["Height"]
    recs = [[0, 0, 0, 0, 0]] + body["CellRecords"]
    return {(i % w + 1, i // w + 1) for i, idx in enumerate(body["Grid"])
            if idx > 0 and any(q != 0 for q in recs[idx][:4])}, w, h


def motif_rows_matching(cells, w, h):
    """The motif rows whose rule gives exactly the stitched cells."""
    rows = []
    for row, rule in sorted(RULES.items()):
        want = {(u, v) for v in range(1, h + 1) for u in range(1, w + 1) if rule(u, v)}
        if want == cells:
            rows.append(row)
    return rows


# ---------------------------------------------------------------------------

def legend_fill(program, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-legend-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-legend-") as root:
        env, _ = xs.user_tree(root)
        with xs.editor([program], env, os.path.join(root, "editor.log"), failed_shot=shot("failed.png")):
            main = xs.main_window()
            xs.close_start_dialogs(main, 2)
            new_pattern_from_menu(main, shot)
            mx, my, _, _ = xs.geometry(main)
            window = pattern_window()
            box = xtf.fabric_box(xs.geometry(window)[0] + 40)
            path = os.path.join(root, "Legend.kxpat")

            # Pen A's menu: "Create legend object" > "Create"; the legend
            # follows the pointer over the pattern and a click places it.
            known = xs.ids_of_class()
            xs.move(mx + PEN_A_DX, my + STRIP_DY)
            xs.xdotool("click", "3")
            xs.settle()
            first = xtf.popup_line(known, 13, shot("pen-menu.png"), hover=True)
            xtf.popup_line(known | {first}, 10, shot("legend-menu.png"))
            at = xtf.cell_point(box, SIZE, 20, 40)
            xs.move(at[0] - 20, at[1] - 20)
            xs.move(*at)
            xs.screenshot(shot("legend-floating.png"))
            xs.xdotool("click", "1")
            xs.settle()
            xs.move(at[0] + 60, at[1] - 150)
            xs.screenshot(shot("legend-placed.png"))

            def saved(what, before_mtime):
                """A save ended: the file written anew and the desktop at
                rest (the saving notice gone)."""
                xs.wait_for(what, lambda: os.path.exists(path) and os.path.getmtime(path) != before_mtime, 60)
                xs.file_written(path)
                xs.settle()

            def unchanged_title(what):
                names = [xs.xdotool("getwindowname", w)[0] for w in xpw.visible_like("Legend")]
                if not names or any("*" in n for n in names):
                    raise SystemExit("after %s the pattern's window is named %r" % (what, names))

            # Ctrl+S: a new pattern asks for its name.
            xs.xdotool("key", "ctrl+s")
            dialog = xs.wait_for("the save dialog", lambda: xs.visible("Save the pattern as"), 30)[0]
            xs.settle()
            xs.xdotool("windowfocus", "--sync", dialog)
            xs.xdotool("key", "ctrl+a")
            xs.xdotool("type", "--delay", "20", path)
            xs.xdotool("key", "Return")
            saved("the first save", None)
            xs.screenshot(shot("after-save-1.png"))
            unchanged_title("the first save")
            # A click elsewhere on the pattern drops nothing and changes
            # nothing.
            xs.click(*xtf.cell_point(box, SIZE, 35, 12))
            xs.screenshot(shot("clicked-after-save.png"))
            unchanged_title("a click after the first save")
            # File > Save as... to a second file, and a click again.
            second = os.path.join(root, "Legend again.kxpat")
            xtf.save_as(main, second, shot, "file-menu-save-as.png")
            xs.settle()
            xs.screenshot(shot("after-save-as.png"))
            xs.click(*xtf.cell_point(box, SIZE, 40, 30))
            xs.screenshot(shot("clicked-after-save-as.png"))
            names = [xs.xdotool("getwindowname", w)[0] for w in xpw.visible_like("Legend again")]
            if not names or any("*" in n for n in names):
                raise SystemExit("after Save as and a click the pattern's window is named %r" % names)
            work = os.path.join(root, "check-legend")
            os.makedirs(work)
            content = xs.read_pattern(second, work)
            charms = [b for b in content["Blocks"] if b["CharmElementCount"] > 0]
            if len(content["Blocks"]) != 1 or len(charms) != 1:
                raise SystemExit("the saved pattern holds %d placed objects (%d legends), not the one legend placed"
                                 % (len(content["Blocks"]), len(charms)))
            path = second
            print("a legend placed, saved and saved as: one legend in the file, no change mark, nothing dropped")

            # The fill tool's menu > With a motif...
            xs.xdotool("windowactivate", "--sync", main)
            xs.settle()
            xs.click(*tool_at(main, 13))
            before = xs.ids_of_class()
            xpw.menu_pick(main, xtf.TOOLS_DX, 3, shot("tools-menu.png"))
            sub = xs.wait_for("the Fill submenu", lambda: [w for w in xs.ids_of_class() - before
                                                          if 30 < xs.geometry(w)[3] < 120], 10)
            xs.settle()
            sx, sy, sw, sh = xs.geometry(sub[-1])
            xs.click(sx + sw // 3, sy + 12)
            fp = xs.wait_for("the fill pattern dialog", lambda: xs.visible("Fill pattern"), 30)[0]
            xs.settle()
            fx, fy, _, _ = xs.geometry(fp)
            # The motif list: 150, 360 twips in the form, 2355 x 2205.
            lx, ly = fx + 150 // TWIPS, fy + 360 // TWIPS
            lw, lh = 2355 // TWIPS, 2205 // TWIPS
            xs.click(lx + 30, ly + 8)
            xs.xdotool("key", "Home")
            xs.settle()
            ww, wh, rows = xpw.window_picture(fp)
            sub = [r[3 * (lx - fx + 4):3 * (lx - fx + lw - 24)] for r in rows[ly - fy + 2:ly - fy + lh - 2]]
            bands = xpw.ink_bands(lw - 28, lh - 4, sub)
            if len(bands) < 4:
                raise SystemExit("the motif list shows %d rows" % len(bands))
            centres = [(a + b) / 2 for a, b in bands]
            pitch = (centres[-2] - centres[0]) / (len(centres) - 2)
            whole = int((lh - 4) // pitch)
            cut = whole if (lh - 4) - whole * pitch > 3 else None
            if cut is None:
                raise SystemExit("the motif list shows no row cut at its bottom (%d rows of %.1f pixels in %d)"
                                 % (whole, pitch, lh))
            row_y = lambda k: int(ly + 2 + centres[0] + k * pitch)  # noqa: E731
            # Checkerboard: a motif of its own, so the form is the narrow one
            # and stands centred again.
            wide = xs.geometry(fp)[2]
            xs.click(lx + 40, row_y(6))
            xs.wait_for("the narrow fill form", lambda: xs.geometry(fp)[2] < wide, 30)
            xs.settle()
            xs.screenshot_window(fp, shot("fill-checkerboard.png"))
            fx, fy, _, _ = xs.geometry(fp)
            lx, ly = fx + 150 // TWIPS, fy + 360 // TWIPS
            # The cut row, in the middle of its shown part, pressed as a hand
            # does: the pointer moves a pixel while the button is down.
            cut_top = ly + 2 + centres[0] + (cut - 0.5) * pitch
            hand_click(lx + 40, int((cut_top + ly + lh - 3) / 2))
            xs.screenshot_window(fp, shot("fill-cut-row.png"))
            xs.xdotool("key", "Return")
            xs.wait_for("the fill pattern dialog to close", lambda: not xs.visible("Fill pattern"), 30)
            xs.settle()
            xs.click(*xtf.cell_point(box, SIZE, 5, 5))
            xs.screenshot(shot("filled.png"))
            before = os.path.getmtime(path)
            xpw.menu_pick(main, FILE_DX, 5, shot("file-menu-save.png"))
            saved("the save of the fill", before)
            work = os.path.join(root, "check-fill")
            os.makedirs(work)
            cells, w, h = stitched_cells(xs.read_pattern(path, work)["Body"])
            got = motif_rows_matching(cells, w, h)
            if got != [cut]:
                raise SystemExit("the fill follows the motif of row(s) %s, not of row %d that was clicked "
                                 "(%d cells stitched)" % (got, cut, len(cells)))
            print("the motif row cut at the list's bottom (row %d) clicked: the fill is that motif" % cut)

            # Pen A's tip, its menu's first item, the pointer onto the pattern
            # window: no tooltip stays.
            xs.xdotool("windowactivate", "--sync", main)
            xs.settle()
            xs.move(mx + PEN_A_DX - 3, my + STRIP_DY)
            xs.move(mx + PEN_A_DX, my + STRIP_DY)
            xs.wait_for("pen A's tip", tooltips, 30)
            xs.screenshot(shot("pen-tip.png"))
            known = xs.ids_of_class()
            xs.xdotool("click", "3")
            xs.settle()
            xtf.popup_line(known, 0, shot("pen-menu-2.png"))
            xs.settle()
            wx, wy, ww, wh = xs.geometry(window)
            xs.move(wx + ww - 80, wy + wh // 2)
            stayed = xs.within(tooltips, 6)
            xs.screenshot(shot("pen-tip-gone.png"))
            if stayed:
                raise SystemExit("a tooltip stays on the screen with the pointer on the pattern window: %s" % stayed)
            print("pen A's tip went with its menu and stayed away")


def panels(program, shots, size):
    os.makedirs(shots, exist_ok=True)
    tag = "%dx%d" % size
    shot = lambda name: os.path.join(shots, "xvfb-legend-panel-%s-%s" % (tag, name))  # noqa: E731
    with xs.desktop("tm-xvfb-legend-panel-") as root:
        env, _ = xs.user_tree(root)
        with xs.editor([program], env, os.path.join(root, "editor.log"), failed_shot=shot("failed.png")):
            main = xs.main_window()
            xs.close_start_dialogs(main, 2)
            new_pattern_from_menu(main, shot)
            xs.click(*tool_at(main, 10))
            # The panel puts the pointer on its library chooser (its middle
            # 1140 twips from the panel's left), at the panel's top.
            px, py = pointer()
            hints_away()
            xs.screenshot(shot("motif-panel.png"))
            mx, my, mw, mh = xs.geometry(main)
            width, height, rows = xs.screen_picture()

            def rgb(x, y):
                return tuple(rows[y][3 * x:3 * x + 3])
            # The strip of links: the editor's window across the main window
            # below the panel, a few rows of labels high.
            strips = [g for g in (xs.geometry(w) for w in xs.ids_of_class())
                      if g[1] > py and g[3] < 80 and g[2] > mw * 3 // 4 and abs(g[0] - mx) < 20]
            if not strips:
                raise SystemExit("no strip of links on the screen")
            strip = min(g[1] for g in strips)
            # The list: the white column 20 pixels into it, below the
            # chooser, through the red and white frame of the picked row.
            col = px - 1140 // TWIPS + 20
            y = py + 12
            while y < strip + 40 and rgb(col, y) != (255, 255, 255):
                y += 1
            top = y
            while y < height and (rgb(col, y) == (255, 255, 255) or (rgb(col, y)[0] > 150 > rgb(col, y)[1])):
                y += 1
            bottom = y - 1
            if bottom - top < 60:
                raise SystemExit("no motif list on the screen below the chooser (white from %d to %d)" % (top, bottom))
            # Whole rows of 1140 twips show, the last one above the strip (a
            # list that runs under the strip shows a part of a row there).
            row = 1140 / TWIPS
            shown = bottom - top + 1
            whole = round(shown / row)
            if bottom + 1 >= strip or abs(shown - whole * row) > 3:
                raise SystemExit("the motif list shows %d pixels (%.2f rows) from y %d to %d, the strip of links "
                                 "starts at %d" % (shown, shown / row, top, bottom, strip))
            print("the motif list shows %d whole rows from y %d to %d, above the strip of links at %d"
                  % (whole, top, bottom, strip))
            # The palette button right of the chooser (2250 twips in, 330
            # wide): an arrow darker than its face, and its tip.
            bx = px - 1140 // TWIPS + (2250 + 165) // TWIPS
            dark = sum(1 for x in range(bx - 8, bx + 9) for yy in range(py - 8, py + 9) if sum(rgb(x, yy)) < 300)
            if dark < 6:
                raise SystemExit("the palette button shows no picture (%d dark pixels)" % dark)
            xs.move(bx - 3, py)
            xs.move(bx, py)
            tip = xs.wait_for("the palette button's tip", tooltips, 30)
            xs.screenshot(shot("palette-button-tip.png"))
            print("the palette button shows its arrow and its tip %s" % tip)


def main():
    screen = xs.SCREEN
    if len(sys.argv) > 5 and sys.argv[1] == "panels":
        screen = (int(sys.argv[4]), int(sys.argv[5]))

    def inner(a):
        if a[0] == "legend-fill":
            legend_fill(a[1], a[2])
        elif a[0] == "panels":
            panels(a[1], a[2], (int(a[3]), int(a[4])))
        else:
            raise SystemExit("unknown mode %r" % a[0])
    xs.drive(__file__, xs.TOOLS + ("openbox", "xprop", "7zz"), inner, screen=screen, screen_memory=True)


if __name__ == "__main__":
    main()
