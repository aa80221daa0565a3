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

  xvfb_pattern_window.py journey PROGRAM FIRST SECOND DAMAGED FOREIGN SHOTS_DIR
      the road of a user from file to screen and back: starts the editor with
      FIRST on its command line, opens SECOND through a second start, zooms
      the second window in with two wheel turns, scrolls it with a click into
      its horizontal scroll bar, opens DAMAGED (a broken pattern file) and
      FOREIGN (a format no reader is built for yet) the same way and sees a
      message for each while both windows stay open, saves the second
      pattern under a new name through File > Save as, closes both windows
      with their close boxes and the main window with its own. Then the
      independent decoder reads the saved file (same size as SECOND) and the
      settings file lists FIRST, SECOND and the new name among the recent
      files. Screenshots: xvfb-journey-*.png in SHOTS_DIR.

Exits 77 when xvfb-run, xdotool, xwd or xwininfo is missing (the caller
skips). Runs under an X server of its own (xvfb_session.drive); with --inner
first it runs on the display it is given.
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402  (the shared X helpers)
import xwd_to_png  # noqa: E402



def window_picture(wid):
    """The window's pixels as rows of RGB bytes (xwd of that window)."""
    dump = xs.xwd_dump(wid)
    return xwd_to_png.read_xwd(dump)


def session(program, pattern, shots, title):
    with xs.desktop("tm-xvfb-pw-", wm=False) as root:
        env, _ = xs.user_tree(root)
        log_path = os.path.join(root, "editor.log")
        with xs.editor([program, pattern], env, log_path) as editor:
            main = xs.main_window()
            window = xs.wait_for("the pattern window", lambda: xs.visible(title), 120)[0]
            dismiss_hint()
            xs.settle()  # the first ticks draw the buttons
            os.makedirs(shots, exist_ok=True)
            xs.screenshot(os.path.join(shots, "pattern_window.png"))
            before = window_picture(window)

            # Two wheel turns away from the user over the canvas zoom in.
            x, y, w, h = xs.geometry(window)
            xs.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
            for _ in range(2):
                xs.xdotool("click", "4")
                xs.settle()
            # A busy machine may take a while to draw the new view.
            xs.wait_for("the wheel to change the pattern window's picture",
                        lambda: window_picture(window) != before, 30)
            xs.settle()
            xs.screenshot(os.path.join(shots, "pattern_window_zoomed.png"))

            # The close box of the unchanged pattern window closes it at once.
            xs.close_box(window)
            xs.wait_for("the pattern window to close", lambda: not xs.visible(title), 30)
            xs.close_box(main)
            rc = xs.ended(editor)
            if rc != 0:
                raise SystemExit("the editor ended with %d" % rc)
        log = open(log_path, encoding="utf-8", errors="replace").read()
        if "Pattern window," in log or "could not be shown" in log:
            raise SystemExit("the pattern window reported a fault:\n" + log)
        print("pattern window shown, zoomed by the wheel and closed")


def crash(program, pattern, title):
    with xs.desktop("tm-xvfb-crash-", wm=False) as root:
        env, _ = xs.user_tree(root)
        # The editor is killed when the steps are done.
        with xs.editor([program, pattern], env, os.path.join(root, "editor.log")):
            xs.wait_for("the main window", lambda: xs.visible(xs.MAIN_TITLE), 120)
            window = xs.wait_for("the pattern window", lambda: xs.visible(title), 120)[0]
            dismiss_hint()  # the hint after the open lies over the ruler
            xs.settle()
            # The horizontal ruler lies 390 twips (26 pixels) below the window's top.
            x, y, w, _ = xs.geometry(window)
            xs.xdotool("mousemove", "--sync", str(x + w // 2), str(y + 30))
            xs.xdotool("click", "1")

            def copies():
                found = []
                for base, _, files in os.walk(root):
                    found += [os.path.join(base, f) for f in files if f.endswith(".kxbpt")]
                return found
            copy = xs.wait_for("the recovery copy", copies, 150)[0]
            xs.file_written(copy, "the recovery copy")
        work = os.path.join(root, "check")
        os.makedirs(work)
        content = xs.read_pattern(copy, work, compressed=True, what="the recovery copy", archive="copy.7z")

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
            raise SystemExit("the recovery copy holds no column marker:\n" + json.dumps(content)[:2000])
        print("recovery copy %s survived the kill" % os.path.basename(copy))


def title_of(path):
    """The caption of a pattern window of an untitled pattern holds its
    file's name without folder and extension."""
    return os.path.splitext(os.path.basename(path))[0]


def visible_like(stem):
    """Ids of the visible windows whose name holds `stem`."""
    import re
    return xs.xdotool("search", "--onlyvisible", "--name", re.escape(stem))


def pattern_window_up(main_id, pattern, width=1100, height=820):
    """Waits for the window of the pattern opened from the command line,
    closes the first-start hint and sizes the main window; the ids of the
    pattern's windows."""
    title = title_of(pattern)
    windows = xs.wait_for("the pattern window",
                          lambda: [i for i in visible_like(title) if i != main_id], 120)
    dismiss_hint()
    xs.xdotool("windowsize", "--sync", main_id, str(width), str(height))
    xs.settle()
    return windows


def dialog_titled(prefix, known, timeout=60):
    """The first new window (not in `known`) whose title starts with
    `prefix` and which is wider than a message."""
    def found():
        out = []
        for w in xs.ids_of_class() - known:
            r = subprocess.run(["xdotool", "getwindowname", w], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
            if r.stdout.strip().startswith(prefix) and xs.geometry(w)[2] > 200:
                out.append(w)
        return out
    return xs.wait_for("the window " + prefix, found, timeout)[0]


def ink_bands(width, height, rows):
    """Runs of pixel rows of a picture that hold something else than its
    most common colour (the text lines of a menu; a separator is a thin
    run). Returns (top, bottom) pairs."""
    from collections import Counter
    counts = Counter()
    for row in rows[::3]:
        counts.update(row[i:i + 3] for i in range(0, len(row), 9))
    back = counts.most_common(1)[0][0]
    inked = []
    for y in range(height):
        row = rows[y]
        hit = False
        for x in range(6, width - 6):
            px = row[3 * x:3 * x + 3]
            if sum(abs(a - b) for a, b in zip(px, back)) > 90:
                hit = True
                break
        inked.append(hit)
    bands, start = [], None
    for y, hit in enumerate(inked + [False]):
        if hit and start is None:
            start = y
        elif not hit and start is not None:
            bands.append((start, y - 1))
            start = None
    return bands


def hint_windows():
    """The instant-help hint balloons shown: small top-level windows of the
    editor without a caption of their own."""
    found = []
    for wid in xs.xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt"):
        out = subprocess.run(["xwininfo", "-id", wid], stdout=subprocess.PIPE, text=True).stdout
        g = {}
        for line in out.splitlines():
            if ":" in line:
                key, value = line.split(":", 1)
                g[key.strip()] = value.strip()
        try:
            top_level = g["Absolute upper-left X"] == g["Relative upper-left X"]
            if top_level and int(g["Height"]) < 200 and out.split("\n")[1].rstrip().endswith('"ThreadmoorEdt"'):
                found.append(wid)
        except (KeyError, ValueError, IndexError):
            continue
    return found


def check_hint_on_screen(hint):
    """The grown balloon as the screen shows it: drawn as its own picture is
    (its background and text), not a dark box. Only where the server keeps
    its screen memory (run_inner): a grab of the root window may show a
    freshly mapped balloon dark although the screen holds it drawn."""
    if not xs.screen_memory_kept():
        return
    x, y, w, h = xs.geometry(hint)
    ww, wh, wrows = window_picture(hint)
    sw, sh, srows = xs.screen_picture()
    total = same = dark = 0
    for j in range(min(h, wh)):
        if not 0 <= y + j < sh:
            continue
        for i in range(min(w, ww)):
            if not 0 <= x + i < sw:
                continue
            own = wrows[j][3 * i:3 * i + 3]
            shown = srows[y + j][3 * (x + i):3 * (x + i) + 3]
            total += 1
            same += sum(abs(a - b) for a, b in zip(own, shown)) <= 30
            dark += max(shown) < 24
    if total == 0 or same < 0.9 * total or dark > 0.5 * total:
        raise SystemExit("the hint balloon at %d,%d (%dx%d) is not drawn on the screen: %d of %d pixels as its "
                         "own picture, %d dark" % (x, y, w, h, same, total, dark))


def dismiss_hint(path=None):
    """A hint that came up after an open is clicked away as a user does
    (its picture kept when a path is given)."""
    # The hint comes with the open, and grows to its size while the desktop
    # settles.
    xs.settle("the open to finish and its hint to grow")
    found = hint_windows()
    if not found:
        return
    hint = found[0]
    if path:
        xs.screenshot_window(hint, path)
    check_hint_on_screen(hint)
    x, y, _, _ = xs.geometry(hint)
    xs.xdotool("mousemove", "--sync", str(x + 6), str(y + 6))
    xs.xdotool("click", "1")
    xs.wait_for("the hint to go", lambda: hint not in hint_windows(), 10)


def menu_lines(popup, need):
    """The ink bands of an open menu's lines (separators are none): a loaded
    machine may still be laying the menu out and painting it, so its picture
    is read once the desktop is at rest, until it shows at least `need`
    lines or 30 seconds have passed."""
    deadline = time.monotonic() + 30
    while True:
        xs.settle("the menu to be drawn")
        mw, mh, mrows = window_picture(popup)
        now = [b for b in ink_bands(mw, mh, mrows) if b[1] - b[0] >= 5]
        if len(now) >= need or time.monotonic() > deadline:
            return now
        time.sleep(xs.POLL)


def menu_pick(main_id, title_dx, line, picture):
    """Opens the menu whose title lies title_dx pixels right of the main
    window's left edge in its menu bar and clicks its line `line` (0 the
    first; separators are no lines). The open menu's picture is kept."""
    mx, my, _, _ = xs.geometry(main_id)
    known = xs.ids_of_class()
    xs.xdotool("mousemove", "--sync", str(mx + title_dx), str(my + 10))
    xs.xdotool("click", "1")
    popup = xs.wait_for("the menu", lambda: [i for i in xs.ids_of_class() - known if xs.geometry(i)[3] > 60], 30)[0]
    lines = menu_lines(popup, line + 1)
    xs.screenshot_window(popup, picture)
    if len(lines) <= line:
        raise SystemExit("the menu shows %d lines, not %d" % (len(lines), line + 1))
    x, y, w, _ = xs.geometry(popup)
    xs.xdotool("mousemove", "--sync", str(x + w // 3), str(y + (lines[line][0] + lines[line][1]) // 2))
    xs.xdotool("click", "1")


def new_window(known, what, timeout=30, wide=0):
    """A window of the editor that was not among `known`."""
    return xs.wait_for(what, lambda: [i for i in xs.ids_of_class() - known if xs.geometry(i)[2] >= wide], timeout)[0]


def message_shown(what, shots, name):
    """Waits for the editor's message window, keeps its picture, closes it
    with Return and returns its text's picture path."""
    box = xs.wait_for("the message about " + what, lambda: xs.visible("Please note this"), 60)[0]
    xs.settle()
    path = os.path.join(shots, name)
    xs.screenshot_window(box, path)
    xs.xdotool("windowfocus", "--sync", box)
    xs.xdotool("key", "Return")
    xs.wait_for("the message about %s to close" % what, lambda: not xs.visible("Please note this"), 30)
    return path


def journey(program, first, second, damaged, foreign, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-journey-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-road-", wm=False) as root:
        env, user = xs.user_tree(root)
        log_path = os.path.join(root, "editor.log")
        with xs.editor([program, first], env, log_path, failed_shot=shot("failed.png")) as editor:
            main_id = xs.main_window()

            def pw(stem):
                """The pattern windows whose caption holds stem."""
                return [i for i in visible_like(stem) if i != main_id]
            win1 = xs.wait_for("the first pattern window", lambda: pw(title_of(first)), 120)[0]
            dismiss_hint(shot("hint.png"))

            # A second start hands the second file over to the running editor.
            started = subprocess.run([program, second], env=env, timeout=60, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            if started.returncode != 0:
                raise SystemExit("the second start ended with %d" % started.returncode)
            win2 = xs.wait_for("the second pattern window", lambda: pw(title_of(second)), 60)[0]
            dismiss_hint()
            xs.settle()
            xs.screenshot(shot("two-windows.png"))

            # Two wheel turns away from the user over its canvas zoom in.
            x, y, w, h = xs.geometry(win2)
            before = window_picture(win2)
            xs.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
            for _ in range(2):
                xs.xdotool("click", "4")
                xs.settle()
            xs.wait_for("the wheel to zoom the second window", lambda: window_picture(win2) != before, 30)
            xs.settle()
            xs.screenshot_window(win2, shot("zoomed.png"))

            # A click into the horizontal scroll bar's track, right of its
            # thumb, scrolls the view one page to the right.
            before = window_picture(win2)
            xs.xdotool("mousemove", "--sync", str(x + w - 40), str(y + h - 8))
            xs.xdotool("click", "1")
            xs.wait_for("the scroll bar to move the view", lambda: window_picture(win2) != before, 30)
            xs.settle()
            xs.screenshot_window(win2, shot("scrolled.png"))

            # A damaged file and a format without a reader: a message each,
            # the editor keeps running and both windows stay.
            for what, path, name in (("the damaged file", damaged, "damaged-message.png"),
                                     ("the format not built", foreign, "foreign-message.png")):
                subprocess.run([program, path], env=env, timeout=60, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                message_shown(what, shots, "xvfb-journey-" + name)
                if editor.poll() is not None:
                    raise SystemExit("the editor ended after opening " + what)
                if not (pw(title_of(first)) and pw(title_of(second))):
                    raise SystemExit("a pattern window went away after opening " + what)

            # File > Save as on the second window (the current one).
            menu_pick(main_id, 19, 6, shot("file-menu.png"))
            dialog = xs.wait_for("the save dialog", lambda: xs.visible("Save the pattern as"), 30)[0]
            xs.settle()
            xs.screenshot_window(dialog, shot("save-dialog.png"))
            saved = os.path.join(os.path.dirname(second), "Saved under a new name.kxpat")
            xs.xdotool("windowfocus", "--sync", dialog)
            xs.xdotool("key", "ctrl+a")
            xs.xdotool("type", "--delay", "20", saved)
            xs.xdotool("key", "Return")
            xs.wait_for("the saved file", lambda: os.path.exists(saved), 60)
            xs.wait_for("the window to take the new name", lambda: pw(title_of(saved)), 30)

            # The second window's companions, each seen and closed again:
            # the full view (View > View whole pattern), the whole view (View >
            # Full screen, Escape ends it), the attachments (File > Attach) and
            # the information dialog (Edit > Pattern information).
            known = xs.ids_of_class()
            menu_pick(main_id, 96, 0, shot("view-menu.png"))
            full = xs.wait_for("the full view", lambda: visible_like("Full view - "), 30)[0]
            xs.settle()
            xs.screenshot_window(full, shot("full-view.png"))
            xs.close_box(full)
            xs.wait_for("the full view to close", lambda: not visible_like("Full view - "), 30)
            known = xs.ids_of_class()
            menu_pick(main_id, 96, 5, shot("view-menu.png"))
            whole = new_window(known, "the whole view", wide=1000)
            xs.settle()
            xs.screenshot_window(whole, shot("whole-view.png"))
            xs.xdotool("windowfocus", "--sync", whole)
            xs.xdotool("key", "Escape")
            xs.wait_for("the whole view to close", lambda: whole not in xs.ids_of_class(), 30)
            menu_pick(main_id, 19, 15, shot("file-menu-2.png"))
            attach = xs.wait_for("the attachments dialog", lambda: xs.visible("Attachments"), 30)[0]
            xs.settle()
            xs.screenshot_window(attach, shot("attachments-dialog.png"))
            xs.xdotool("windowfocus", "--sync", attach)
            xs.xdotool("key", "Escape")
            xs.wait_for("the attachments dialog to close", lambda: not xs.visible("Attachments"), 30)
            menu_pick(main_id, 57, 15, shot("edit-menu.png"))
            info = xs.wait_for("the information dialog", lambda: xs.visible("Information"), 30)[0]
            xs.settle()
            xs.screenshot_window(info, shot("info-dialog.png"))
            xs.xdotool("windowfocus", "--sync", info)
            xs.xdotool("key", "Escape")
            xs.wait_for("the information dialog to close", lambda: not xs.visible("Information"), 30)

            # Both windows close with their close boxes (nothing unsaved),
            # then the main window.
            for wid, title in ((win1, title_of(first)), (win2, title_of(saved))):
                xs.close_box(wid)
                xs.wait_for("the window %s to close" % title, lambda t=title: not pw(t), 30)
            xs.close_box(main_id)
            rc = xs.ended(editor)
            if rc != 0:
                raise SystemExit("the editor ended with %d" % rc)
        log = open(log_path, encoding="utf-8", errors="replace").read()
        if "Pattern window," in log:
            raise SystemExit("the pattern window reported a fault:\n" + log)

        # The saved bytes, read by the independent decoder.
        work = os.path.join(root, "check")
        os.makedirs(work)
        content = xs.read_pattern(saved, work, compressed=True)
        print("saved %s: %s" % (os.path.basename(saved), json.dumps(
            {k: content.get("Body", content).get(k) for k in ("Width", "Height")})))

        # The recent list of the settings file.
        settings = open(os.path.join(user, "ThreadmoorEdt.cfg"), "rb").read().decode("cp1252")
        recent = [v.strip().strip('"') for k, v in (line.split("=", 1) for line in settings.splitlines()
                                                    if "=" in line) if k.strip().startswith("Recent#")]
        for path in (first, second, saved):
            if path not in recent:
                raise SystemExit("the recent list lacks %s:\n%s" % (path, "\n".join(recent)))
        print("recent list: " + "; ".join(os.path.basename(p) for p in recent))


def main():
    def inner(a):
        if a[0] == "crash":
            crash(*a[1:4])
        elif a[0] == "journey":
            journey(*a[1:7])
        else:
            session(*a[1:5])
    xs.drive(__file__, xs.TOOLS, inner, screen_memory=True)


if __name__ == "__main__":
    main()
