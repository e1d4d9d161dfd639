"""Brambole's entries in the context menu of GNOME Files: "Compress with Brambole" on any selection of
local files and folders, "Extract with Brambole" and "Extract Here with Brambole" on a selection of archives.

The selected paths reach Brambole as an argument list (no shell), after "--"."""

import subprocess
import threading

import gi

try:
    gi.require_version("Nautilus", "4.0")
except ValueError:
    gi.require_version("Nautilus", "3.0")
from gi.repository import GObject, Nautilus  # noqa: E402

BRAMBOLE = @PY_EXEC@
ARCHIVE_TYPES = tuple(@PY_MIMES@)


def _local_paths(files):
    paths = []
    for f in files:
        location = f.get_location()
        path = location.get_path() if location is not None else None
        if not path:
            return []
        paths.append(path)
    return paths


def _is_archive(f):
    return any(f.is_mime_type(t) for t in ARCHIVE_TYPES)


def _run(_item, verb, paths):
    process = subprocess.Popen([BRAMBOLE, verb, "--"] + paths, stdin=subprocess.DEVNULL, start_new_session=True)
    # GNOME Files never waits for its children: a thread collects this one when it ends, so that it is
    # not left defunct until the next start.
    threading.Thread(target=process.wait, daemon=True).start()


class BramboleMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    # GNOME Files 43 and later call get_file_items(files); older ones get_file_items(window, files).
    def get_file_items(self, *args):
        files = args[-1]
        paths = _local_paths(files)
        if not paths:
            return []
        entries = [("compress", "Compress with Brambole", "--compress")]
        if all(_is_archive(f) for f in files):
            entries += [("extract", "Extract with Brambole", "--extract"),
                        ("extract-here", "Extract Here with Brambole", "--extract-here")]
        items = []
        for name, label, verb in entries:
            item = Nautilus.MenuItem(name="Brambole::" + name, label=label)
            item.connect("activate", _run, verb, paths)
            items.append(item)
        return items
