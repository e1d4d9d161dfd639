#!/usr/bin/env python3
"""Install and uninstall into temporary prefixes, as `make install` and `make uninstall` do, and judge
what is left for the other programs of that prefix:

- a prefix that does not exist yet, the user's own: the install makes no desktop database and no icon
  cache, puts the GNOME Files scripts in its data folder, and the uninstall leaves nothing, not even
  the folders (the prefix itself included);
- a prefix where other programs live, with a desktop database and an icon cache: no GNOME Files
  script goes there (that menu is read from the user's folder only); both caches are refreshed to
  name Brambole's entry and icon, the uninstall refreshes them again so that they no longer do, and
  the prefix holds exactly what it held before, the caches naming what they named;
- an install over an earlier install still removes, at the uninstall, the folders the first one made.
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from scratch_tree import remove_tree  # noqa: E402


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def install(build, prefix, data_home=None):
    env = dict(os.environ, BRAMBOLE_NAUTILUS_PYTHON="0")
    env.pop("XDG_DATA_HOME", None)
    if data_home:
        env["XDG_DATA_HOME"] = data_home
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL, env=env)


SCRIPTS = "share/nautilus/scripts"


def uninstall(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def listing(root):
    """Every folder and file below root (root itself excluded), as relative paths."""
    out = set()
    for base, dirs, files in os.walk(root):
        for name in dirs + files:
            out.add(os.path.relpath(os.path.join(base, name), root))
    return out


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


CACHES = ("share/applications/mimeinfo.cache", "share/icons/hicolor/icon-theme.cache")


def fresh_prefix(build, root):
    parent = os.path.join(root, "home")
    os.makedirs(parent)
    prefix = os.path.join(parent, ".local")
    # A user's own prefix: GNOME Files reads the Scripts menu from its data folder.
    install(build, prefix, data_home=os.path.join(prefix, "share"))
    made = listing(prefix)
    if not os.path.isfile(os.path.join(prefix, SCRIPTS, "Extract with Brambole")):
        fail("a per-user install without the GNOME Files extension has no Scripts menu entries")
    for cache in CACHES:
        if cache in made:
            fail("a fresh install made " + cache)
    if "share/brambole/install_folders.txt" not in made:
        fail("the install did not record the folders it made")
    uninstall([os.path.join(prefix, "bin", "brambole-uninstall")])
    if os.path.exists(prefix):
        fail("the uninstall left %s" % sorted(listing(prefix)))
    if not os.path.isdir(parent):
        fail("the uninstall removed the prefix's parent, which it did not make")
    print("ok: a fresh prefix gets no caches and is gone after the uninstall", flush=True)


def shared_prefix(build, source, root):
    prefix = os.path.join(root, "shared prefix")
    # Another program's desktop entry and icon, with the caches that describe them.
    write(os.path.join(prefix, "share/applications/other.desktop"),
          b"[Desktop Entry]\nType=Application\nName=Other\nExec=other %F\nMimeType=application/zip;\n")
    write(os.path.join(prefix, "share/icons/hicolor/scalable/apps/other.svg"),
          b'<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"/>\n')
    write(os.path.join(prefix, "share/icons/hicolor/index.theme"),
          b"[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\nSize=16\nType=Scalable\n")
    subprocess.run(["update-desktop-database", "-q", os.path.join(prefix, "share/applications")], check=True)
    subprocess.run(["gtk-update-icon-cache", "-q", "-f", os.path.join(prefix, "share/icons/hicolor")], check=True)
    before = listing(prefix)
    desktop_before = read(os.path.join(prefix, CACHES[0]))

    install(build, prefix)
    # Scripts anywhere but the user's own data folder are never read: a shared prefix gets none.
    if os.path.exists(os.path.join(prefix, SCRIPTS)):
        fail("a shared prefix got Scripts menu entries that GNOME Files never reads")
    desktop = read(os.path.join(prefix, CACHES[0]))
    icons = read(os.path.join(prefix, CACHES[1]))
    if b"brambole.desktop" not in desktop or b"other.desktop" not in desktop:
        fail("the install did not refresh the desktop database: %r" % desktop)
    if b"brambole" not in icons or b"other" not in icons:
        fail("the install did not refresh the icon cache")

    # As `make uninstall` runs it: the source tree's script with the prefix's manifest.
    uninstall([os.path.join(source, "scripts", "uninstall"),
               os.path.join(prefix, "share", "brambole", "install_manifest.txt")])
    after = listing(prefix)
    if after != before:
        fail("the uninstall left %s and took %s" % (sorted(after - before), sorted(before - after)))
    if read(os.path.join(prefix, CACHES[0])) != desktop_before:
        fail("the desktop database still differs from before: %r" % read(os.path.join(prefix, CACHES[0])))
    icons = read(os.path.join(prefix, CACHES[1]))
    if b"brambole" in icons or b"other" not in icons:
        fail("the uninstall did not refresh the icon cache")
    print("ok: a shared prefix's caches are refreshed both ways and it is left as it was", flush=True)


def installed_twice(build, root):
    prefix = os.path.join(root, "twice")
    install(build, prefix)
    install(build, prefix)
    uninstall([os.path.join(prefix, "bin", "brambole-uninstall")])
    if os.path.exists(prefix):
        fail("after two installs the uninstall left %s" % sorted(listing(prefix)))
    print("ok: an install over an install still removes the folders the first one made", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    opts = parser.parse_args()
    root = tempfile.mkdtemp(prefix="brambole-prefix-")
    try:
        fresh_prefix(opts.build, root)
        shared_prefix(opts.build, opts.source, root)
        installed_twice(opts.build, root)
    finally:
        removed = remove_tree(root)
    return 0 if removed else 1


if __name__ == "__main__":
    sys.exit(main())
