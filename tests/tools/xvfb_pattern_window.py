#!/usr/bin/env python3
"""Drives the built editor's pattern window under a real X server (Xvfb).

  xvfb_pattern_window.py show PROGRAM PATTERN SHOTS_DIR TITLE
      starts the editor in a fresh user tree with PATTERN on its command
      line, waits for the pattern window (named TITLE), takes a screenshot
      (SHOTS_DIR/pattern_window.png), turns the mouse wheel over its canvas
      twice, takes a second screenshot (pattern_window_zoomed.png) and checks
      that the window's picture changed, closes the pattern window with its
      close box, then the main window, and checks that the editor ended
      cleanly without a warning from the pattern window.
  xvfb_pattern_window.py crash PROGRAM PATTERN TITLE
      starts the editor with PATTERN, changes the pattern (a click on the
      horizontal ruler adds a marker), waits for the window's recovery copy
      (written every 90 seconds while the pattern has unsaved changes), kills
      the editor and checks that the copy survived whole: the archiver opens
      it and the independent decoder reads its content with the new marker.

Exits 77 when xvfb-run, xdotool, xwd or xwininfo is missing (the caller skips). Runs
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
    """Left and top on the screen, width and height of a window (also of a
    window that lies inside another one)."""
    out = subprocess.run(["xwininfo", "-id", wid], stdout=subprocess.PIPE, text=True, check=True).stdout
    g = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            g[key.strip()] = value.strip()
    return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]), int(g["Width"]),
            int(g["Height"]))


def session(program, pattern, shots, title):
    root = tempfile.mkdtemp(prefix="tm-xvfb-pw-")
    try:
        env, _ = xs.user_tree(root)
        editor = subprocess.Popen([program, pattern], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        main = xs.wait_for("the main window", lambda: xs.visible(xs.MAIN_TITLE), 120)[0]
        window = xs.wait_for("the pattern window", lambda: xs.visible(title), 120)[0]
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
        # A busy machine may take a while to draw the new view.
        xs.wait_for("the wheel to change the pattern window's picture", lambda: window_picture(window) != before, 30)
        time.sleep(0.5)
        xs.screenshot(os.path.join(shots, "pattern_window_zoomed.png"))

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


def crash(program, pattern, title):
    root = tempfile.mkdtemp(prefix="tm-xvfb-crash-")
    try:
        env, _ = xs.user_tree(root)
        editor = subprocess.Popen([program, pattern], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            xs.wait_for("the main window", lambda: xs.visible(xs.MAIN_TITLE), 120)
            window = xs.wait_for("the pattern window", lambda: xs.visible(title), 120)[0]
            time.sleep(1.0)
            # The horizontal ruler lies 390 twips (26 pixels) below the window's top.
            x, y, w, _ = geometry(window)
            xs.xdotool("mousemove", "--sync", str(x + w // 2), str(y + 30))
            xs.xdotool("click", "1")

            def copies():
                found = []
                for base, _, files in os.walk(root):
                    found += [os.path.join(base, f) for f in files if f.endswith(".kxbpt")]
                return found
            copy = xs.wait_for("the recovery copy", copies, 150)[0]
            time.sleep(1.0)
        finally:
            editor.kill()
            editor.wait()
        data = open(copy, "rb").read()
        if data[:17] != b"Threadmoor editor" or data[21:31] != b"COMPRESSED":
            raise SystemExit("the recovery copy is no pattern file: %r" % data[:40])
        work = os.path.join(root, "check")
        os.makedirs(work)
        with open(os.path.join(work, "copy.7z"), "wb") as f:
            f.write(data[31:])
        subprocess.run(["7zz", "x", "-y", "-o" + work, os.path.join(work, "copy.7z")], check=True,
                       stdout=subprocess.DEVNULL)
        out = subprocess.run([sys.executable, os.path.join(HERE, "kxpat_decode.py"), "decode",
                              os.path.join(work, "Content.tmp")], stdout=subprocess.PIPE, text=True)
        if out.returncode != 0:
            raise SystemExit("the decoder refused the recovery copy:\n" + out.stdout)
        import json
        content = json.loads(out.stdout)

        def markers(node):
            if isinstance(node, dict):
                for k, v in node.items():
                    if k == "Markers" and isinstance(v, list):
                        yield from v
                    else:
                        yield from markers(v)
            elif isinstance(node, list):
                for v in node:
                    yield from markers(v)
        # The click on the horizontal ruler made a column marker (kind 2).
        if not any(m.get("Kind") == 2 for m in markers(content)):
            raise SystemExit("the recovery copy holds no column marker:\n" + out.stdout[:2000])
        print("recovery copy %s survived the kill" % os.path.basename(copy))
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    if sys.argv[1] == "--inner":
        if sys.argv[2] == "crash":
            crash(*sys.argv[3:6])
        else:
            session(*sys.argv[3:7])
        return
    if not all(shutil.which(p) for p in ("xvfb-run", "xdotool", "xwd", "xwininfo")):
        sys.exit(SKIP)
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, os.path.abspath(__file__), "--inner"]
    sys.exit(subprocess.run(cmd + sys.argv[1:]).returncode)


if __name__ == "__main__":
    main()
