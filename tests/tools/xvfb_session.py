#!/usr/bin/env python3
"""Drives the built editor under a real X server (Xvfb), as a user meets it.

  xvfb_session.py session PROGRAM SHOTS_DIR
      starts the editor in a fresh user tree, sees the main window and the
      welcome page, closes the start-up dialog with Escape, takes a screenshot,
      starts the editor a second time with a file and sees the first one pick
      the request up, resizes the main window, closes it with its close box
      and checks that the settings file holds the size it was left at.
  xvfb_session.py startup PROGRAM RUNS
      prints the seconds from the process start to the main window shown,
      one line per run.

Exits 77 when xvfb-run or xdotool is missing (the caller skips). Runs itself
again inside xvfb-run; the inner run has --inner as its first argument.

It is also the module the other drivers (xvfb_*.py) share: the entry that
starts the server (drive), a desktop with the window manager and a private
home (desktop, user_tree), the editor run with its log (editor, start_editor,
main_window), the first dialogs closed (close_start_dialogs), the new-pattern
dialog (new_pattern_dialog, ok_button), the pointer and the keys (click,
type_into), windows (visible, ids_of_class, geometry, children, close_box), pictures
(screenshot, screenshot_window) and a saved pattern read by the independent
decoder (pattern_content, read_pattern).
"""
import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
MAIN_TITLE = "Threadmoor editor"
# The screen of the server a driver runs under (pixels).
SCREEN = (1280, 1024)
# The tools every driver needs; a driver names the others it needs.
TOOLS = ("xvfb-run", "xdotool", "xwd", "xwininfo")
# The size the session gives the main window before closing it (pixels).
SIZE_PX = (1100, 820)


def xdotool(*args, check=False):
    r = subprocess.run(["xdotool"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if check and r.returncode != 0:
        raise SystemExit("xdotool %s failed" % " ".join(args))
    return r.stdout.split()


def wait_for(what, condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit("timed out waiting for " + what)


def _wait_main(editor, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        shown = visible(MAIN_TITLE)
        if shown:
            return shown
        if editor.poll() is not None:
            return None
        time.sleep(0.1)
    return None


def _no_main_window(editor, log_path):
    """What can be seen of an editor that shows no main window: whether it
    runs, what it wrote, the windows on the screen and its threads."""
    state = "still running" if editor.poll() is None else "ended with %s" % editor.returncode
    try:
        with open(log_path, "rb") as f:
            said = f.read()[-2000:].decode("utf-8", "replace")
    except OSError:
        said = ""
    names = [" ".join(xdotool("getwindowname", w)) for w in xdotool("search", "--onlyvisible", "--name", ".")]
    threads = ""
    if editor.poll() is None and shutil.which("gdb"):
        try:
            threads = subprocess.run(["gdb", "-p", str(editor.pid), "-batch", "-ex", "thread apply all bt 20"],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     timeout=60).stdout[-5000:]
        except subprocess.TimeoutExpired:
            threads = "(gdb did not answer)"
    return ("no main window (the editor %s; DISPLAY=%s)\nvisible windows: %r\nthe editor said:\n%s\n%s"
            % (state, os.environ.get("DISPLAY", ""), names, said, threads))


def start_editor(args, env, log_path, timeout=90):
    """Starts the editor and waits for its main window; returns the process
    and the window ids. An editor that shows no main window in time is
    described on the standard error, ended and started once more; a second
    one that shows none ends the run with its description."""
    for attempt in range(2):
        log = open(log_path, "wb")
        editor = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=log)
        shown = _wait_main(editor, timeout)
        if shown:
            return editor, shown
        what = _no_main_window(editor, log_path)
        editor.kill()
        editor.wait()
        if attempt == 1:
            raise SystemExit("timed out waiting for the main window: " + what)
        print("the first start showed " + what + "\nstarting the editor again", file=sys.stderr, flush=True)
    raise AssertionError("unreachable")


def new_pattern_dialog(main, what="the new-pattern dialog", tries=3, each=25):
    """Presses Ctrl+N over the main window and returns the "New pattern"
    dialog. A window that comes up late (the start-up hint) can take the
    key before the main window has it back: then the main window is
    activated again and the key pressed once more."""
    for attempt in range(tries):
        shown = visible("New pattern")
        if shown:
            return shown
        xdotool("windowactivate", "--sync", main)
        time.sleep(0.3)
        xdotool("key", "ctrl+n")
        end = time.monotonic() + each
        while time.monotonic() < end:
            shown = visible("New pattern")
            if shown:
                return shown
            time.sleep(0.1)
    raise SystemExit("timed out waiting for " + what)


def main_window(timeout=120):
    """The id of the main window, once it shows."""
    return wait_for("the main window", lambda: visible(MAIN_TITLE), timeout)[0]


@contextlib.contextmanager
def desktop(prefix, wm=True, settle=0.0, helpers=()):
    """A fresh temporary folder (yielded; removed afterwards) and, with `wm`,
    the window manager (openbox) running until the end; `wm` "if-present"
    starts it only where it is installed. `settle` seconds are waited after
    the start: a window mapped before the window manager is ready may stay
    unmanaged. The processes a driver puts into the list `helpers` on the way
    are ended with the desktop."""
    root = tempfile.mkdtemp(prefix=prefix)
    manager = None
    try:
        if wm and (wm != "if-present" or shutil.which("openbox")):
            manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if settle:
                time.sleep(settle)
        yield root
    finally:
        for helper in helpers:
            if helper.poll() is None:
                helper.kill()
        if manager:
            manager.kill()
            manager.wait()
        shutil.rmtree(root, ignore_errors=True)


def stop(editor, grace=0):
    """Ends the editor: at once, or after `grace` seconds of a polite request."""
    if grace:
        editor.terminate()
        try:
            editor.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            pass
    editor.kill()
    editor.wait()


@contextlib.contextmanager
def _ending(process, log_path, failed_shot, tail, grace, note, said):
    """Ends the editor after the steps (stop, with `grace`). A step that
    fails takes a screenshot to `failed_shot` where given; the last `tail`
    characters of the editor's log go with it: `said` "message" adds them
    (and what `note` returns, where given) to the message of a SystemExit,
    "stderr" prints them on the standard error, None leaves them."""
    try:
        yield
    except BaseException as e:
        if failed_shot:
            try:
                os.makedirs(os.path.dirname(failed_shot), exist_ok=True)
                screenshot(failed_shot)
            except Exception:  # noqa: BLE001 (the picture is only a help)
                pass
        stop(process)
        log = open(log_path, errors="replace").read()[-tail:]
        if said == "message" and isinstance(e, SystemExit):
            raise SystemExit("%s%s\nthe editor said:\n%s" % (e, note() if note else "", log))
        if said == "stderr":
            print("the editor said:\n" + log, file=sys.stderr)
        raise
    finally:
        stop(process, grace)


@contextlib.contextmanager
def editor(args, env, log_path, failed_shot=None, tail=3000, grace=0, note=None, said="message"):
    """Runs the editor with its standard error in `log_path` and yields the
    process; ends it afterwards (_ending)."""
    log = open(log_path, "wb")
    process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=log)
    try:
        with _ending(process, log_path, failed_shot, tail, grace, note, said):
            yield process
    finally:
        log.close()


def ended(process, what="its close box", timeout=60):
    """The exit code of an editor that ends by itself after `what`; the run
    fails when it has not ended within `timeout` seconds."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise SystemExit("the editor did not end after " + what) from None


@contextlib.contextmanager
def started_editor(args, env, log_path, timeout=90, failed_shot=None, tail=3000, grace=0, note=None,
                   said="message"):
    """As editor, started by start_editor (once more where the first start
    shows no main window): yields the process and the main window's ids."""
    process, shown = start_editor(args, env, log_path, timeout)
    with _ending(process, log_path, failed_shot, tail, grace, note, said):
        yield process, shown


def close_start_dialogs(main, settle=0.0):
    """Closes with Escape the windows a first start shows over the main
    window (the start-up dialog, a hint) and activates the main window."""
    if settle:
        time.sleep(settle)
    for w in [w for w in ids_of_class() if w != main and geometry(w)[3] > 80]:
        xdotool("windowactivate", "--sync", w)
        xdotool("key", "Escape")
        time.sleep(0.5)
    xdotool("windowactivate", "--sync", main)
    time.sleep(0.5)


# Twips per pixel of the dialogs at the server's 96 dots per inch.
TWIPS = 15


def ok_button(dialog):
    """The middle of the OK button of a dialog: the left one of the two
    buttons at the bottom middle."""
    dx, dy, dw, dh = geometry(dialog)
    return dx + (dw * TWIPS // 2 + 150) // TWIPS + 40, dy + (dh * TWIPS - 450) // TWIPS + 10


def new_pattern(main, click_at=None, what="the new-pattern dialog"):
    """A new pattern of the new-pattern dialog's defaults: Ctrl+N, OK (with
    `click_at`, click by default), and the dialog closes."""
    dialog = new_pattern_dialog(main, what)[0]
    time.sleep(1.0)
    (click_at or click)(*ok_button(dialog))
    wait_for("the dialog to close", lambda: not visible("New pattern"), 30)


def click(x, y, before=0.1, after=0.3, button="1"):
    """Moves the pointer to (x, y), waits `before`, clicks and waits `after`."""
    xdotool("mousemove", "--sync", str(int(x)), str(int(y)))
    time.sleep(before)
    xdotool("click", button)
    time.sleep(after)


def type_into(x, y, text, click_at=click):
    """Clicks a text box at (x, y), selects its text and types over it."""
    click_at(x, y)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "30", text)
    xdotool("key", "Tab")
    time.sleep(0.2)


def ids_of_class():
    """Ids of the editor's visible windows."""
    return set(xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt"))


def close_box(wid, check=True):
    """Presses the close box of window `wid`: the window manager's close
    request (x11_close.py); `check` fails the run when it cannot be sent."""
    subprocess.run([sys.executable, os.path.join(HERE, "x11_close.py"), str(wid)], check=check, env=os.environ)


def geometry(wid):
    """Left and top on the screen, width and height of a window (also of a
    window that lies inside another one)."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], stdout=subprocess.PIPE, text=True, check=True).stdout
    g = {}
    for line in out.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            g[key.strip()] = value.strip()
    return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]), int(g["Width"]),
            int(g["Height"]))


def children(wid):
    """Ids of the X windows inside a window (its whole tree)."""
    out = subprocess.run(["xwininfo", "-tree", "-id", str(wid)], stdout=subprocess.PIPE, text=True,
                         check=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip().startswith("0x")]


def pattern_content(path, work, compressed=False, what="the saved file", archive="saved.7z"):
    """The path of the content of a saved pattern file: a compressed file is
    unpacked into `work` (its Content.tmp), a plain one is its own content.
    With `compressed` a plain file is refused."""
    data = open(path, "rb").read()
    if data[:17] != b"Threadmoor editor" or (compressed and data[21:31] != b"COMPRESSED"):
        raise SystemExit("%s is no pattern file: %r" % (what, data[:40]))
    if data[21:31] != b"COMPRESSED":
        return path
    with open(os.path.join(work, archive), "wb") as f:
        f.write(data[31:])
    subprocess.run(["7zz", "x", "-y", "-o" + work, os.path.join(work, archive)], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(work, "Content.tmp")


def decoded(content, mode="decode", what="the saved file"):
    """What the independent decoder reads in a pattern's content ("decode":
    everything, "summary": the totals), as a dict."""
    out = subprocess.run([sys.executable, os.path.join(HERE, "kxpat_decode.py"), mode, content],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        raise SystemExit("the decoder refused %s:\n%s%s" % (what, out.stdout, out.stderr))
    return json.loads(out.stdout)


def read_pattern(path, work, mode="decode", compressed=False, what="the saved file", archive="saved.7z"):
    """A saved pattern file read by the independent decoder (decoded)."""
    return decoded(pattern_content(path, work, compressed, what, archive), mode, what)


def visible(name):
    """Ids of the visible windows whose name is exactly `name`."""
    return xdotool("search", "--onlyvisible", "--name", "^" + re.escape(name) + "$")


def user_tree(root):
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)  # the X server, not the offscreen platform of the tests
    env["HOME"] = root
    env["THREADMOOR_OFFLINE"] = "1"  # no traffic beyond the loopback
    env["XDG_DATA_HOME"] = os.path.join(root, "data")
    env["XDG_CONFIG_HOME"] = os.path.join(root, "config")
    env["XDG_CACHE_HOME"] = os.path.join(root, "cache")
    env["XDG_RUNTIME_DIR"] = os.path.join(root, "runtime")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env, os.path.join(env["XDG_DATA_HOME"], "ThreadmoorEdt")


def xwd_dump(window=None):
    """The xwd dump of one window, or of the root where window is None.

    xwd walks every window on the screen to find their visuals, so a window
    that closes meanwhile (a balloon, a menu, a frame) makes it fail with
    BadWindow although the window asked for is there: the next read finds
    the screen settled. A window that is itself gone fails every read."""
    args = ["xwd", "-silent"] + (["-root"] if window is None else ["-id", str(window)])
    for attempt in range(5):
        r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode == 0:
            return r.stdout
        time.sleep(0.2)
    raise subprocess.CalledProcessError(r.returncode, args, r.stdout, r.stderr)


def screenshot_window(window, path):
    """The picture of one window, read from the window itself: a server
    without a window manager may leave a dialog's place on the screen dark
    until the dialog is moved, while the window holds its picture."""
    import xwd_to_png
    dump = xwd_dump(window)
    width, height, rows = xwd_to_png.read_xwd(dump)
    with open(path, "wb") as f:
        f.write(xwd_to_png.png(width, height, rows))


# The inner run finds the folder of the server's screen memory here (see run_inner).
FBDIR_ENV = "TM_XVFB_FBDIR"


def screen_memory_kept():
    """True where the server keeps its screen memory in a file (run_inner)."""
    fbdir = os.environ.get(FBDIR_ENV, "")
    return bool(fbdir) and os.path.exists(os.path.join(fbdir, "Xvfb_screen0"))


def screen_picture():
    """Width, height and RGB rows of the screen as a monitor would show it.

    Where the server keeps its screen memory in a file (Xvfb -fbdir, as
    run_inner starts it), that memory is read: it holds every window as it
    was drawn. A GetImage of the root window (xwd -root) may return a
    freshly mapped top-level window of the editor (hint balloon, dialog) as
    a black box although the window is drawn on the screen; it is the
    fallback for a server started otherwise."""
    sys.path.insert(0, HERE)
    import xwd_to_png
    fbdir = os.environ.get(FBDIR_ENV, "")
    memory = os.path.join(fbdir, "Xvfb_screen0") if fbdir else ""
    if memory and os.path.exists(memory):
        with open(memory, "rb") as f:
            return xwd_to_png.read_xwd(f.read())
    dump = xwd_dump()
    return xwd_to_png.read_xwd(dump)


def screenshot(path):
    sys.path.insert(0, HERE)
    import xwd_to_png
    width, height, rows = screen_picture()
    with open(path, "wb") as f:
        f.write(xwd_to_png.png(width, height, rows))


def run_inner(script, args, screen=SCREEN):
    """Runs `script --inner args` under a fresh Xvfb whose screen memory lies
    in a file of a private folder (named to the inner run in FBDIR_ENV) and
    returns its exit code."""
    fbdir = tempfile.mkdtemp(prefix="tm-xvfb-screen-")
    try:
        env = dict(os.environ)
        env[FBDIR_ENV] = fbdir
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24 -fbdir %s" % (screen[0], screen[1], fbdir), sys.executable,
               os.path.abspath(script), "--inner"]
        return subprocess.run(cmd + list(args), env=env).returncode
    finally:
        shutil.rmtree(fbdir, ignore_errors=True)


def drive(script, tools, inner, screen=SCREEN, screen_memory=False):
    """The entry of a driver. The inner run (--inner first) calls `inner`
    with the arguments after --inner. The outer run exits 77 (the caller
    skips) where one of `tools` is missing, and otherwise runs the script
    again under a fresh server of `screen` pixels on a free display
    (xvfb-run -a); with `screen_memory` the server keeps its screen memory
    in a file (run_inner)."""
    if len(sys.argv) > 1 and sys.argv[1] == "--inner":
        inner(sys.argv[2:])
        return
    if not all(shutil.which(t) for t in tools):
        sys.exit(SKIP)
    if screen_memory:
        sys.exit(run_inner(script, sys.argv[1:], screen))
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % tuple(screen), sys.executable, os.path.abspath(script),
           "--inner"]
    sys.exit(subprocess.run(cmd + sys.argv[1:]).returncode)


def session(program, shots):
    with desktop("tm-xvfb-", wm=False) as root:
        env, user = user_tree(root)
        log_path = os.path.join(root, "editor.log")
        with editor([program], env, log_path) as first:
            main = wait_for("the main window", lambda: visible(MAIN_TITLE), 60)[0]
            welcome = wait_for("the welcome page", lambda: visible("Welcome"), 30)[0]

            def dialogs():
                ids = xdotool("search", "--onlyvisible", "--class", "ThreadmoorEdt")
                return [w for w in ids if w not in (main, welcome)]
            # The start-up dialog is modal over the main window: Escape closes it.
            dialog = wait_for("the start-up dialog", dialogs, 30)[0]
            if shots:
                os.makedirs(shots, exist_ok=True)
                time.sleep(0.5)
                screenshot_window(dialog, os.path.join(shots, "xvfb-startup-dialog.png"))
            xdotool("windowfocus", "--sync", dialog)
            xdotool("key", "Escape")
            wait_for("the start-up dialog to close", lambda: not dialogs(), 30)
            if shots:
                os.makedirs(shots, exist_ok=True)
                time.sleep(0.5)
                screenshot(os.path.join(shots, "xvfb-main-window.png"))

            # A second start hands its file over and ends; its name, as a file
            # manager passes it, holds an accented letter.
            pattern = os.path.join(root, "handed \u00f6ver.kxpat")
            with open(pattern, "wb") as f:
                f.write(b"pattern")
            second = subprocess.run([program, pattern], env=env, timeout=60, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            if second.returncode != 0:
                raise SystemExit("the second start ended with %d" % second.returncode)
            request = os.path.join(user, "ThreadmoorEdt.req")
            # The running editor reads the request file once a second and takes
            # the line out.
            wait_for("the request to be picked up", lambda: not os.path.exists(request), 30)
            # The handed-over file is no pattern: the editor says so in a message,
            # which the user closes with Escape before closing the editor.
            time.sleep(2)
            xdotool("key", "Escape")
            time.sleep(1)

            # The user makes the window larger than its first size (12000 x 9000
            # twips) before closing it: the settings must keep that size.
            xdotool("windowsize", "--sync", main, str(SIZE_PX[0]), str(SIZE_PX[1]))
            time.sleep(1)

            # The close box: the window manager's close request.
            close_box(main)
            rc = ended(first)
            if rc != 0:
                raise SystemExit("the editor ended with %d" % rc)
        log = open(log_path, encoding="utf-8", errors="replace").read()
        if "handed over by a second start: " + pattern not in log:
            raise SystemExit("the handed-over file was not served:\n" + log)
        settings = open(os.path.join(user, "ThreadmoorEdt.cfg"), "rb").read().decode("cp1252")
        m = re.search(r"WindowSz\W+(-?\d+);(-?\d+);(\d+);(\d+)", settings)
        if not m:
            raise SystemExit("the settings file holds no window size:\n" + settings[:2000])
        width, height = int(m.group(3)), int(m.group(4))
        # Twips per pixel from the stored width; the height must agree, and
        # the size must be the one the user gave, not the first one.
        tpp = width / SIZE_PX[0]
        if not 10 <= tpp <= 20 or abs(height - tpp * SIZE_PX[1]) > 2 * tpp:
            raise SystemExit("window size %d x %d twips is not the %d x %d pixels the user left"
                             % (width, height, SIZE_PX[0], SIZE_PX[1]))
        print("window size %d x %d twips" % (width, height))


def startup(program, runs):
    for _ in range(runs):
        with desktop("tm-xvfb-", wm=False) as root:
            env, _ = user_tree(root)
            t0 = time.monotonic()
            p = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            end = t0 + 60
            shown = None
            while time.monotonic() < end:
                if visible(MAIN_TITLE):
                    shown = time.monotonic() - t0
                    break
                time.sleep(0.005)
            p.kill()
            p.wait()
            if shown is None:
                raise SystemExit("the main window did not come")
            print("%.3f" % shown)


def main():
    def inner(a):
        if a[0] == "session":
            session(a[1], a[2] if len(a) > 2 else "")
        else:
            startup(a[1], int(a[2]) if len(a) > 2 else 5)
    drive(__file__, ("xvfb-run", "xdotool", "xwd"), inner, screen_memory=True)


if __name__ == "__main__":
    main()
