#!/usr/bin/env python3
"""What a user reads in the built editor under an X server (Xvfb) with a
window manager (openbox), reached from the menus and keys.

  xvfb_user_texts.py PROGRAM SAMPLE ROSE SHOTS_DIR

SAMPLE is the Strawberry sample; ROSE a pattern whose first pen is the
thread "DMC 150 Dusty Rose Ultra Very Dark". The session
  - opens a copy of the sample, then a read-only copy of it (handed over by
    a second start): the read-only notice, and two windows whose titles
    differ, the read-only one marked; the Window menu lists both
    (texts-window-menu.png);
  - stitches in the active window, takes it back with Ctrl+Z, and gives it
    back with Edit > Redo (texts-edit-menu.png), then again with Ctrl+Y;
  - opens Edit > Pattern properties...: a dialog titled "Pattern properties"
    (texts-properties.png), left with Escape;
  - opens ROSE and Edit > Palette > Show colour properties
    (texts-colour-props.png);
  - prints through File > Print to the PDF-file printer into a folder on a
    full disk (a small memory file system, where the machine lets the
    driver make one): the notice of the failure is wide enough for its
    caption (texts-print-failed.png, the screen), and no file is left.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or openbox is missing.
"""
import os
import shutil
import stat
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_pattern_window as xp  # noqa: E402

TW = 15.0  # twips per pixel
MENU_FILE, MENU_EDIT = 19, 57
# Lines of the menus (separators are none).
FILE_PRINT = 7
EDIT_REDO, EDIT_PALETTE, EDIT_PROPERTIES = 1, 7, 14
PALETTE_PROPERTIES = 1
READ_ONLY = "(read-only)"


def names():
    """The names of the visible windows of the editor."""
    out = []
    for w in xs.ids_of_class():
        r = subprocess.run(["xdotool", "getwindowname", w], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           text=True)
        out.append(r.stdout.strip())
    return out


def canvas_point(window):
    """A point of the sample's fabric, up and left of the strawberry."""
    x, y, w, h = xs.geometry(window)
    return x + w // 4, y + (h * 3) // 10


def cell_at(window, x, y):
    """The pixels of the window around the screen point (x, y): the cell
    stitched there (the window's other parts follow the pointer)."""
    wx, wy, _, _ = xs.geometry(window)
    # The pointer away from the canvas (its cell marker off the cell).
    mx, my, mw, _ = xs.geometry(xs.main_window())
    xs.move(mx + mw - 200, my + 10)
    _, _, rows = xp.window_picture(window)
    px, py = x - wx, y - wy
    return b"".join(bytes(rows[r][3 * (px - 3):3 * (px + 4)]) for r in range(py - 3, py + 4))


def full_disk(root):
    """A folder on a memory file system of 256 KB, filled up; None where the
    machine does not let the driver mount one."""
    folder = os.path.join(root, "full")
    os.makedirs(folder, exist_ok=True)
    if os.geteuid() != 0 or not shutil.which("mount"):
        return None
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", folder], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    if r.returncode != 0:
        return None
    try:
        with open(os.path.join(folder, "filler"), "wb") as f:
            while True:
                f.write(b"\0" * 4096)
                f.flush()
    except OSError:
        pass
    return folder


def session(program, sample, rose, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "texts-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-texts-", settle=1.0) as root:
        env, _user = xs.user_tree(root)
        for d in ("work", "kept"):
            os.makedirs(os.path.join(root, d), exist_ok=True)
        first = os.path.join(root, "work", "Strawberry.kxpat")
        kept = os.path.join(root, "kept", "Strawberry.kxpat")
        shutil.copyfile(sample, first)
        shutil.copyfile(sample, kept)
        os.chmod(kept, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        disk = full_disk(root)
        try:
            with xs.editor([program, first], env, os.path.join(root, "editor.log"),
                           failed_shot=shot("failed.png")) as editor:
                main_id = xs.main_window()
                plain = xs.wait_for("the sample's window",
                                    lambda: [i for i in xp.visible_like("Strawberry") if i != main_id], 120)[0]
                xp.dismiss_hint()
                xs.xdotool("windowsize", "--sync", main_id, "1100", "820")
                xs.settle()

                # The read-only copy, handed over by a second start.
                subprocess.run([program, kept], env=env, timeout=60, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                xp.message_shown("the read-only file", shots, "texts-read-only-notice.png")
                marked = xs.wait_for("the read-only window",
                                     lambda: [i for i in xp.visible_like(READ_ONLY) if i != main_id], 60)[0]
                xp.dismiss_hint()
                both = [n for n in names() if "Strawberry" in n]
                if not any(READ_ONLY in n for n in both) or not any(READ_ONLY not in n for n in both):
                    raise SystemExit("the two windows are not told apart: %s" % both)
                print("window titles: %s" % sorted(set(both)))
                # Window > lists both (screen picture of the menu).
                known = xs.ids_of_class()
                mx, my, mw, _ = xs.geometry(main_id)
                xs.xdotool("mousemove", "--sync", str(mx + 18), str(my + 10))
                xs.xdotool("click", "1")
                xs.settle()
                xs.xdotool("key", "Left", "Left")   # File > Help > Window
                menu = xs.wait_for("the Window menu",
                                   lambda: [i for i in xs.ids_of_class() - known if xs.geometry(i)[3] > 60], 30)[0]
                lines = xp.menu_lines(menu, 7)
                xs.screenshot_window(menu, shot("window-menu.png"))
                if len(lines) < 7:
                    raise SystemExit("the Window menu shows %d lines, not the 5 commands and 2 windows" % len(lines))
                xs.xdotool("key", "Escape", "Escape")
                xs.settle()

                # A stitch, Ctrl+Z, Edit > Redo, Ctrl+Z, Ctrl+Y.
                x, y = canvas_point(marked)
                fabric = cell_at(marked, x, y)
                xs.click(x, y)
                xs.wait_for("the stitch", lambda: cell_at(marked, x, y) != fabric, 30)
                xs.settle()
                stitched = cell_at(marked, x, y)
                xs.key("ctrl+z")
                xs.wait_for("the undo", lambda: cell_at(marked, x, y) == fabric, 30)
                xp.menu_pick(main_id, MENU_EDIT, EDIT_REDO, shot("edit-menu.png"))
                xs.wait_for("Edit > Redo to give the stitch back", lambda: cell_at(marked, x, y) == stitched, 30)
                print("Edit > Redo gave the stitch back")
                xs.key("ctrl+z")
                xs.wait_for("the second undo", lambda: cell_at(marked, x, y) == fabric, 30)
                xs.key("ctrl+y")
                xs.wait_for("Ctrl+Y to give the stitch back", lambda: cell_at(marked, x, y) == stitched, 30)
                print("Ctrl+Y gave the stitch back")

                # Edit > Pattern properties...
                xp.menu_pick(main_id, MENU_EDIT, EDIT_PROPERTIES, shot("edit-menu-2.png"))
                props = xs.wait_for("the dialog titled Pattern properties", lambda: xs.visible("Pattern properties"),
                                    30)[0]
                xs.settle()
                xs.screenshot(shot("properties.png"))
                if xs.visible("New pattern"):
                    raise SystemExit("Pattern properties opened a dialog titled New pattern")
                xs.xdotool("windowfocus", "--sync", props)
                xs.key("Escape")
                xs.wait_for("the properties to close", lambda: not xs.visible("Pattern properties"), 30)
                print("Edit > Pattern properties... opened \"Pattern properties\"")

                # The pattern with the long thread name: its colour properties.
                subprocess.run([program, rose], env=env, timeout=60, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                rose_window = xs.wait_for("the rose pattern",
                                          lambda: [i for i in xp.visible_like(xp.title_of(rose)) if i != main_id],
                                          60)[0]
                xp.dismiss_hint()
                x0 = xs.geometry(rose_window)[0]
                known = xs.ids_of_class()
                xp.menu_pick(main_id, MENU_EDIT, EDIT_PALETTE, shot("edit-menu-3.png"))
                # The palette list opens right of the Edit menu.
                sub = xs.wait_for("the palette menu", lambda: sorted(
                    [i for i in xs.ids_of_class() - known if xs.geometry(i)[3] > 60],
                    key=lambda i: xs.geometry(i)[0])[1:], 30)[-1]
                lines = xp.menu_lines(sub, PALETTE_PROPERTIES + 1)
                sx, sy, sw, _ = xs.geometry(sub)
                xs.click(sx + sw // 3, sy + (lines[PALETTE_PROPERTIES][0] + lines[PALETTE_PROPERTIES][1]) // 2)
                xs.settle("the colour properties to open")
                xs.screenshot(shot("colour-props.png"))
                print("colour properties shown (the rose window moved from %d to %d)"
                      % (x0, xs.geometry(rose_window)[0]))

                # File > Print into the full disk.
                if disk is None:
                    print("no memory file system here: the full disk is not tried")
                    return
                target = os.path.join(disk, "Strawberry.pdf")
                known = xs.ids_of_class()
                xp.menu_pick(main_id, MENU_FILE, FILE_PRINT, shot("file-menu.png"))
                dlg = xp.dialog_titled("Print - ", known)
                xs.settle()
                dx, dy, _, _ = xs.geometry(dlg)
                known = xs.ids_of_class()
                xs.click(int(dx + (12015 / 2 + 150) / TW + 40), int(dy + (7020 - 450) / TW + 10))
                save = xp.new_window(known, "the save dialog", 60, 300)
                xs.settle()
                xs.xdotool("windowactivate", "--sync", save)
                xs.settle()
                xs.key("ctrl+a")
                xs.xdotool("type", "--delay", "20", target)
                xs.key("Return")
                box = xs.wait_for("the notice of the failed print", lambda: xs.visible("Please note this"), 120)[0]
                xs.settle()
                xs.still_picture(box, "the notice to be drawn")
                xs.screenshot_window(box, shot("print-failed-notice.png"))
                xs.screenshot(shot("print-failed.png"))
                bw = xs.geometry(box)[2]
                if bw < 300:
                    raise SystemExit("the notice of the failed print is %d pixels wide" % bw)
                xs.xdotool("windowfocus", "--sync", box)
                xs.key("Return")
                xs.wait_for("the notice to close", lambda: not xs.visible("Please note this"), 30)
                left = [f for f in os.listdir(disk) if f != "filler"]
                if left:
                    raise SystemExit("the failed print left %s" % left)
                print("the failed print was told in a notice %d pixels wide and left no file" % bw)
                if editor.poll() is not None:
                    raise SystemExit("the editor ended")
        finally:
            if disk is not None:
                subprocess.run(["umount", "-l", disk], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    xs.drive(__file__, xs.TOOLS + ("openbox",), lambda a: session(*a[:4]))


if __name__ == "__main__":
    main()
