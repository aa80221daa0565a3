#!/usr/bin/env python3
"""The plain tooltips of the main window's panel and of a pattern window's
toolbar in the built editor under an X server (Xvfb) with a window manager
(openbox), as a new user meets them: the pointer rests on a control and its
tip shows, with no click in the main window since the work that showed the
floating message.

  xvfb_panel_tips.py tips PROGRAM SHOTS_DIR
      A first start, File > New with the dialog's defaults, then the tool
      "Motif from a library" (its panel opens on the shipped motifs, with
      the floating message of the library's loading); the hint balloons are
      clicked away, nothing else is clicked. The pointer rests in turn on
      the panel's close "X", on the first row of its motif list and on the
      pattern window's "Full view" button: each time a tooltip window comes
      up just below the pointer, and goes when the pointer moves off onto
      the menu bar. Then Ctrl+N opens the new-pattern dialog (Escape closes
      it): the main window's keys answer with no click either.

Screenshots go to SHOTS_DIR (xvfb-tips-*.png). Exits 77 when xvfb-run,
xdotool, xwd, xwininfo, xprop or openbox is missing (the caller skips). Runs
under an X server of its own (xvfb_session.drive); with --inner first it runs
on the display it is given.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import xvfb_session as xs  # noqa: E402
import xvfb_pattern_window as xpw  # noqa: E402
import xvfb_legend_lists as xll  # noqa: E402

TWIPS = 15
# The library panel, from the place where it puts the pointer (the middle
# of its library chooser, 1140 twips from the panel's left, 225 down).
CHOOSER = (1140 // TWIPS, 225 // TWIPS)
CLOSE_X = (4, 7)           # the close "X" at the panel's top left corner
LIST_ROW_1 = (46, 60)      # the motif list (90, 450 twips in), its first row
# The pattern window's "Full view" button: the fourth of its toolbar, from
# the window's top left corner (its middle).
FULL_VIEW = (104, 13)
TOOL_MOTIF = 10


def tip_below(x, y, what):
    """The tooltip window that comes up just below the point (x, y) the
    pointer rests on; fails the run when none comes."""
    def below():
        for g in xll.tooltips():
            if abs(g[0] - x) <= 24 and 0 <= g[1] - y <= 40 and g[2] > 20:
                return g
        return None
    return xs.wait_for("the tooltip of " + what, below, 20)


def rest_on(x, y, what, shot):
    """The pointer comes onto (x, y) from a few pixels left and rests there;
    the tip shows below it and goes when the pointer moves off."""
    xs.move(x - 3, y)
    xs.move(x, y)
    tip = tip_below(x, y, what)
    xs.screenshot(shot)
    return tip


def tips(program, shots):
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: os.path.join(shots, "xvfb-tips-" + name)  # noqa: E731
    with xs.desktop("tm-xvfb-tips-") as root:
        env, _ = xs.user_tree(root)
        with xs.editor([program], env, os.path.join(root, "editor.log"), failed_shot=shot("failed.png")):
            main = xs.main_window()
            xs.close_start_dialogs(main, 2)
            xll.new_pattern_from_menu(main, shot)
            xs.click(*xll.tool_at(main, TOOL_MOTIF))
            px, py = xll.pointer()
            xll.hints_away()
            left, top = px - CHOOSER[0], py - CHOOSER[1]
            mx, my, mw, _ = xs.geometry(main)
            away = (mx + mw - 120, my + 10)   # the menu bar right of its titles

            def gone(what):
                xs.move(*away)
                xs.wait_for("the tooltip of %s to go" % what, lambda: not xll.tooltips(), 20)

            found = []
            for what, (dx, dy), name in (("the panel's close X", CLOSE_X, "close-x.png"),
                                         ("the motif list's first row", LIST_ROW_1, "motif-list.png")):
                found.append(rest_on(left + dx, top + dy, what, shot(name)))
                gone(what)
            window = xll.pattern_window()
            wx, wy, _, _ = xs.geometry(window)
            found.append(rest_on(wx + FULL_VIEW[0], wy + FULL_VIEW[1], "the Full view button", shot("full-view.png")))
            gone("the Full view button")
            print("tips shown without a click: %s" % found)
            # The window's keys answer too, still with no click: Ctrl+N.
            xs.xdotool("key", "ctrl+n")
            dialog = xs.wait_for("the new-pattern dialog from Ctrl+N", lambda: xs.visible("New pattern"), 20)[0]
            xs.settle()
            xs.screenshot(shot("ctrl-n.png"))
            xs.xdotool("windowfocus", "--sync", dialog)
            xs.key("Escape")
            xs.wait_for("the new-pattern dialog to close", lambda: not xs.visible("New pattern"), 20)
            print("Ctrl+N opened the new-pattern dialog")


def main():
    def inner(a):
        if a[0] == "tips":
            tips(a[1], a[2])
        else:
            raise SystemExit("unknown mode %r" % a[0])
    xs.drive(__file__, xs.TOOLS + ("openbox", "xprop"), inner, screen_memory=True)


if __name__ == "__main__":
    main()
