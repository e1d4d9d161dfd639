#!/usr/bin/env python3
"""Runs a command on an X server of its own: with_x_server.py [--screen WxHxD] -- COMMAND...

Xvfb picks a free display number itself and tells it (-displayfd), so tests that run side by side
never race for one number, as two `xvfb-run -a` can. The server keeps its defaults (it resets when
its last client leaves, as a desktop's does), listens on no network port, and ends with the command,
whose exit status is ours. Also a module: start_x_server() for tests that need fresh servers.
"""

import ctypes
import os
import signal
import subprocess
import sys

PR_SET_PDEATHSIG = 1


def _end_with_parent():
    # A wrapper killed by a test timeout must not leave its server behind.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start_x_server(screen="1280x800x24", options=(), log=None):
    """Starts Xvfb; returns (process, display) once it accepts clients, or exits with its output.
    options: more of Xvfb's options; log: an open file for what the server writes on standard error."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"]
                              + list(options),
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log,
                              preexec_fn=_end_with_parent)
    os.close(write_end)
    # The number arrives, ended by a newline, once the server is ready for clients.
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.wait()
        print("with_x_server: Xvfb did not start (status %s)" % server.returncode, file=sys.stderr, flush=True)
        sys.exit(1)
    return server, ":" + number.decode().strip()


def stop_x_server(server):
    if server.poll() is None:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def main(argv):
    screen = "1280x800x24"
    if argv[:1] == ["--screen"]:
        screen, argv = argv[1], argv[2:]
    if argv[:1] == ["--"]:
        argv = argv[1:]
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    server, display = start_x_server(screen)
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        command = subprocess.Popen(argv, env=env)
        # A termination of ours reaches the command, which ends before its server.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, lambda number, _: command.send_signal(number))
        status = command.wait()
    finally:
        stop_x_server(server)
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
