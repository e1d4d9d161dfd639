#!/usr/bin/env python3
"""The program started as the first client of an X server, as a kiosk session, xinit, a CI job or
`xvfb-run brambole` start it, beside a busy loop per core. An X server resets when its last client
leaves (the default of Xvfb and Xorg) and refuses whoever connects meanwhile; every start must open
its window all the same:

- as the only client of a fresh server;
- right after another client has come and gone, while the server resets.

Each round has a fresh server; a start that ends instead of opening its window fails the test with
its status and output, as every end-to-end test tells it (the first check here).
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
sys.path.insert(0, HERE)
from launchers_e2e import Session, wait_for  # noqa: E402
from scratch_tree import remove_tree  # noqa: E402
from with_x_server import start_x_server, stop_x_server  # noqa: E402

ROUNDS = 12


def busy_loops():
    count = os.cpu_count() or 1
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def one_start(app, root, number, client_first):
    server, display = start_x_server()
    session = Session(os.path.join(root, "round-%d" % number))
    session.env["DISPLAY"] = display
    session.env.pop("WAYLAND_DISPLAY", None)
    session.env.pop("QT_QPA_PLATFORM", None)
    try:
        if client_first:
            # A client that comes and goes: the server resets as the program starts.
            subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=session.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session.start_first([app])
        wait_for("the window of start %d" % number, lambda: len(session.visible_windows()) == 1)
    finally:
        session.stop_first()
        stop_x_server(server)


def failing_start_is_told(app, root):
    """A start that ends instead of opening its window ends the test's wait at once, which tells its
    status and its output."""
    script = ("import sys; sys.path.insert(0, %r); from launchers_e2e import Session; "
              "s = Session(%r); s.env.pop('DISPLAY', None); s.env.pop('WAYLAND_DISPLAY', None); "
              "s.start_first([%r])" % (HERE, os.path.join(root, "failing"), app))
    done = subprocess.run([sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=50)
    told = "ended with status 1 while the test waited for the first instance's channel"
    if done.returncode == 0 or told not in done.stdout or "no window can be opened" not in done.stdout:
        fail("a start without a display was not told with its output: %r" % done.stdout)
    print("ok: a start that ends is told with its status and output", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    opts = parser.parse_args()
    root = tempfile.mkdtemp(prefix="brambole-first-client-")
    loops = []
    try:
        failing_start_is_told(opts.app, root)
        loops = busy_loops()
        for number in range(ROUNDS):
            client_first = number % 2 == 1
            one_start(opts.app, root, number, client_first)
        print("ok: %d starts as an X server's first client, %d busy loops beside them, each opened its window"
              % (ROUNDS, len(loops)), flush=True)
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
        removed = remove_tree(root)
    return 0 if removed else 1


if __name__ == "__main__":
    sys.exit(main())
