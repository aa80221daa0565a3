#!/usr/bin/env python3
"""Start-up time of the editor: seconds from the process start to the main
window shown on an X server (Xvfb), each run in a fresh user tree.

Usage: bench/startup_time.py [PROGRAM] [RUNS]   (default build/ThreadmoorEdt, 5)
Needs xvfb-run and xdotool (tools/setup.sh installs them).
"""
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "ThreadmoorEdt")
    runs = sys.argv[2] if len(sys.argv) > 2 else "5"
    r = subprocess.run([sys.executable, os.path.join(HERE, "..", "tests", "tools", "xvfb_session.py"), "startup",
                        os.path.abspath(program), runs], stdout=subprocess.PIPE, text=True)
    if r.returncode == 77:
        sys.exit("xvfb-run or xdotool is missing")
    if r.returncode != 0:
        sys.exit("the start-up runs failed")
    times = [float(v) for v in r.stdout.split()]
    print("start-up to main window: runs %d, min %.3f s, median %.3f s, max %.3f s"
          % (len(times), min(times), statistics.median(times), max(times)))


if __name__ == "__main__":
    main()
