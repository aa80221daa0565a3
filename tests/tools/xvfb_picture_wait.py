#!/usr/bin/env python3
"""The wait for a slow outside picture, in the built editor under a real X
server (Xvfb) with a window manager (openbox).

  xvfb_picture_wait.py PROGRAM SHOTS_DIR SLOW_PICTURE

SLOW_PICTURE is a valid picture on which the picture library's decoder works
for seconds (a TIFF of some 100 million pixels in planes, a strip a row).
After the start-up dialog it is opened with File > Open... (the menu, then
its path typed into the open dialog):
  - the wait window comes, named by the picture, with its text and its
    Cancel button (on the screen as a monitor shows it, the server's screen
    memory), while the main window stays painted;
  - a click on Cancel closes it at once, and the notice that the picture was
    not read comes (closed with Return); the editor keeps running and its
    File menu opens again.
Every wait is on a condition: a window shown or gone, a picture that holds
what is looked for, two readings of a picture that agree.
Screenshots: xvfb-picture-wait-*.png in SHOTS_DIR.

Exits 77 when a tool it needs is missing (the caller skips). Runs itself
again inside xvfb-run; the inner run has --inner as its first argument.
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_pattern_window as xp  # noqa: E402
import xvfb_damaged_underlay as xdu  # noqa: E402

TOOLS = xs.TOOLS + ("openbox",)
NOTICE = "Please note this"


def colours(wid):
    """The number of distinct colours in a window's picture (every fourth
    pixel of every fourth row)."""
    _, _, rows = xp.window_picture(wid)
    seen = set()
    for row in rows[::4]:
        for x in range(0, len(row) - 2, 12):
            seen.add(row[x:x + 3])
    return len(seen)


def run(program, shots, slow):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-picture-wait-" + name)  # noqa: E731
    name = os.path.basename(slow)
    with xs.desktop("tm-xvfb-picture-wait-") as root:
        env, _ = xs.user_tree(root)
        log = os.path.join(root, "editor.log")
        with xs.started_editor([program], env, log, failed_shot=shot("failed.png")) as (editor, shown):
            main = shown[0]
            welcome = xs.wait_for("the welcome page", lambda: xs.visible("Welcome"), 60)[0]

            def dialogs():
                return [w for w in xs.ids_of_class() if w not in (main, welcome) and xs.geometry(w)[3] > 80]
            dialog = xs.wait_for("the start-up dialog", dialogs, 60)[0]
            xs.xdotool("windowactivate", "--sync", dialog)
            xs.xdotool("key", "Escape")
            xs.wait_for("the start-up dialog to close", lambda: not dialogs(), 30)

            # File > Open of the slow picture: its wait window comes.
            xdu.open_from_file_menu(main, slow, shot)
            asked = time.monotonic()
            wait = xs.wait_for("the wait window", lambda: xs.visible(name), 30)[0]
            came = time.monotonic() - asked

            def drawn():
                w, h, rows = xp.window_picture(wait)
                bands = xp.ink_bands(w, h, rows)
                return bands if len(bands) >= 2 else None
            bands = xs.wait_for("the wait window's text and button", xdu.settled(drawn), 30)

            def on_screen():
                # The wait window's place on the screen as a monitor shows it
                # (the server's screen memory): its text and its button too.
                x, y, w, h = xs.geometry(wait)
                _, _, rows = xs.screen_picture()
                part = [row[3 * x:3 * (x + w)] for row in rows[y:y + h]]
                return len(xp.ink_bands(w, h, part)) >= 2
            xs.wait_for("the wait window drawn on the screen", on_screen, 30)
            # The main window is painted meanwhile, not left blank.
            painted = xs.wait_for("the main window painted under the wait",
                                  lambda: colours(main) if colours(main) > 8 else 0, 30)
            xs.screenshot(shot("screen.png"))
            xs.screenshot_window(wait, shot("window.png"))
            xs.screenshot_window(main, shot("main.png"))

            # Cancel: the lowest band of ink is the button.
            x, y, w, _ = xs.geometry(wait)
            top, bottom = bands[-1]
            xs.xdotool("mousemove", "--sync", str(x + w // 2), str(y + (top + bottom) // 2))
            clicked = time.monotonic()
            xs.xdotool("click", "1")
            xs.wait_for("the wait window to close", lambda: not xs.visible(name), 30)
            box = xs.wait_for("the notice of the picture not read", lambda: xs.visible(NOTICE), 30)[0]
            ended = time.monotonic() - clicked
            xs.wait_for("the notice drawn", xdu.settled(lambda: xdu.count(box, (0, 0, 0), 90)), 30)
            xs.screenshot_window(box, shot("notice.png"))
            xs.xdotool("windowactivate", "--sync", box)
            xs.xdotool("key", "Return")
            xs.wait_for("the notice to close", lambda: not xs.visible(NOTICE), 30)
            if editor.poll() is not None:
                raise SystemExit("the editor ended after the cancelled picture")

            # The editor goes on: its File menu opens again.
            mx, my, _, _ = xs.geometry(main)
            xs.xdotool("windowactivate", "--sync", main)
            known = xs.ids_of_class()
            xs.xdotool("mousemove", "--sync", str(mx + 19), str(my + 10))
            xs.xdotool("click", "1")
            popup = xs.wait_for("the File menu again",
                                lambda: [i for i in xs.ids_of_class() - known if xs.geometry(i)[3] > 60], 30)[0]
            xs.screenshot_window(popup, shot("file-menu-after.png"))
            xs.xdotool("key", "Escape")
            print("wait window after %.2f s (the dialog's close to the window), %d colours in the main window; "
                  "the notice %.2f s after Cancel" % (came, painted, ended))
            print("the wait window showed and its Cancel ended the reading")


def main():
    xs.drive(__file__, TOOLS, lambda a: run(*a[:3]), screen_memory=True)


if __name__ == "__main__":
    main()
