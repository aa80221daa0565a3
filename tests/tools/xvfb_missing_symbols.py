#!/usr/bin/env python3
"""File > Create PDF sheet in black and white, in the built editor under an
X server (Xvfb) with a window manager (openbox), for a pattern whose
colours have no symbols.

  xvfb_missing_symbols.py PROGRAM PATTERN OUT_PDF SHOTS_DIR

PATTERN is a pattern of two colours without symbols. The session opens it,
picks File > Create PDF sheet..., chooses "Black and white", presses Accept,
sees the question that says the colours have no symbol (its picture goes to
SHOTS_DIR/xvfb-missing-symbols-question.png), confirms it with Return, types
OUT_PDF into the save dialog and waits for the file. The caller checks the
file and looks at the picture.

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or openbox is missing.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_pattern_window as xp  # noqa: E402

TW = 15.0  # twips per pixel


def session(program, pattern, out_pdf, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-missing-symbols-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-symbols-", settle=1.0) as root:
        env, user = xs.user_tree(root)
        with xs.editor([program, pattern], env, os.path.join(root, "editor.log"),
                       failed_shot=shot("failed.png")) as editor:
            main_id = xs.main_window()
            xp.pattern_window_up(main_id, pattern)

            # File > Create PDF sheet... (the tenth line of the File menu).
            known = xs.ids_of_class()
            xp.menu_pick(main_id, 19, 9, shot("file-menu.png"))
            dlg = xp.dialog_titled("Create PDF sheet", known)
            xs.settle()
            dx, dy, dw, dh = xs.geometry(dlg)
            # "Black and white", then Accept.
            xs.click(dx + 3300 / TW + 8, dy + 3900 / TW + 8)
            xs.screenshot_window(dlg, shot("dialog.png"))
            known = xs.ids_of_class()
            xs.click(dx + (5265 / 2 + 150) / TW + 40, dy + (5970 - 480) / TW + 11)

            # The question, before anything is written.
            question = xp.dialog_titled("Confirm action", known)
            xs.settle()
            xs.screenshot_window(question, shot("question.png"))
            if os.path.exists(out_pdf):
                raise SystemExit("the sheet was written before the question")
            known = xs.ids_of_class()
            xs.xdotool("windowactivate", "--sync", question)
            xs.key("Return")

            save = xp.new_window(known, "the save dialog", 60, 300)
            xs.settle()
            xs.xdotool("windowactivate", "--sync", save)
            xs.settle()
            xs.xdotool("key", "ctrl+a")
            xs.xdotool("type", "--delay", "20", out_pdf)
            xs.xdotool("key", "Return")
            xs.wait_for("the sheet", lambda: os.path.exists(out_pdf) and os.path.getsize(out_pdf) > 1000, 120)
            xs.settle("the editor to finish the sheet")
            xs.screenshot(shot("after.png"))
            if editor.poll() is not None:
                raise SystemExit("the editor ended while writing the sheet")
            print("written %s (%d bytes)" % (out_pdf, os.path.getsize(out_pdf)))


def main():
    xs.drive(__file__, xs.TOOLS + ("openbox",), lambda a: session(*a[:4]))


if __name__ == "__main__":
    main()
