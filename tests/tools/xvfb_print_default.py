#!/usr/bin/env python3
"""File > Print of a pattern in the built editor under an X server (Xvfb)
with a window manager (openbox), every choice of the print dialog left as it
comes: the pattern opens in the view a new user gets, the dialog's printer
on a machine without printers is the "PDF file" printer, and Print asks for
the file.

  xvfb_print_default.py PROGRAM PATTERN OUT_PDF SHOTS_DIR

Pictures of the pattern window, the dialog and the screen after printing go
to SHOTS_DIR (xvfb-print-default-*.png). The caller checks the PDF.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or openbox is missing.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_pattern_window as xp  # noqa: E402
import xvfb_print as xpr  # noqa: E402

TW = 15.0  # twips per pixel


def session(program, pattern, out_pdf, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-print-default-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-print-default-", settle=1.0) as root:
        env, _user = xs.user_tree(root)
        with xs.editor([program, pattern], env, os.path.join(root, "editor.log"),
                       failed_shot=shot("failed.png")) as editor:
            main_id = xs.main_window()
            window = xp.pattern_window_up(main_id, pattern)[0]
            xs.screenshot_window(window, shot("window.png"))

            # File > Print... (the eighth line of the File menu).
            known = xs.ids_of_class()
            xp.menu_pick(main_id, 19, 7, shot("file-menu.png"))
            dlg = xp.dialog_titled("Print - ", known)
            xs.settle()
            xs.screenshot_window(dlg, shot("dialog.png"))
            dx, dy, _dw, _dh = xs.geometry(dlg)

            # Print: the right one of the two buttons at the bottom middle.
            known = xs.ids_of_class()
            xpr.click(dx + (12015 / 2 + 150) / TW + 40, dy + (7020 - 450) / TW + 10)
            save = xp.new_window(known, "the save dialog", 60, 300)
            xs.settle()
            xs.xdotool("windowactivate", "--sync", save)
            xs.settle()
            xs.xdotool("key", "ctrl+a")
            xs.xdotool("type", "--delay", "20", out_pdf)
            xs.xdotool("key", "Return")
            xs.wait_for("the printed file", lambda: os.path.exists(out_pdf) and os.path.getsize(out_pdf) > 1000, 120)
            xs.settle()
            xs.screenshot(shot("after.png"))
            if editor.poll() is not None:
                raise SystemExit("the editor ended while printing")
            print("printed %s (%d bytes)" % (out_pdf, os.path.getsize(out_pdf)))


def main():
    xs.drive(__file__, xs.TOOLS + ("openbox",), lambda a: session(*a[:4]))


if __name__ == "__main__":
    main()
