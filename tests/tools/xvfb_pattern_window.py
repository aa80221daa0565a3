#!/usr/bin/env python3
"""Drives the built editor's pattern window under a real X server (Xvfb).

  xvfb_pattern_window.py PROGRAM PATTERN SHOTS_DIR TITLE
      starts the editor in a fresh user tree with PATTERN on its command
      line, waits for the pattern window (named TITLE), takes a screenshot
      (SHOTS_DIR/pattern_window.png), turns the mouse wheel over its canvas
      twice, takes a second screenshot (pattern_window_zoomed.png) and checks
      that the window's picture changed, closes the pattern window with its
      close box, then the main window, and checks that the editor ended
      cleanly without a warning from the pattern window.

Exits 77 when xvfb-run, xdotool or xwd is missing (the caller skips). Runs
itself again inside xvfb-run; the inner run has --inner as its first argument.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402  (the shared X helpers)
import xwd_to_png  # noqa: E402

SKIP = 77


def window_picture(wid):
    """The window's pixels as rows of RGB bytes (xwd of that window)."""
    dump = subprocess.run(["xwd", "-id", wid, "-silent"], stdout=subprocess.PIPE, check=True).stdout
    return xwd_to_png.read_xwd(dump)


def geometry(wid):
    out = xs.xdotool("getwindowgeometry", "--shell", wid)
    g = dict(line.split("=", 1) for line in out if "=" in line)
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def session(program, pattern, shots, title):
    root = tempfile.mkdtemp(prefix="tm-xvfb-pw-")
    try:
        env, _ = xs.user_tree(root)
        editor = subprocess.Popen([program, pattern], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        main = xs.wait_for("the main window", lambda: xs.visible(xs.MAIN_TITLE), 60)[0]
        window = xs.wait_for("the pattern window", lambda: xs.visible(title), 60)[0]
        time.sleep(1.0)  # the first ticks draw the buttons
        os.makedirs(shots, exist_ok=True)
        xs.screenshot(os.path.join(shots, "pattern_window.png"))
        before = window_picture(window)

        # Two wheel turns away from the user over the canvas zoom in.
        x, y, w, h = geometry(window)
        xs.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        for _ in range(2):
            xs.xdotool("click", "4")
            time.sleep(0.4)
        time.sleep(0.5)
        xs.screenshot(os.path.join(shots, "pattern_window_zoomed.png"))
        after = window_picture(window)
        if before == after:
            raise SystemExit("the wheel did not change the pattern window's picture")

        # The close box of the unchanged pattern window closes it at once.
        subprocess.run([sys.executable, os.path.join(HERE, "x11_close.py"), window], check=True, env=os.environ)
        xs.wait_for("the pattern window to close", lambda: not xs.visible(title), 30)
        subprocess.run([sys.executable, os.path.join(HERE, "x11_close.py"), main], check=True, env=os.environ)
        try:
            rc = editor.wait(timeout=60)
        except subprocess.TimeoutExpired:
            editor.kill()
            raise SystemExit("the editor did not end after its close box")
        log = editor.stderr.read().decode("utf-8", "replace")
        if rc != 0:
            raise SystemExit("the editor ended with %d:\n%s" % (rc, log))
        if "Pattern window," in log or "could not be shown" in log:
            raise SystemExit("the pattern window reported a fault:\n" + log)
        print("pattern window shown, zoomed by the wheel and closed")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    if sys.argv[1] == "--inner":
        session(*sys.argv[2:6])
        return
    if not shutil.which("xvfb-run") or not shutil.which("xdotool") or not shutil.which("xwd"):
        sys.exit(SKIP)
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, os.path.abspath(__file__), "--inner"]
    sys.exit(subprocess.run(cmd + sys.argv[1:]).returncode)


if __name__ == "__main__":
    main()
