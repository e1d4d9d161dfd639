#!/usr/bin/env python3
"""The program started as the first client of an X server, as a kiosk session, xinit, a CI job or
`xvfb-run brambole` start it, beside a busy loop per core. An X server resets when its last client
leaves (the default of Xvfb and Xorg) and refuses whoever connects meanwhile; every start must open
its window all the same:

- as the only client of a fresh server;
- right after another client has come and gone, while the server resets.

Each round has a fresh server; a start that ends instead of opening its window fails the test with
its status and output.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
sys.path.insert(0, HERE)
from launchers_e2e import Session, wait_for  # noqa: E402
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    opts = parser.parse_args()
    root = tempfile.mkdtemp(prefix="brambole-first-client-")
    loops = busy_loops()
    try:
        for number in range(ROUNDS):
            client_first = number % 2 == 1
            one_start(opts.app, root, number, client_first)
        print("ok: %d starts as an X server's first client, %d busy loops beside them, each opened its window"
              % (ROUNDS, len(loops)), flush=True)
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
