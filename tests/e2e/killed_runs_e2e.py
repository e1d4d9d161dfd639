#!/usr/bin/env python3
"""Runs killed with SIGKILL mid-way, and the next start. The real application, started as a file
manager starts it, extracts an archive of two top-level items (one of them large and slow to decode)
beside itself, and compresses a large file beside itself; each run is killed while the engine writes.
Nothing may stand under a final name then (only the run's hidden staging folder, with the partial
file in it), and the next start must remove that folder and nothing else. Run it under tests/support/with_x_server.py
and dbus-run-session.
"""

import argparse
import base64
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from launchers_e2e import Session, fail, wait_for, write  # noqa: E402
from scratch_tree import remove_tree  # noqa: E402


def kill_while_writing(session, argv, staged_pattern):
    """Starts the application and kills it once a partial file matching the pattern has content."""
    session.start(argv)

    def writing():
        return any(os.path.getsize(p) > 0 for p in glob.glob(staged_pattern, recursive=True) if os.path.isfile(p))
    try:
        wait_for("the engine writing " + staged_pattern, writing)
    finally:
        session.end_first(signal.SIGKILL)


def expect_only_hidden_staging(folder, kept, prefix):
    names = sorted(os.listdir(folder))
    new = [n for n in names if n not in kept]
    if not new or any(not n.startswith(prefix) for n in new):
        fail("after the kill, beside the originals: %s (expected only %s* folders)" % (new, prefix))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--ref", default="/usr/lib/p7zip/7z")
    opts = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        fail("no X server (run under tests/support/with_x_server.py)")

    root = tempfile.mkdtemp(prefix="brambole-killed-")
    try:
        session = Session(root)
        here = os.path.join(root, "here")
        src = os.path.join(root, "src")
        # Base64 text of random bytes: bzip2 decodes it slowly, deflate encodes it slowly.
        write(os.path.join(src, "z1.bin"), base64.b64encode(os.urandom(30 * 1024 * 1024)))
        write(os.path.join(src, "z2.txt"), b"the second item\n")
        os.makedirs(here)
        archive = os.path.join(here, "multi.7z")
        subprocess.run([opts.ref, "a", "-bd", "-m0=BZip2", archive, "z1.bin", "z2.txt"], check=True, cwd=src,
                       stdout=subprocess.DEVNULL)
        big = os.path.join(here, "big.txt")
        shutil.copyfile(os.path.join(src, "z1.bin"), big)
        # Something of the user's that looks like a leftover but is not the application's.
        write(os.path.join(here, ".brambole-extract-mine", "keep.txt"), b"mine\n")
        originals = set(os.listdir(here))

        kill_while_writing(session, [opts.app, "--extract-here", archive],
                           os.path.join(here, ".brambole-extract-*", "**", "z1.bin"))
        expect_only_hidden_staging(here, originals, ".brambole-extract-")
        print("ok: an extraction killed mid-way left only its hidden staging folder", flush=True)

        kill_while_writing(session, [opts.app, "--compress", big],
                           os.path.join(here, ".brambole-compress-*", ".*.part"))
        expect_only_hidden_staging(here, originals, ".brambole-")
        print("ok: a compression killed mid-way left only its hidden staging folder", flush=True)

        # The next start sweeps what the killed runs left, and only that.
        session.start_first([opts.app])
        wait_for("the next start's sweep", lambda: set(os.listdir(here)) == originals)
        if not os.path.isfile(os.path.join(here, ".brambole-extract-mine", "keep.txt")):
            fail("the user's own folder was removed")
        print("ok: the next start removed both staging folders and nothing else", flush=True)
        session.stop_first()
    finally:
        removed = remove_tree(root)
    return 0 if removed else 1


if __name__ == "__main__":
    sys.exit(main())
