#!/usr/bin/env python3
"""Extraction on a file system that refuses RENAME_NOREPLACE (NFS, sshfs and other FUSE mounts answer
EINVAL), played by a preload library: the real application, started as a file manager's "Extract
Here" starts it, extracts an archive of one top-level folder beside itself. The folder must arrive
whole (the reference 7z command's tree), the user's own folder of that name must be moved aside
untouched, nothing hidden may be left behind, and the preload must have refused the flag at least
once (else the test proved nothing). Run it under tests/support/with_x_server.py and dbus-run-session.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from launchers_e2e import Session, fail, reference_tree, snapshot, tree, wait_for, write  # noqa: E402
from scratch_tree import remove_tree  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--preload", required=True)
    parser.add_argument("--ref", default="/usr/lib/p7zip/7z")
    opts = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        fail("no X server (run under tests/support/with_x_server.py)")

    root = tempfile.mkdtemp(prefix="brambole-noreplace-")
    try:
        session = Session(root)
        log = os.path.join(root, "refused.log")
        session.env["LD_PRELOAD"] = opts.preload
        session.env["BRAMBOLE_REFUSED_LOG"] = log

        src = os.path.join(root, "src")
        write(os.path.join(src, "proj", "readme.txt"), b"read me\n")
        write(os.path.join(src, "proj", "sub", "deep", "data.bin"), bytes(range(256)) * 40)
        os.symlink("sub/deep/data.bin", os.path.join(src, "proj", "shortcut"))
        here = os.path.join(root, "here")
        archive = os.path.join(here, "proj.7z")
        os.makedirs(here)
        subprocess.run([opts.ref, "a", "-bd", "-snl", archive, "proj"], check=True, cwd=src,
                       stdout=subprocess.DEVNULL)
        # The user's own folder of the archive's top-level name.
        write(os.path.join(here, "proj", "mine.txt"), b"mine\n")
        mine = snapshot(os.path.join(here, "proj"))

        ref = reference_tree(opts.ref, archive)
        expected = snapshot(os.path.join(ref, "proj"))
        shutil.rmtree(ref)

        session.start_first([opts.app, "--extract-here", archive])

        def arrived():
            names = sorted(os.listdir(here))
            return names == ["proj", "proj 2", "proj.7z"] and snapshot(os.path.join(here, "proj")) == expected
        try:
            wait_for("the extracted folder", arrived)
        except SystemExit:
            print("  beside the archive: %s" % sorted(os.listdir(here)), flush=True)
            raise
        if snapshot(os.path.join(here, "proj 2")) != mine:
            fail("the user's folder was changed: %s" % tree(os.path.join(here, "proj 2")))
        if not os.path.exists(log) or os.path.getsize(log) == 0:
            fail("the preload refused nothing: the test did not run on a refusing file system")
        print("ok: one-folder archive extracted whole where RENAME_NOREPLACE is refused", flush=True)
        session.stop_first()
        left = [n for n in os.listdir(here) if n.startswith(".")]
        if left:
            fail("hidden items left beside the archive: %s" % left)
    finally:
        removed = remove_tree(root)
    return 0 if removed else 1


if __name__ == "__main__":
    sys.exit(main())
