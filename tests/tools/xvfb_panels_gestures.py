#!/usr/bin/env python3
"""The side panels and the tools' gestures of the built editor under a real
X server (Xvfb) with a window manager (openbox), each reached as a user
reaches it.

  xvfb_panels_gestures.py run PROGRAM FIRST SECOND STITCH FABRIC SHOTS_DIR SKINS_DIR

FIRST and SECOND are patterns on coloured fabrics (neither black nor
white), FIRST's fabric is FABRIC (RRGGBB); STITCH becomes the user's
specialty stitch "Mine" (saved on white).
The editor starts with FIRST. Then, each from its button, key or menu:

  - the bead tool pressed with a thread as the current pen (its button
    greyed): the status line says why another tool is taken;
  - a tool pressed, the pointer moved on along the tool palette without
    leaving it: the next tool's tip comes up;
  - the wheel over the chart zooms, Shift with the wheel scrolls; after
    each, with the pointer left where it is, the window's information line
    and the chart around the pointer are what a move of the pointer there
    shows;
  - an area selected and copied (Ctrl+C), Edit > Paste as selection: the
    pasted area and its floating toolbar lie on the chart (the screenshot
    shows the area clear of the toolbar); Escape puts it down;
  - a text placed with the text tool, Ctrl+Z, Ctrl+Y: the status line says
    why the text is not given back;
  - the specialty tool: its panel opens with its hint, every tile on the
    window's fabric; View > Settings (F2) with a changed setting leaves the
    panel open;
  - Edit > Palette > Show available colours: the panel opens wide enough
    for its names and its hint comes;
  - a second start hands SECOND over; on it, then on FIRST made active
    again: the motif tool (its hint comes), its list of libraries opened and
    closed with Escape, the charm tool (its hint comes): the window stays
    the active one and the panel shows the charms;
  - File > Save as with the name typed as "<name>.scc" and the file type
    left as it opened: the file is written in that format and heads the
    recent list of the File menu; typed as "<name>.dst" the editor asks
    first (the question is refused and the dialog closed).
Screenshots: xvfb-panels-*.png in SHOTS_DIR. Every wait is on a condition
(a window, a change of the screen, a file), never a fixed time.

Exits 77 when a tool it needs is missing (the caller skips). Runs itself
again inside xvfb-run; the inner run has --inner as its first argument.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_pattern_window as xp  # noqa: E402
import xvfb_session as xs  # noqa: E402
import xvfb_tool_strips as ts  # noqa: E402

TOOLS = ("xvfb-run", "xdotool", "xwd", "xwininfo", "openbox", "7zz")
# The menu bar's titles, right of the main window's left edge (pixels).
MENU_FILE, MENU_EDIT = 20, 56
# Lines of the menus (separators are none): File > Save as; Edit > Palette
# and Paste as selection; Palette > Show available colours.
FILE_SAVE_AS, EDIT_PALETTE, EDIT_PASTE_SELECTION, PALETTE_AVAILABLE = 6, 7, 16, 0
# The buttons of the tool palette.
TOOL_SELECT, TOOL_CROSS, TOOL_HALF, TOOL_QUARTER, TOOL_BEAD = 0, 1, 3, 4, 8
TOOL_SPECIALTY, TOOL_MOTIF, TOOL_CHARM, TOOL_TEXT = 9, 10, 11, 12


# ---------------------------------------------------------------------------
# Pictures and waits

def fast_xwd(data):
    """Width, height and RGB rows of an xwd picture of 32 bits a pixel with
    the usual masks (red 0xff0000, green 0xff00, blue 0xff), read by whole
    rows; None for any other picture."""
    import struct
    fields = struct.unpack(">25I", data[:100])
    header_size, version, fmt, width, height = fields[0], fields[1], fields[2], fields[4], fields[5]
    byte_order, bpp, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    masks = (fields[14], fields[15], fields[16])
    if version != 7 or fmt != 2 or bpp != 32 or byte_order != 0 or masks != (0xFF0000, 0xFF00, 0xFF):
        return None
    offset = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        if len(line) < width * 4:
            return None
        out = bytearray(width * 3)
        out[0::3] = line[2::4]
        out[1::3] = line[1::4]
        out[2::3] = line[0::4]
        rows.append(bytes(out))
    return width, height, rows


def screen():
    """The screen as a monitor shows it (the server's screen memory, read
    whole rows at a time where its form allows)."""
    fbdir = os.environ.get(xs.FBDIR_ENV, "")
    memory = os.path.join(fbdir, "Xvfb_screen0") if fbdir else ""
    if memory and os.path.exists(memory):
        with open(memory, "rb") as f:
            picture = fast_xwd(f.read())
        if picture:
            return picture
    return xs.screen_picture()


def region(picture, box):
    x, y, w, h = box
    return ts.region(picture, x, y, w, h)


def differing(a, b, box):
    """Pixels of box that differ between two screen pictures."""
    x0, y0, w, h = box
    n = 0
    for y in range(max(0, y0), min(len(a[2]), y0 + h)):
        ra, rb = a[2][y], b[2][y]
        if ra == rb:
            continue
        for x in range(max(0, x0), min(a[0], x0 + w)):
            if ra[3 * x:3 * x + 3] != rb[3 * x:3 * x + 3]:
                n += 1
    return n


def settled(box, what, timeout=30, still=0.3):
    """The screen picture once the box has stopped changing: every reading
    for `still` seconds agrees (the editor may paint a change in more than
    one pass)."""
    last = [None, 0.0]

    def same():
        now = screen()
        part = region(now, box)
        if part != last[0]:
            last[0], last[1] = part, time.monotonic()
            return None
        return now if time.monotonic() - last[1] >= still else None
    return xs.wait_for(what + " to settle", same, timeout)


def changed(box, before, what, least=1, timeout=30):
    """The screen picture once at least `least` pixels of box differ from
    the picture `before`."""
    def moved():
        now = screen()
        return now if differing(before, now, box) >= least else None
    return xs.wait_for(what, moved, timeout)


def save(picture, shots, name):
    ts.save(picture, os.path.join(shots, "xvfb-panels-" + name))


def rgb_at(picture, x, y):
    row = picture[2][y]
    return tuple(row[3 * x:3 * x + 3])


def near(c, want, tol=24):
    return all(abs(a - b) <= tol for a, b in zip(c, want))


def count(picture, box, test):
    """Pixels of box whose colour passes test."""
    x0, y0, w, h = box
    n = 0
    for y in range(max(0, y0), min(picture[1], y0 + h)):
        row = picture[2][y]
        for x in range(max(0, x0), min(picture[0], x0 + w)):
            if test(tuple(row[3 * x:3 * x + 3])):
                n += 1
    return n


def move(x, y):
    xs.xdotool("mousemove", "--sync", str(int(x)), str(int(y)))


def click(x, y, button="1"):
    move(x, y)
    xs.xdotool("click", button)


def key(*keys):
    xs.xdotool("key", *keys)


def pointer():
    loc = dict(p.split(":") for p in xs.xdotool("getmouselocation"))
    return int(loc["x"]), int(loc["y"])


def name_of(wid):
    return " ".join(xs.xdotool("getwindowname", wid))


# ---------------------------------------------------------------------------
# The editor's windows


class Desk:
    """What the scenes share: the main window and the tool palette."""

    def __init__(self, main, skins, shots):
        self.main = main
        self.skins = skins
        self.shots = shots
        self.palette = None

    def geometry(self):
        return xs.geometry(self.main)

    def tool_at(self, k):
        if self.palette is None:
            self.palette = xs.wait_for("the tool palette", lambda: ts.palette_place(screen(), self.skins), 60)
        px, py, _ = self.palette
        return px + 20 * k + 10, py + 10

    def window(self, title):
        return xs.wait_for("the pattern window " + title, lambda: ts.pattern_window(title, self.main), 120)

    def status_box(self):
        mx, my, mw, mh = self.geometry()
        return mx + 4, my + mh - 20, mw // 2, 16


def balloons(known=frozenset()):
    """The hint balloons shown: small windows of the editor under its menu
    bar, without a name of their own (others than `known`)."""
    found = []
    for wid in xs.ids_of_class() - set(known):
        try:
            x, y, w, h = xs.geometry(wid)
        except subprocess.CalledProcessError:
            continue
        if 150 < w < 900 and 30 < h < 120 and 120 < y < 320 and name_of(wid) == "ThreadmoorEdt":
            found.append(wid)
    return found


def close_balloon(wid):
    """A balloon closed with its close label (its top-right corner), once it
    has grown to its size."""
    box = xs.wait_for("the balloon to grow", lambda: (lambda g: g if g[2] > 150 and g == xs.geometry(wid) else None)
                      (xs.geometry(wid)), 30)
    x, y, w, _ = box
    if wid not in xs.ids_of_class():
        return   # it ended by itself meanwhile
    click(x + w - 12, y + 12)
    xs.wait_for("the balloon to close", lambda: wid not in xs.ids_of_class(), 30)


def title_bar(window):
    """A point of a pattern window's own title bar (above its X window),
    right of its icon and left of its title."""
    x, y, w, _ = xs.geometry(window)
    return x + 40, y - 9


def is_active(window):
    """A pattern window's title bar in the active colour (a deep blue), not
    the pale inactive one: most of its pixels along its middle (the title's
    letters and the pointer aside)."""
    x, y, w, _ = xs.geometry(window)
    pic = screen()
    row = [rgb_at(pic, xx, y - 9) for xx in range(x + 25, x + max(30, w - 90))]
    blue = sum(1 for r, g, b in row if b > 120 and r < 100)
    return blue > len(row) // 2


def activate(window):
    x, y = title_bar(window)
    click(x + 20, y)
    xs.wait_for("the window to become active", lambda: is_active(window), 30)


def popup_after(action, what, known=None):
    """The editor's new window that an action opens (a menu, a list)."""
    known = xs.ids_of_class() if known is None else known
    action()
    return xs.wait_for(what, lambda: [i for i in xs.ids_of_class() - known if xs.geometry(i)[3] > 20], 30)[0]


def menu_lines(popup, need):
    """The ink bands of an open menu's lines, once its picture has settled
    and shows at least `need` lines."""
    seen = []

    def ready():
        box = xs.geometry(popup)
        pic = settled(box, "the menu")
        w, h, rows = box[2], box[3], region(pic, box)
        lines = [b for b in xp.ink_bands(w, h, rows) if b[1] - b[0] >= 5]
        seen[:] = [len(lines)]
        return lines if len(lines) >= need else None
    try:
        return xs.wait_for("the menu's lines", ready, 30)
    except SystemExit:
        raise SystemExit("the menu shows %s lines, not %d" % (seen, need)) from None


def menu_click(popup, line, shots=None, name=None):
    lines = menu_lines(popup, line + 1)
    if shots:
        save(settled(xs.geometry(popup), "the menu"), shots, name)
    x, y, w, _ = xs.geometry(popup)
    click(x + w // 3, y + (lines[line][0] + lines[line][1]) // 2)
    return lines


def open_menu(desk, dx):
    mx, my, _, _ = desk.geometry()
    return popup_after(lambda: click(mx + dx, my + 8), "the menu")


def chart_box(window):
    """The pattern on the canvas: the box of the pixels that are neither the
    canvas's own colour nor the window's controls (found below its rulers)."""
    x, y, w, h = xs.geometry(window)
    pic = screen()
    back = rgb_at(pic, x + w - 40, y + h - 60)
    top, bottom, left, right = None, None, None, None
    for yy in range(y + 60, y + h - 30, 2):
        row = pic[2][yy]
        hits = [xx for xx in range(x + 60, x + w - 30, 2) if tuple(row[3 * xx:3 * xx + 3]) != back]
        if len(hits) > 20:
            top = yy if top is None else top
            bottom = yy
            left = hits[0] if left is None else min(left, hits[0])
            right = hits[-1] if right is None else max(right, hits[-1])
    if top is None:
        raise SystemExit("no pattern on the canvas of the window")
    return left, top, right - left, bottom - top


# ---------------------------------------------------------------------------
# The scenes

def greyed_bead(desk, shots):
    """The bead tool with a thread pen: the status line says why."""
    box = desk.status_box()
    before = screen()
    click(*desk.tool_at(TOOL_BEAD))
    after = changed(box, before, "the status line to say why the bead tool is not taken")
    save(after, shots, "greyed-bead.png")
    print("the greyed bead tool: the status line changed (%d pixels)" % differing(before, after, box))


def palette_tips(desk, shots):
    """After a click on a tool, the next tool's tip comes up."""
    click(*desk.tool_at(TOOL_HALF))
    known = xs.ids_of_class()
    x, y = desk.tool_at(TOOL_QUARTER)
    move(x, y)
    # A small window of the editor below the pointer: the tip.
    tip = xs.wait_for("the tip of the next tool after a click on one",
                      lambda: [i for i in xs.ids_of_class() - known
                               if xs.geometry(i)[3] < 60 and abs(xs.geometry(i)[1] - y) < 60], 30)[0]
    save(settled(xs.geometry(tip), "the tip"), shots, "tool-tip.png")
    print("after a click on a tool, the next tool's tip came up at %s" % (xs.geometry(tip)[:2],))
    click(*desk.tool_at(TOOL_CROSS))


def follows_after_wheel(desk, window, shots):
    """After the wheel, the information line and the chart around the
    pointer are what a move there shows."""
    x, y, w, h = xs.geometry(window)
    cx, cy, cw, ch = chart_box(window)
    info = (x + w // 2, y + 2, w // 2 - 40, 18)   # the window's information line
    canvas = (x + 40, y + 50, w - 60, h - 80)
    move(cx + cw // 2 + 3, cy + ch // 2 + 3)
    settled(info, "the information line")
    # Zoomed in until the chart is wider than the canvas, so that Shift and
    # the wheel have room to scroll; the last notch is the one looked at.
    for _ in range(12):
        cx, cy, cw, ch = chart_box(window)
        if cx <= x + 70 and cx + cw >= x + w - 40:
            break
        before = screen()
        xs.xdotool("click", "4")
        changed(canvas, before, "the zoom", least=500)
        settled(canvas, "the zoomed view")
    else:
        raise SystemExit("the wheel did not zoom the chart wider than its window")
    for what, keys, button in (("the wheel", (), "4"), ("Shift and the wheel", ("shift",), "5")):
        before = screen()
        for k in keys:
            xs.xdotool("keydown", k)
        xs.xdotool("click", button)
        for k in keys:
            xs.xdotool("keyup", k)
        changed(canvas, before, "the view to follow " + what, least=500)
        px, py = pointer()
        around = (px - 40, py - 40, 80, 80)
        after = settled(info, "the information line after " + what)
        after = settled(around, "the chart around the pointer after " + what)
        save(after, shots, "wheel-%s.png" % ("shift" if keys else "zoom"))
        # A move there and back, and what the window shows then.
        move(px + 1, py)
        move(px, py)
        moved = settled(around, "the chart after a move")
        moved = settled(info, "the information line after a move")
        if region(after, info) != region(moved, info):
            save(moved, shots, "wheel-moved.png")
            raise SystemExit("after %s the information line named another cell than a move there shows" % what)
        if region(after, around) != region(moved, around):
            save(moved, shots, "wheel-moved.png")
            raise SystemExit("after %s the marker stood elsewhere than a move there puts it" % what)
        print("after %s the information line and the marker were those of the cell under the pointer" % what)


def paste_as_selection(desk, window, shots):
    """A copied area pasted as a selection lies in the view, clear of its
    toolbar."""
    cx, cy, cw, ch = chart_box(window)
    click(*desk.tool_at(TOOL_SELECT))
    a = (cx + cw // 2, cy + ch // 2)
    b = (a[0] + 100, a[1] + 100)   # a few cells
    move(*a)
    xs.xdotool("mousedown", "1")
    move((a[0] + b[0]) // 2, (a[1] + b[1]) // 2)
    move(*b)
    xs.xdotool("mouseup", "1")
    key("ctrl+c")
    click(cx + cw - 5, cy + ch - 5)   # the area put down where it was
    x, y, w, h = xs.geometry(window)
    canvas = (x + 40, y + 50, w - 60, h - 80)
    before = settled(canvas, "the canvas")
    edit = open_menu(desk, MENU_EDIT)
    menu_click(edit, EDIT_PASTE_SELECTION, shots, "edit-menu.png")
    pasted = changed(canvas, before, "the pasted area")
    pasted = settled(canvas, "the pasted area")
    save(pasted, shots, "pasted.png")
    # Escape puts the area down: its toolbar and frame go.
    key("Escape")
    down = changed(canvas, pasted, "the area put down")
    down = settled(canvas, "the area put down")
    box = changed_box(pasted, down, canvas)
    print("the pasted area's toolbar and frame covered %s (the chart %s)" % (box, (cx, cy, cw, ch)))
    if box[0] < cx - 30 or box[1] < cy - 30:
        raise SystemExit("the pasted area's toolbar stands outside the chart")


def redo_placed_text(desk, window, shots):
    """A text placed with the text tool, Ctrl+Z, Ctrl+Y: the status line
    says why it is not given back."""
    x0 = xs.geometry(window)[0]
    known = xs.ids_of_class()
    click(*desk.tool_at(TOOL_TEXT))
    xs.wait_for("the text panel", lambda: xs.geometry(window)[0] > x0 + 50, 30)
    for balloon in xs.wait_for("the text panel's hint", lambda: balloons(known), 30):
        close_balloon(balloon)
    mx, my, _, _ = desk.geometry()
    click(mx + 101, my + 175)   # the panel's text box
    xs.xdotool("type", "--delay", "30", "Hi")
    x, y, w, h = xs.geometry(window)
    canvas = (x + 40, y + 50, w - 60, h - 80)
    cx, cy, cw, ch = chart_box(window)
    move(cx + cw // 3, cy + ch // 3)
    settled(canvas, "the text following the pointer")
    xs.xdotool("click", "1")
    move(cx + 2 * cw // 3, cy + 2 * ch // 3)   # the preview moves on, the placed text stays
    placed = settled(canvas, "the placed text")
    key("ctrl+z")
    undone = changed(canvas, placed, "the placed text taken back")
    undone = settled(canvas, "the text taken back")
    box = desk.status_box()
    key("ctrl+y")
    said = changed(box, undone, "the status line to say why the text is not given back")
    save(said, shots, "redo-text.png")
    print("Ctrl+Y after a placed text: the status line changed (%d pixels)" % differing(undone, said, box))
    click(*desk.tool_at(TOOL_SELECT))   # the panel closes
    xs.wait_for("the text panel to close", lambda: xs.geometry(window)[0] < x0 + 50, 30)


def changed_box(a, b, box):
    """Left, top, width and height of the pixels of box that differ."""
    x0, y0, w0, h0 = box
    xs_, ys_ = [], []
    for yy in range(y0, y0 + h0):
        ra, rb = a[2][yy], b[2][yy]
        if ra == rb:
            continue
        for xx in range(x0, x0 + w0):
            if ra[3 * xx:3 * xx + 3] != rb[3 * xx:3 * xx + 3]:
                xs_.append(xx)
                ys_.append(yy)
    if not xs_:
        return None
    return min(xs_), min(ys_), max(xs_) - min(xs_) + 1, max(ys_) - min(ys_) + 1


def specialty_and_settings(desk, window, fabric, shots):
    """The specialty panel: its hint, its tiles on the window's fabric, and
    View > Settings leaves it open."""
    x0 = xs.geometry(window)[0]
    known = xs.ids_of_class()
    click(*desk.tool_at(TOOL_SPECIALTY))
    xs.wait_for("the specialty panel", lambda: xs.geometry(window)[0] > x0 + 50, 30)
    hint = xs.wait_for("the specialty panel's hint", lambda: balloons(known), 30)[0]
    mx, my, _, mh = desk.geometry()
    wx, wy = xs.geometry(window)[:2]
    panel = (mx + 4, wy, wx - mx - 12, 480)
    pic = settled((wx, wy, 200, 200), "the window beside the panel")
    save(pic, shots, "specialty.png")
    close_balloon(hint)
    pic = screen()
    on_fabric = count(pic, panel, lambda c: near(c, fabric, 6))
    # (The picked first row has a white dotted frame.)
    white = count(pic, (panel[0], panel[1] + 125, panel[2], panel[3] - 125), lambda c: c == (255, 255, 255))
    print("specialty panel: %d pixels of the window's fabric %s, %d white" % (on_fabric, fabric, white))
    if on_fabric < panel[2] * panel[3] // 3 or white > 40:
        raise SystemExit("the specialty panel's tiles do not stand on the window's fabric: %d pixels of it, %d white"
                         % (on_fabric, white))
    # F2, a changed setting (the grid every 5 cells), All right.
    key("F2")
    dlg = xs.wait_for("the settings", lambda: xs.visible("Settings"), 30)[0]
    dx, dy, dw, dh = xs.wait_for("the settings' size", lambda: (lambda g: g if g[3] > 700 else None)
                                 (xs.geometry(dlg)), 30)
    settled((dx, dy, dw, dh), "the settings dialog")
    click(dx + 43, dy + 195)      # Grid: Every 5
    click(dx + dw // 2, dy + dh - 27)   # All right
    xs.wait_for("the settings to close", lambda: not xs.visible("Settings"), 30)
    after = settled((wx, wy, 200, 200), "the window after the settings")
    save(after, shots, "specialty-after-settings.png")
    if xs.geometry(window)[0] != wx:
        raise SystemExit("View > Settings closed the specialty panel")
    if count(after, panel, lambda c: near(c, fabric, 6)) < panel[2] * panel[3] // 3:
        raise SystemExit("the specialty panel shows no tiles after View > Settings")
    print("View > Settings with a change left the specialty panel open")
    click(*desk.tool_at(TOOL_SPECIALTY))   # closed again
    xs.wait_for("the specialty panel to close", lambda: xs.geometry(window)[0] < wx, 30)


def available_colours(desk, window, shots):
    x0 = xs.geometry(window)[0]
    known = xs.ids_of_class()
    edit = open_menu(desk, MENU_EDIT)
    menu_click(edit, EDIT_PALETTE)
    sub = xs.wait_for("the palette menu", lambda: [i for i in xs.ids_of_class() - known - {edit}
                                                   if xs.geometry(i)[3] > 60], 30)[0]
    menu_click(sub, PALETTE_AVAILABLE, shots, "palette-menu.png")
    xs.wait_for("the available colours", lambda: xs.geometry(window)[0] > x0 + 50, 30)
    hint = xs.wait_for("the available colours' hint", lambda: balloons(known), 30)[0]
    wx, wy = xs.geometry(window)[:2]
    mx = desk.geometry()[0]
    pic = settled((mx, wy, wx - mx, 400), "the available colours")
    save(pic, shots, "available-colours.png")
    xs.screenshot_window(hint, os.path.join(shots, "xvfb-panels-available-hint.png"))
    close_balloon(hint)
    width = wx - mx
    print("the available colours panel is %d pixels wide" % width)
    if width <= 3300 // 15:
        raise SystemExit("the available colours panel is %d pixels wide: the names are cut" % width)
    # The selection tool closes the side panels.
    click(*desk.tool_at(TOOL_SELECT))
    xs.wait_for("the available colours to close", lambda: xs.geometry(window)[0] < wx, 30)


def library_after_escape(desk, first, second, shots, escapes=1):
    """Two patterns: the motif tool, its list of libraries opened and closed
    with Escape, the charm tool: the window whose tool it was stays active
    and the panel shows the charms."""
    mx, my, _, _ = desk.geometry()
    # A hint that ended by itself just before the click that was to close it
    # leaves that click to the window under it: the window meant is made
    # the active one again.
    if not is_active(first):
        activate(first)
    wy = xs.geometry(first)[1]
    panel = (mx + 4, wy + 20, 120, 480)   # the list of the library panel
    before = screen()
    known = xs.ids_of_class()
    click(*desk.tool_at(TOOL_MOTIF))
    motifs = changed(panel, before, "the motif panel", least=2000)
    # The panel's hint comes.
    close_balloon(xs.wait_for("the motif library's hint", lambda: balloons(known), 30)[0])
    motifs = settled(panel, "the motif list")
    # The chooser of libraries: the box at the panel's top, above the list.
    at = (mx + 70, wy - 10)
    save(motifs, shots, "motifs.png")
    # (A click that only gives the main window back its activation after
    # the hint's window had it is repeated.)
    known = xs.ids_of_class()
    pop = None
    for _ in range(3):
        click(*at)
        try:
            pop = xs.wait_for("the list of libraries", lambda: [i for i in xs.ids_of_class() - known
                                                                if xs.geometry(i)[3] > 20], 10)
            break
        except SystemExit:
            continue
    if not pop:
        raise SystemExit("a click on the list of libraries opened no list")
    save(settled(xs.geometry(pop[0]), "the list of libraries"), shots, "library-list.png")
    key("Escape")
    xs.wait_for("the list to close", lambda: not (xs.ids_of_class() & set(pop)), 30)
    for _ in range(escapes - 1):
        key("Escape")
    known = xs.ids_of_class()
    click(*desk.tool_at(TOOL_CHARM))
    charms = changed(panel, motifs, "the charm list", least=2000)
    close_balloon(xs.wait_for("the charm library's hint", lambda: balloons(known), 30)[0])
    charms = settled(panel, "the charm list")
    save(charms, shots, "charms.png")
    if not is_active(first):
        raise SystemExit("the charm tool after Escape on the list of libraries made the other pattern window active")
    print("motif list, Escape, charm tool: the window stayed active, the panel changed (%d pixels)"
          % differing(motifs, charms, panel))
    # The selection tool closes the panel (the charm does not wait under the
    # pointer any more).
    click(*desk.tool_at(TOOL_SELECT))
    changed(panel, charms, "the library panel to close", least=2000)


def save_as(desk, window, folder, shots):
    """File > Save as: a typed extension of a format written chooses it, and
    the file heads the recent list; another one is asked about."""
    file_menu = open_menu(desk, MENU_FILE)
    before_lines = len(menu_lines(file_menu, FILE_SAVE_AS + 1))
    menu_click(file_menu, FILE_SAVE_AS, shots, "file-menu.png")
    dlg = xs.wait_for("the save dialog", lambda: [i for i in xs.ids_of_class() if "Save" in name_of(i)
                                                  and xs.geometry(i)[3] > 200], 30)[0]
    target = os.path.join(folder, "Typed.scc")
    xs.xdotool("windowactivate", "--sync", dlg)
    key("ctrl+a")
    xs.xdotool("type", "--delay", "20", target)
    key("Return")
    xs.wait_for("the file of the typed format", lambda: os.path.exists(target), 60)
    # The notice that names the format.
    notice = xs.wait_for("the notice of the save", lambda: xs.visible("Please note this"), 60)[0]
    xs.xdotool("windowactivate", "--sync", notice)
    key("Return")
    xs.wait_for("the notice to close", lambda: not xs.visible("Please note this"), 30)
    if os.path.exists(os.path.join(folder, "Typed.kxpat")):
        raise SystemExit("Save as with .scc typed wrote the own format too")
    file_menu = open_menu(desk, MENU_FILE)
    lines = menu_lines(file_menu, before_lines + 1)
    save(settled(xs.geometry(file_menu), "the File menu"), shots, "recent.png")
    key("Escape")
    print("Typed.scc written in its format; the File menu has %d lines, %d before (the recent list)"
          % (len(lines), before_lines))
    if len(lines) != before_lines + 1:
        raise SystemExit("the file is not in the recent list (%d lines, %d before)" % (len(lines), before_lines))
    # An extension no format of the list writes: the question first.
    file_menu = open_menu(desk, MENU_FILE)
    menu_click(file_menu, FILE_SAVE_AS)
    dlg = xs.wait_for("the save dialog", lambda: [i for i in xs.ids_of_class() if "Save" in name_of(i)
                                                  and xs.geometry(i)[3] > 200], 30)[0]
    xs.xdotool("windowactivate", "--sync", dlg)
    key("ctrl+a")
    xs.xdotool("type", "--delay", "20", os.path.join(folder, "Typed.dst"))
    key("Return")
    ask = xs.wait_for("the question about .dst", lambda: xs.visible("Confirm action"), 30)[0]
    xs.screenshot_window(ask, os.path.join(shots, "xvfb-panels-dst-question.png"))
    xs.xdotool("windowactivate", "--sync", ask)
    key("Escape")
    xs.wait_for("the question to close", lambda: not xs.visible("Confirm action"), 30)
    if any(os.path.exists(os.path.join(folder, "Typed." + e)) for e in ("dst", "kxpat")):
        raise SystemExit("the question about .dst was closed, but a file was written")
    print("Typed.dst: the editor asked first; closed, nothing was written")


def run(program, first, second, stitch, fabric, shots, skins):
    fabric = tuple(int(fabric[i:i + 2], 16) for i in (0, 2, 4))
    os.makedirs(shots, exist_ok=True)
    t0 = time.monotonic()

    def lap(what):
        print("%5.1f s  %s" % (time.monotonic() - t0, what), flush=True)
    with xs.desktop("tm-xvfb-panels-") as root:
        env, user = xs.user_tree(root)
        os.makedirs(os.path.join(user, "Stitches"), exist_ok=True)
        shutil.copyfile(stitch, os.path.join(user, "Stitches", "Mine.kxpat"))
        with xs.started_editor([program, first], env, os.path.join(root, "editor.log"),
                               failed_shot=os.path.join(shots, "xvfb-panels-failed.png"), grace=30) as (_, shown):
            desk = Desk(shown[0], skins, shots)
            a = desk.window(xp.title_of(first))
            close_balloon(xs.wait_for("the hint of the opened pattern", balloons, 60)[0])
            lap("started")
            greyed_bead(desk, shots)
            palette_tips(desk, shots)
            lap("greyed tool and tips")
            follows_after_wheel(desk, a, shots)
            lap("wheel")
            paste_as_selection(desk, a, shots)
            lap("paste")
            redo_placed_text(desk, a, shots)
            lap("redo of a placed text")
            specialty_and_settings(desk, a, fabric, shots)
            lap("specialty panel and settings")
            available_colours(desk, a, shots)
            lap("available colours")
            known = xs.ids_of_class()
            subprocess.run([program, second], env=env, timeout=60, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            b = desk.window(xp.title_of(second))
            for balloon in xs.wait_for("the hint of the second pattern", lambda: balloons(known), 60):
                close_balloon(balloon)
            # On the pattern handed over (the active one), then on the first.
            library_after_escape(desk, b, a, shots)
            activate(a)
            library_after_escape(desk, a, b, shots)
            lap("library lists")
            activate(a)
            save_as(desk, a, os.path.dirname(first), shots)
            lap("save as")


def main():
    xs.drive(__file__, TOOLS, lambda a: run(*a[1:8]), screen_memory=True)


if __name__ == "__main__":
    main()
