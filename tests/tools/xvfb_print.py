#!/usr/bin/env python3
"""File > Print in the built editor under an X server (Xvfb) with a window
manager (openbox), as a user meets it.

  xvfb_print.py PROGRAM PATTERN OUT_PDF SHOTS_DIR

PATTERN is a 30 x 20 pattern: red cells on its left half, blue cells on its
right half. The session opens it, picks File > Print, sees the print dialog
(its printer list offers the "PDF file" printer on a machine without
printers), chooses two pages across so that the page map shows two sheets,
ticks "Print colour palette", presses Print, types OUT_PDF into the save
dialog and waits for the file. Pictures of the dialog before and after the
change go to SHOTS_DIR (xvfb-print-*.png). The caller checks the PDF.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or openbox is missing.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_pattern_window as xp  # noqa: E402

TW = 15.0  # twips per pixel


def click(x, y):
    xs.click(x, y)


def session(program, pattern, out_pdf, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-print-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-print-", settle=1.0) as root:
        env, user = xs.user_tree(root)
        with xs.editor([program, pattern], env, os.path.join(root, "editor.log"),
                       failed_shot=shot("failed.png")) as editor:
            main_id = xs.main_window()
            xp.pattern_window_up(main_id, pattern)

            # File > Print... (the eighth line of the File menu).
            known = xs.ids_of_class()
            xp.menu_pick(main_id, 19, 7, shot("file-menu.png"))
            dlg = xp.dialog_titled("Print - ", known)
            xs.settle()
            xs.screenshot_window(dlg, shot("dialog.png"))
            dx, dy, dw, dh = xs.geometry(dlg)

            # Pages across: open the list and take its second entry.
            click(dx + 2700 / TW + 20, dy + 1620 / TW + 10)
            xs.xdotool("key", "Down")
            xs.xdotool("key", "Return")
            xs.settle()
            # "Print colour palette".
            click(dx + 2700 / TW + 8, dy + 3945 / TW + 9)
            xs.screenshot_window(dlg, shot("two-pages.png"))

            # Print: the right one of the two buttons at the bottom middle.
            known = xs.ids_of_class()
            click(dx + (12015 / 2 + 150) / TW + 40, dy + (7020 - 450) / TW + 10)
            save = xp.new_window(known, "the save dialog", 60, 300)
            xs.settle()
            xs.screenshot_window(save, shot("save-dialog.png"))
            xs.xdotool("windowactivate", "--sync", save)
            xs.settle()
            xs.xdotool("key", "ctrl+a")
            xs.xdotool("type", "--delay", "20", out_pdf)
            xs.xdotool("key", "Return")
            xs.wait_for("the printed file", lambda: os.path.exists(out_pdf) and os.path.getsize(out_pdf) > 1000, 120)
            # The work file is gone once the file is in place.
            xs.settle("the editor to finish the print")
            xs.within(lambda: not [f for f in os.listdir(os.path.dirname(out_pdf)) if f.endswith(".saving")], 30)
            left = [f for f in os.listdir(os.path.dirname(out_pdf)) if f.endswith(".saving")]
            if left:
                raise SystemExit("work files left beside the PDF: %s" % left)
            xs.screenshot(shot("after.png"))
            if editor.poll() is not None:
                raise SystemExit("the editor ended while printing")
            print("printed %s (%d bytes)" % (out_pdf, os.path.getsize(out_pdf)))


def main():
    xs.drive(__file__, xs.TOOLS + ("openbox",), lambda a: session(*a[:4]))


if __name__ == "__main__":
    main()
