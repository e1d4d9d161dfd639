#!/usr/bin/env python3
"""A start on a display whose X server refuses the connection, as a server that wants an
authorization cookie refuses a start that lacks it (after sudo, say): the refusal is told at once, in
one line that names the display and gives the server's reason, and the start ends with status 1.
libxcb's own line with the reason does not reach the terminal, and a refusal is never tried again
(that is for a server that resets): the server sees one connection and turns one away.
"""

import argparse
import os
import re
import secrets
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
from scratch_tree import remove_tree  # noqa: E402
from with_x_server import start_x_server, stop_x_server  # noqa: E402


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    opts = parser.parse_args()
    root = tempfile.mkdtemp(prefix="brambole-refusal-")
    try:
        refused_start_is_told(opts.app, root)
    finally:
        removed = remove_tree(root)
    return 0 if removed else 1


def refused_start_is_told(app, root):
    # The server loads every cookie of its file, whatever display the entry names.
    cookies = os.path.join(root, "server-cookies")
    open(cookies, "w").close()
    subprocess.run(["xauth", "-q", "-f", cookies, "add", ":0", "MIT-MAGIC-COOKIE-1", secrets.token_hex(16)],
                   check=True)
    log_path = os.path.join(root, "server.log")
    with open(log_path, "w") as log:
        # At audit level 4 the server logs every connection it turns away.
        server, display = start_x_server(options=["-auth", cookies, "-audit", "4"], log=log)
    try:
        home = os.path.join(root, "home")
        os.mkdir(home, 0o700)
        # As a terminal without the cookie has it: no XAUTHORITY, and none in the home folder.
        env = {"HOME": home, "PATH": "/usr/bin:/bin", "DISPLAY": display}
        began = time.monotonic()
        done = subprocess.run([app], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)
        took = time.monotonic() - began
    finally:
        stop_x_server(server)
    said = ("brambole: no window can be opened: the display \u201c%s\u201d refused the connection: "
            "Authorization required, but no authorization protocol specified.\n" % display)
    if done.returncode != 1 or done.stderr != said or done.stdout:
        fail("the refused start ended with status %d, wrote %r on standard error and %r on standard output"
             % (done.returncode, done.stderr, done.stdout))
    with open(log_path) as log:
        turned_away = len(re.findall(r"client \d+ rejected", log.read()))
    if turned_away != 1:
        fail("the server turned the start away %d times, not once" % turned_away)
    print("ok: the refusal was told in one line with its reason, after one try, in %.2f s" % took, flush=True)


if __name__ == "__main__":
    sys.exit(main())
