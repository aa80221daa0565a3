#!/usr/bin/env python3
"""Every item of the Help menu of the built editor, chosen with the real
pointer under an X server (Xvfb) with a window manager (openbox), at a
first start with an empty home and without a network.

  xvfb_help_menu.py PROGRAM SHOTS_DIR

The Help menu's title is found in the menu bar by its ink; its lines are
found in the open menu. Each line in turn is clicked, and what it does is
checked as a user sees it:
  - the pages (Content, Full help, I want more!, History, About) open a
    window of their caption whose page holds text (many dark pixels), and
    the page the program wrote for it (Temp.rtf of its temporary folder,
    read by the independent RTF reader) holds paragraphs of text;
  - the commands that need a network (Check for update, Web site, the
    lessons and the bonus items) and the simple interface's question show a
    message window with text, which is closed with Return or Escape;
  - the switches (instant help, sites panel) change what the main window
    shows or say nothing;
  - no item may leave "not available" in what the editor says (its status
    notices are written to its error stream too).
Screenshots go to SHOTS_DIR (xvfb-help-*.png).

Exits 77 when xvfb-run, xdotool, xwd, xwininfo or openbox is missing (the
caller skips). Runs under an X server of its own (xvfb_session.drive); with
--inner first it runs on the display it is given."""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_pattern_window as xpw  # noqa: E402
import xvfb_session as xs  # noqa: E402
import xvfb_stitching as st  # noqa: E402

TOOLS = ("xvfb-run", "xdotool", "xwd", "xwininfo", "openbox")

# The lines of the Help menu as the program builds it, and what each opens:
# a page (its window's caption), a message, or nothing to see but a change.
ITEMS = [
    ("Content", "page", "Help"),
    ("Full help", "page", "Full help"),
    ("Display instant help", "switch", None),
    ("Display sites panel", "switch", None),
    ("I want more!", "page", "I want more!"),
    ("Check for update", "message", None),
    ("Web site", "message?", None),
    ("Simple interface", "message", None),
    ("Threadmoor editor explained...", "message", None),
    ("Threadmoor bonus...", "message", None),
    ("History", "page", "History"),
    ("About", "page", "About Threadmoor editor"),
]
# The pages the program writes from its templates, with the least text each holds.
PAGES_WRITTEN = {"Content": 3000, "I want more!": 300, "About": 150}


def title_offsets(main):
    """The x offsets of the menu titles in the main window's menu bar, from
    the ink of its first rows."""
    w, h, rows = st.picture(main)
    band = range(3, 20)
    inked = []
    for x in range(w):
        inked.append(any(sum(rows[y][3 * x:3 * x + 3]) < 300 for y in band))
    groups, start, gap = [], None, 0
    for x, hit in enumerate(inked + [False] * 12):
        if hit:
            if start is None:
                start = x
            gap = 0
        elif start is not None:
            gap += 1
            if gap > 9:
                groups.append((start, x - gap))
                start, gap = None, 0
    return [(a + b) // 2 for a, b in groups]


def dark_pixels(wid):
    w, h, rows = st.picture(wid)
    n = 0
    for y in range(30, h - 10, 2):
        row = rows[y]
        for x in range(10, w - 10, 2):
            if sum(row[3 * x:3 * x + 3]) < 250:
                n += 1
    return n


def find(root, name):
    for base, _, files in os.walk(root):
        if name in files:
            return os.path.join(base, name)
    return None


def page_text(path):
    out = subprocess.run([sys.executable, os.path.join(HERE, "rtf_plain.py"), path], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        raise SystemExit("the RTF reader refused %s: %s" % (path, out.stderr))
    return " ".join(json.loads(out.stdout)["paragraphs"])


def session(program, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-help-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-help-") as root:
        env, _ = xs.user_tree(root)
        env["TMPDIR"] = os.path.join(root, "tmp")
        os.makedirs(env["TMPDIR"], exist_ok=True)
        log_path = os.path.join(root, "editor.log")

        def said():
            return open(log_path, errors="replace").read()

        with xs.started_editor([program], env, log_path, failed_shot=shot("failed.png"),
                               said="stderr") as (_, shown):
            main = shown[0]
            xs.close_start_dialogs(main, 2)
            for w in xs.visible("Welcome"):
                xs.close_box(w, check=False)
            xs.settle()
            titles = title_offsets(main)
            if len(titles) < 5:
                raise SystemExit("the menu bar shows %d titles" % len(titles))
            help_dx = titles[-1]
            report = []
            for line, (caption, kind, window_title) in enumerate(ITEMS):
                xs.xdotool("windowactivate", "--sync", main)
                xs.settle()
                known = xs.ids_of_class()
                before = st.picture(main)
                told = len(said())
                page = find(env["TMPDIR"], "Temp.rtf")
                page_time = os.path.getmtime(page) if page else 0
                xpw.menu_pick(main, help_dx, line, shot("menu.png"))

                def fresh_windows():
                    return [i for i in xs.ids_of_class() - known if xs.geometry(i)[3] > 60]
                if kind in ("page", "message"):
                    # What the item opens; then a moment for its drawing.
                    xs.within(fresh_windows, 15)
                    xs.settle()
                else:
                    xs.settle()
                fresh = fresh_windows()
                name = caption.replace(" ", "-").replace(".", "").replace("!", "")
                for k, w in enumerate(fresh):
                    xs.screenshot_window(w, shot(name + ("-%d" % k if k else "") + ".png"))
                news = said()[told:]
                if "not available" in news:
                    raise SystemExit("Help > %s: the editor said %r" % (caption, news.strip()))
                if kind == "page":
                    shown_pages = xs.visible(window_title)
                    if not shown_pages:
                        raise SystemExit("Help > %s opened no window \"%s\" (new windows %r)" %
                                         (caption, window_title,
                                          [" ".join(xs.xdotool("getwindowname", w)) for w in fresh]))
                    viewer = shown_pages[-1]
                    ink = dark_pixels(viewer)
                    if ink < 300:
                        raise SystemExit("Help > %s: its page is empty (%d dark pixels)" % (caption, ink))
                    detail = "%d dark pixels" % ink
                    if caption in PAGES_WRITTEN:
                        page = find(env["TMPDIR"], "Temp.rtf")
                        if not page or os.path.getmtime(page) < page_time:
                            raise SystemExit("Help > %s wrote no page" % caption)
                        text = page_text(page)
                        if len(text) < PAGES_WRITTEN[caption]:
                            raise SystemExit("Help > %s: its page holds %d characters: %r" %
                                             (caption, len(text), text))
                        detail += ", %d characters" % len(text)
                    xs.close_box(viewer, check=False)
                    xs.wait_for("the page to close", lambda: viewer not in xs.ids_of_class(), 15)
                elif kind.startswith("message"):
                    if not fresh and kind == "message":
                        raise SystemExit("Help > %s showed nothing" % caption)
                    detail = "nothing shown (the desktop took the address)"
                    for w in fresh:
                        ink = dark_pixels(w)
                        if ink < 20:
                            raise SystemExit("Help > %s: its message holds no text" % caption)
                        detail = "a message (%d dark pixels)" % ink
                        xs.xdotool("windowactivate", "--sync", w)
                        # The simple interface asks first: Escape keeps the full one.
                        xs.xdotool("key", "Escape" if caption == "Simple interface" else "Return")
                        xs.settle()
                        if w in xs.ids_of_class():
                            xs.xdotool("key", "Escape")
                            xs.settle()
                else:
                    after = st.picture(main)
                    changed = sum(1 for a, b in zip(before[2], after[2]) if a != b)
                    detail = "%d rows of the main window changed" % changed
                    for w in fresh:
                        xs.close_box(w, check=False)
                    if caption == "Display sites panel" and changed < 10:
                        raise SystemExit("Help > Display sites panel changed nothing")
                report.append("Help > %s: %s" % (caption, detail))
                print(report[-1], flush=True)
            # The simple interface was refused: the full menus are there still.
            if len(title_offsets(main)) < 5:
                raise SystemExit("the full menus are gone after the simple interface was refused")
            print("every item of the Help menu showed its page or said what it could not do")


def main():
    xs.drive(__file__, TOOLS, lambda a: session(*a[:2]), screen_memory=True)


if __name__ == "__main__":
    main()
