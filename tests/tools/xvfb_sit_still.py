#!/usr/bin/env python3
"""The windows sit still: the built editor under a real X server (1920 x
1080) with a window manager (openbox), from an empty home.

  xvfb_sit_still.py session PROGRAM PATTERN SHOTS_DIR

1. Three starts, each ended with the main window's close box: the main
   window comes up at the same size every time (the frame the window manager
   puts around it is not added to it again), and the settings file keeps the
   same place and size.
2. PATTERN (80 x 60 cells, three pens: pen 1 magenta in the marker cells
   (36, 28) and (44, 32), pen 2 green, pen 3 blue, nothing else stitched) is
   handed over by a second start. The pointer rests on the green slot of the
   palette strip until its tooltip shows, then moves to the blue slot: the
   tooltip comes up again below the pointer, not where it first stood
   (sit-still-tooltip.png).
3. The keyboard focus of the window system is put on the pattern window's
   own window (xdotool windowfocus): F3 (View > Zoom in) zooms the pattern
   at once. Zoomed in with F3 further until the pattern is wider than its
   view. The text tool opens its panel, docked at the left: the pattern
   window moves right, and its cells (the marker cells, found by their
   colour) stay where they stood on the screen, within half a cell
   (sit-still-panel.png). The palette strip's pop-up opens the available
   colours instead, the full-cross tool closes them: the cells stay again.
   The green pen and a click on the screen point P where cell (48, 30) stood
   before any panel opened; Ctrl+S saves, and the independent decoder finds
   exactly that cell stitched besides the markers.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo, openbox or 7zz is missing.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_windows as xw  # noqa: E402

SCREEN = (1920, 1080)
MARKERS = ((36, 28), (44, 32))


class PatternWindow:
    """The pattern window, found again by its name whenever it is asked for
    (the window system's window of a pattern window may be made anew)."""

    def __init__(self, name, main):
        self.name, self.main = name, main

    def __str__(self):
        # A search that meets a window going away meanwhile (a tip, a menu)
        # comes back empty: the window is looked for again before it counts
        # as gone.
        found = xs.within(lambda: xw.named(self.name, self.main), 10)
        if not found:
            raise SystemExit("the pattern window %r is gone" % self.name)
        return str(found[0])


def dialogs(main, welcome):
    ids = xs.xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt")
    return [w for w in ids if w not in (main, welcome) and xw.geometry(w)[2] > 100]


def start_plain(program, env, root):
    """Starts the editor without a file, closes the start-up dialog and the
    welcome page; returns the process and the main window."""
    editor, shown = xs.start_editor([program], env, os.path.join(root, "editor.log"))
    main = shown[0]
    welcome = xs.wait_for("the welcome page", lambda: xs.visible("Welcome"), 30)[0]
    dialog = xs.wait_for("the start-up dialog", lambda: dialogs(main, welcome), 30)[0]
    xs.settle()
    xs.xdotool("windowfocus", "--sync", dialog)
    xs.xdotool("key", "Escape")
    xs.wait_for("the start-up dialog to close", lambda: not dialogs(main, welcome), 30)
    xs.close_box(welcome, check=False)
    xs.settle()
    return editor, main


def stored_place(user):
    text = open(os.path.join(user, "ThreadmoorEdt.cfg"), encoding="cp1252", errors="replace").read()
    m = re.search(r'WindowSz="([^"]*)"', text)
    return m.group(1) if m else None


def starts(program, env, root, user):
    sizes, places = [], []
    for run in range(3):
        editor, main = start_plain(program, env, root)
        x, y, w, h = xw.geometry(main)
        sizes.append((w, h))
        xs.close_box(main)
        xs.ended(editor, "its close box")
        places.append(stored_place(user))
    print("main window over three starts: %s, stored %s" % (sizes, places))
    if len(set(sizes)) != 1:
        raise SystemExit("the main window changed its size from start to start: %s" % sizes)
    if len(set(places)) != 1 or places[0] is None:
        raise SystemExit("the stored place changed from start to start: %s" % places)


def is_colour(want):
    return lambda r, g, b: abs(r - want[0]) < 40 and abs(g - want[1]) < 40 and abs(b - want[2]) < 40


def pixels(pic, test, top=None, bottom=None):
    width, height, rows = pic
    found = []
    for y in range(top or 0, min(height, bottom or height)):
        row = rows[y]
        for x in range(width):
            if test(row[3 * x], row[3 * x + 1], row[3 * x + 2]):
                found.append((x, y))
    return found


def centre(points):
    return ((min(p[0] for p in points) + max(p[0] for p in points)) // 2,
            (min(p[1] for p in points) + max(p[1] for p in points)) // 2)


def read_picture(wid):
    return xw.read_xwd(xw.raw_picture(wid))


def strip_slot(main, window, colour, row=None):
    """The screen centre of the palette strip's slot of a colour (above the
    pattern window; in the row of pixels `row` +- 8 when given)."""
    mx, my, _, _ = xw.geometry(main)
    limit = xw.geometry(window)[1] - my - 30
    top, bottom = (row - my - 8, row - my + 9) if row is not None else (0, limit)
    pts = pixels(read_picture(main), is_colour(colour), top, bottom)
    # The strip lies at the left, the clock (with colours of its own) at the
    # right of the row.
    pts = [p for p in pts if p[0] < 900]
    if len(pts) < 20:
        return None
    cx, cy = centre(pts)
    return mx + cx, my + cy


def tip_windows(main, pointer):
    """The small windows of the editor that show a tooltip below the pointer:
    (x, y, w, h)."""
    found = []
    for wid in xs.xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt"):
        if wid == main:
            continue
        g = xw.geometry(wid)
        if 10 < g[3] < 120 and 20 < g[2] < 500 and pointer[1] <= g[1] <= pointer[1] + 60:
            found.append(g)
    return found


def tips_below(main, pointer):
    """The tip windows that stand below the pointer at its own place (their
    left within 12 pixels of it)."""
    return [g for g in tip_windows(main, pointer) if abs(g[0] - pointer[0]) <= 12]


def tooltip_follows(main, window, shots):
    green = xs.wait_for("the green slot of the palette strip", lambda: strip_slot(main, window, (0, 170, 0)), 30)
    blue = strip_slot(main, window, (0, 0, 230), green[1])
    if not blue:
        raise SystemExit("no blue slot on the palette strip")
    xs.xdotool("mousemove", "--sync", str(green[0]), str(green[1]))
    xs.settle()
    xs.xdotool("mousemove", "--sync", str(green[0] + 1), str(green[1]))
    first = xs.wait_for("the tooltip of the green slot", lambda: tip_windows(main, green), 30)[0]
    if abs(first[0] - green[0]) > 12:
        raise SystemExit("the first tooltip stands at x %d, the pointer at %d" % (first[0], green[0]))
    xs.xdotool("mousemove", "--sync", str(blue[0]), str(blue[1]))
    # The tooltip follows the pointer, at once or a moment later. The two
    # slots lie in one row, so a tip in the row below the pointer may still
    # be the green slot's: what is awaited is a tip below the blue slot
    # itself, and its place is the one that was found there.
    tips = xs.within(lambda: tips_below(main, blue), 30)
    xs.settle()
    xw.screenshot(os.path.join(shots, "sit-still-tooltip.png"), main)
    if not tips:
        seen = [xw.geometry(w) for w in xs.xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt")]
        raise SystemExit("no tooltip below the pointer at the blue slot %s (first at %s; windows %s)"
                         % (blue, first, seen))
    tip = tips[0]
    print("tooltip at x %d for the pointer at x %d (first at %d for %d)" % (tip[0], blue[0], first[0], green[0]))


def marker_cells(window):
    """Centre of cell (1, 1) and the cell size on the screen, from the two
    magenta marker cells of the pattern window."""
    wx, wy, _, _ = xw.geometry(window)
    pts = pixels(read_picture(window), is_colour((255, 0, 255)))
    if not pts:
        return None
    mid = (min(p[0] for p in pts) + max(p[0] for p in pts)) / 2.0
    left = [p for p in pts if p[0] < mid]
    right = [p for p in pts if p[0] >= mid]
    if not left or not right:
        return None
    a, b = centre(left), centre(right)
    (c1, r1), (c2, r2) = MARKERS
    sx, sy = (b[0] - a[0]) / (c2 - c1), (b[1] - a[1]) / (r2 - r1)
    return wx + a[0] - (c1 - 1) * sx, wy + a[1] - (r1 - 1) * sy, sx, sy


def steady_marker_cells(window, what, timeout=30):
    """marker_cells once two readings in a row agree (a view that scrolls
    or zooms in steps is read when it has done them)."""
    last = [None]

    def agreed():
        now = marker_cells(window)
        same = now is not None and now == last[0]
        last[0] = now
        return now if same else None
    return xs.wait_for(what, agreed, timeout)


def click(x, y, button="1"):
    xs.click(x, y, button=button)


def stitched_cells(path, work):
    body = xs.read_pattern(path, work)["Body"]
    w = body["Width"]
    recs = [[0, 0, 0, 0, 0]] + body["CellRecords"]
    return {(i % w + 1, i // w + 1): recs[idx] for i, idx in enumerate(body["Grid"]) if recs[idx] != [0] * 5}


def key_on_own_window_zooms(window, before):
    """The keyboard focus of the window system put on the pattern window's
    own window (as a window manager or a drop may leave it): F3 still zooms
    the pattern at once (the main window's keys hold). Returns the marker
    cells of the zoomed pattern."""
    own = str(window)
    xs.xdotool("windowfocus", "--sync", own)
    xs.wait_for("the keyboard focus on the pattern window's own window", lambda: focused_window() == own, 30)
    xs.xdotool("key", "F3")
    if not xs.within(lambda: (lambda m: m and abs(m[2] - before[2]) > 0.01)(marker_cells(window)), 20):
        raise SystemExit("F3 with the keyboard focus on the pattern window's own window %s was not taken "
                         "(cells of %.1f pixels)" % (own, before[2]))
    return steady_marker_cells(window, "the marker cells of the pattern zoomed from its own window")


def focused_window():
    """The window that holds the keyboard focus of the window system, a window
    inside another one too."""
    ids = xs.xdotool("getwindowfocus", "-f")
    return ids[0] if ids else ""


def panels_keep_the_cells(main, window, pattern, root, shots):
    mx, my, _, _ = xw.geometry(main)
    green = strip_slot(main, window, (0, 170, 0))
    if not green:
        raise SystemExit("no green slot on the palette strip")

    def tool(k):
        # The tool palette: fifteen buttons of 20 pixels from 5 pixels right
        # of the client's left, in the row of the palette strip.
        return mx + 5 + 20 * k + 10, green[1]

    first = steady_marker_cells(window, "the marker cells")
    g = key_on_own_window_zooms(window, first)
    width = xw.geometry(window)[2]
    missed = 0
    for _ in range(8):
        # Zoomed until the pattern is well wider than its window.
        if g[2] * 80 >= 1.3 * width:
            break
        xs.xdotool("windowactivate", "--sync", main)
        xs.xdotool("key", "F3")
        xs.settle()
        # The zoom shows in cells of another size; a key that was not taken
        # leaves them, and is pressed once more.
        before = g
        if xs.within(lambda: (lambda m: m and abs(m[2] - before[2]) > 0.01)(marker_cells(window)), 20):
            g = steady_marker_cells(window, "the marker cells of the zoomed pattern")
            missed = 0
        else:
            missed += 1
            if missed == 2:
                break
    ox, oy, sx, sy = g
    print("cells of %.1f x %.1f pixels (%.1f before the zoom); cell (1, 1) at %.0f, %.0f"
          % (sx, sy, first[2], ox, oy))
    if sx * 80 < 1.3 * width:
        active = xs.active_window()
        raise SystemExit("F3 left cells of %.1f pixels%s (the active window %s, %r)"
                         % (sx, ", twice not taken" if missed == 2 else "", active,
                            xw.name_of(active) if active else ""))
    target = (48, 30)
    p = (int(round(ox + (target[0] - 1) * sx)), int(round(oy + (target[1] - 1) * sy)))
    work = os.path.join(root, "check")
    saves = [0]

    def stitched(what, pen):
        """Saves with Ctrl+S and checks that the one cell stitched besides
        the markers is the target, in the pen."""
        stamp = os.stat(pattern).st_mtime_ns
        xs.xdotool("key", "ctrl+s")
        xs.wait_for("the save " + what, lambda: os.stat(pattern).st_mtime_ns != stamp, 30)
        xs.settle()
        saves[0] += 1
        folder = os.path.join(work, str(saves[0]))
        os.makedirs(folder)
        cells = {k: v for k, v in stitched_cells(pattern, folder).items() if k not in MARKERS}
        print("%s: stitched besides the markers %s" % (what, cells))
        if cells != {target: [pen] * 4 + [0]}:
            raise SystemExit("%s: the click on the screen point of cell %s stitched %s" % (what, target, cells))

    def still(what):
        """The marker cells stand where they stood before any panel (within
        half a cell: the view scrolls by whole cells)."""
        g2 = steady_marker_cells(window, "the marker cells " + what)
        dx, dy = g2[0] - ox, g2[1] - oy
        print("%s: the pattern window at %s, its cells moved by %.0f, %.0f" % (what, xw.geometry(window), dx, dy))
        if abs(dx) > sx / 2 + 1 or abs(dy) > sy / 2 + 1:
            raise SystemExit("%s: the cells moved by %.0f, %.0f pixels on the screen" % (what, dx, dy))
        return xw.geometry(window)

    before = xw.geometry(window)
    # The text tool opens its panel beside the window.
    click(*tool(12))
    xw.screenshot(os.path.join(shots, "sit-still-panel.png"), main)
    if still("with the text panel")[0] == before[0]:
        raise SystemExit("the text panel did not dock beside the pattern window")
    # The palette strip's pop-up: "Show available colours" (the text panel
    # closes, the available colours open).
    known = xs.ids_of_class()
    click(*green, button="3")
    # The keys go to the pop-up menu once it is up (before, Down would
    # scroll the pattern window).
    xs.new_windows(known, "the palette strip's pop-up menu", timeout=30)
    xs.xdotool("key", "Down", "Return")
    xs.settle()
    still("with the available colours")
    # The full-cross tool closes the panels; the green pen; a click on P.
    click(*tool(1))
    still("after the panels closed")
    click(*green)
    click(*p)
    stitched("after the panels closed", 2)


def session(program, pattern, shots):
    os.makedirs(shots, exist_ok=True)
    editor = None
    main = None
    with xs.desktop("tm-xvfb-still-", settle=1.0) as root:
        try:
            env, user = xs.user_tree(root)
            starts(program, env, root, user)
            work = os.path.join(root, "work")
            os.makedirs(work)
            copy = os.path.join(work, os.path.basename(pattern))
            shutil.copy(pattern, copy)
            editor, main = start_plain(program, env, root)
            subprocess.run([program, copy], env=env, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            name = os.path.splitext(os.path.basename(pattern))[0]
            xs.wait_for("the pattern window", lambda: xw.named(name, main), 60)
            window = PatternWindow(name, main)
            xs.settle()
            xs.xdotool("key", "Escape")   # a hint balloon, if any
            xs.settle()
            tooltip_follows(main, window, shots)
            panels_keep_the_cells(main, window, copy, root, shots)
        except BaseException:
            try:
                xw.screenshot(os.path.join(shots, "sit-still-failed.png"), main)
            except Exception:  # noqa: BLE001
                pass
            raise
        finally:
            if editor is not None and editor.poll() is None:
                editor.kill()
                editor.wait()


def main():
    xs.drive(__file__, xs.TOOLS + ("openbox", "xprop", "7zz"), lambda a: session(*a[1:4]), screen=SCREEN)


if __name__ == "__main__":
    main()
