#!/usr/bin/env python3
"""Every palette command of the built editor's menus opens its dialog, under
an X server (Xvfb) with a window manager (openbox), as a user meets them.

  xvfb_palette_dialogs.py PROGRAM PATTERN STOCK SHOTS_DIR

PATTERN is a 30 x 20 pattern of three pens: pen 1 magenta, pen 2 green and
pen 3 the thread of pen 1 in one strand (dark magenta), so that merging
duplicates asks which of the two to keep. STOCK is a thread stock file that
goes into the fresh user tree before the editor starts (the stock items of
the menus are then enabled).

From the palette strip's pop-up (a right click on the magenta pen): "Floss
usage...", "Edit my stock...", "Order palette" > "Edit user defined
order", "Save this palette...", "Remove duplicates" (the question, then the
choice of the pen to keep) and "Use colours in stock" (the message that
counts the changed pens); dragging the magenta pen onto the green one:
"In between colours..."; the available-colours panel's palette-list menu:
"Select ranges to display...", "Edit my stock...", "Save range as palette"
and "Edit colours...". Each dialog is seen, kept as a picture in SHOTS_DIR
(xvfb-palette-NAME.png) and closed with Escape (Return for a message).

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or openbox is missing.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_stitching as st  # noqa: E402
import xvfb_pattern_window as xpw  # noqa: E402
import xvfb_colour_panels as xcp  # noqa: E402

TW = 15.0  # twips per pixel at 96 dpi


def ids():
    return set(xs.xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt"))


def name_of(wid):
    r = subprocess.run(["xdotool", "getwindowname", wid], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       text=True)
    return r.stdout.strip()


def tool_cross(main):
    """The full-cross tool's red cross near the left end of the row of panels
    under the menu bar: (x, y) on the screen."""
    mx, my = xs.geometry(main)[:2]
    red = [p for p in st.pixels(st.picture(main), lambda r, g, b: r > 170 and g < 90 and b < 90)
           if 15 <= p[0] <= 60 and p[1] < 150]
    if not red:
        raise SystemExit("no full-cross tool on the screen")
    x, y = st.centre(red)
    return int(mx + x), int(my + y)


def strip_pen(main, test):
    """The centre of the palette strip's slot of the colour that passes test:
    within the row of panels, right of the tool palette."""
    mx, my = xs.geometry(main)[:2]
    tx, ty = tool_cross(main)
    pts = [p for p in st.pixels(st.picture(main), test)
           if abs(p[1] + my - ty) <= 14 and p[0] + mx > tx + 200]
    if not pts:
        raise SystemExit("no such pen in the palette strip")
    x, y = st.centre(pts)
    return int(mx + x), int(my + y)


def popup_from(action):
    """Runs action and returns the pop-up menu it opened."""
    before = ids()
    action()
    new = lambda: [w for w in ids() - before if xs.geometry(w)[3] > 40]  # noqa: E731
    found = xs.wait_for("the pop-up menu", new, 30)
    # A hint balloon that comes up at the same moment is a new window too:
    # the menu is the tallest of them once they stay the same.
    deadline = time.time() + 5
    while time.time() < deadline:
        xs.settle()
        now = new()
        if now == found:
            break
        found = now or found
    return max(found, key=lambda w: xs.geometry(w)[3])


def line_at(popup, line, shots, name):
    """The screen point of the popup's line (0 the first; separators are no
    lines), its picture kept."""
    # A loaded machine may still be laying out and painting the menu: its
    # lines are read once the desktop is at rest, until they show the line
    # asked for.
    deadline = time.monotonic() + 30
    while True:
        xs.settle("the %s menu to be drawn" % name)
        w, h, rows = xpw.window_picture(popup)
        lines = [b for b in xpw.ink_bands(w, h, rows) if b[1] - b[0] >= 5]
        if len(lines) > line or time.monotonic() > deadline:
            break
    xs.screenshot_window(popup, os.path.join(shots, "xvfb-palette-menu-%s.png" % name))
    if len(lines) <= line:
        raise SystemExit("the %s menu shows %d lines, not %d" % (name, len(lines), line + 1))
    x, y, pw, _ = xs.geometry(popup)
    return x + pw // 3, y + (lines[line][0] + lines[line][1]) // 2


def pick(popup, line, shots, name):
    x, y = line_at(popup, line, shots, name)
    xs.xdotool("mousemove", "--sync", str(x), str(y))
    xs.settle()
    xs.xdotool("click", "1")


def dialog(before, what, shots, name, main_title):
    """Waits for the window with a caption that the command opened, keeps its
    picture and returns its id."""
    def shown():
        return [w for w in ids() - before
                if name_of(w) not in ("", "ThreadmoorEdt", main_title) and xs.geometry(w)[2] > 120]
    wid = xs.wait_for(what, shown, 60)[0]
    xs.settle()
    xs.screenshot_window(wid, os.path.join(shots, "xvfb-palette-%s.png" % name))
    return wid


def close(wid, key="Escape"):
    xs.xdotool("windowactivate", "--sync", wid)
    xs.settle()
    xs.xdotool("key", key)
    xs.wait_for("the dialog to close", lambda: wid not in ids(), 30)
    xs.settle()


def right_click(x, y):
    xs.xdotool("mousemove", "--sync", str(x), str(y))
    xs.settle()
    xs.xdotool("click", "3")


def session(program, pattern, stock, shots):
    os.makedirs(shots, exist_ok=True)
    seen = []
    with xs.desktop("tm-xvfb-pd-", settle=1.0) as root:
        env, user = xs.user_tree(root)
        os.makedirs(user, exist_ok=True)
        shutil.copyfile(stock, os.path.join(user, "ThreadmoorEdt.kxstk"))
        with xs.editor([program, pattern], env, os.path.join(root, "editor.log"),
                       failed_shot=os.path.join(shots, "xvfb-palette-failed.png"),
                       note=lambda: " (seen: %s)" % ", ".join(seen)):
            main = xs.main_window()
            title = name_of(main)
            stem = os.path.splitext(os.path.basename(pattern))[0]
            xs.wait_for("the pattern window", lambda: xs.xdotool("search", "--onlyvisible", "--name", stem), 120)
            xs.xdotool("windowsize", "--sync", main, "1200", "900")
            xs.settle()
            magenta = lambda: strip_pen(main, st.is_magenta)  # noqa: E731

            def palette_menu():
                return popup_from(lambda: right_click(*magenta()))

            def from_palette_menu(line, name, what):
                before = ids()
                pick(palette_menu(), line, shots, "palette")
                wid = dialog(before, what, shots, name, title)
                seen.append(name)
                return wid

            # The palette strip's pop-up: its lines are the items 0, 1, 4..8,
            # 51..54 and 61..64 in this order.
            close(from_palette_menu(12, "usage", "the thread usage dialog"))
            close(from_palette_menu(14, "stock", "the thread stock dialog"))
            close(from_palette_menu(11, "save-palette", "the palette name dialog"))
            # "Order palette" opens its sub-menu; its last line edits the
            # user-defined order.
            menu = palette_menu()
            x, y = line_at(menu, 10, shots, "palette")
            sub = popup_from(lambda: (xs.xdotool("mousemove", "--sync", str(x), str(y)), xs.settle(),
                                      xs.xdotool("click", "1")))
            before = ids()
            pick(sub, 11, shots, "order")
            close(dialog(before, "the palette order dialog", shots, "order", title))
            seen.append("order")

            # Dragging the magenta pen onto the green one: the drag pop-up's
            # third line.
            a, b = magenta(), strip_pen(main, st.is_green)
            drag_menu = popup_from(lambda: st.drag([a, ((a[0] + b[0]) // 2, a[1]), b]))
            before = ids()
            pick(drag_menu, 2, shots, "drag")
            close(dialog(before, "the in-between colours dialog", shots, "in-between", title))
            seen.append("in-between")

            # The available-colours panel ("Show available colours", the first
            # line), then its palette-list button right of the list box.
            pick(palette_menu(), 0, shots, "palette")
            xs.settle()
            xpw.dismiss_hint()
            # The button stands 305 twips left of the panel's right edge.
            tx, ty = tool_cross(main)
            up = int(600 / TW)
            sel = (xcp.avail_right(main, tx - 35, ty - 15 + up) - int(305 / TW), ty - 15 + up + int((150 + 165) / TW))

            def ranges_menu():
                return popup_from(lambda: st.click(*sel))
            for line, name, what in ((1, "show-palettes", "the palette lists to show"),
                                     (2, "stock-from-panel", "the thread stock dialog"),
                                     (3, "save-range", "the palette name dialog"),
                                     (4, "palette-editor", "the palette editor")):
                before = ids()
                pick(ranges_menu(), line, shots, "ranges")
                close(dialog(before, what, shots, name, title))
                seen.append(name)

            # Merging duplicates: the question (answered "No": pens of the
            # same thread count as duplicates), then the choice of the pen
            # to keep (its close box keeps the first), then the message.
            before = ids()
            pick(palette_menu(), 4, shots, "palette")
            question = dialog(before, "the duplicates question", shots, "dup-question", title)
            xs.xdotool("windowactivate", "--sync", question)
            xs.xdotool("key", "shift+Tab")
            xs.xdotool("key", "space")
            xs.wait_for("the question to close", lambda: question not in ids(), 30)
            choice = dialog(before, "the duplicate choice", shots, "dup-choice", title)
            seen.append("dup-choice")
            before = ids()
            close(choice)
            close(dialog(before, "the merged count", shots, "dup-merged", title), "Return")

            # "Use colours in stock" (the seventh line, enabled by the stock):
            # the message that counts the pens changed.
            before = ids()
            pick(palette_menu(), 6, shots, "palette")
            close(dialog(before, "the count of pens taken from the stock", shots, "use-stock", title), "Return")
            seen.append("use-stock")
            print("dialogs seen: " + ", ".join(seen))


def main():
    xs.drive(__file__, xs.TOOLS + ("openbox",), lambda a: session(*a[:4]))


if __name__ == "__main__":
    main()
