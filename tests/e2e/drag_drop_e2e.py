#!/usr/bin/env python3
"""Real drags between the program and two small peer programs, under a real X server (run it with
tests/support/with_x_server.py and dbus-run-session): private HOME and XDG folders, the pointer
driven through the X test extension (xdotool), the reference 7z command as the judge.

The program starts with one workspace folder (as a user who added it in an earlier run left it). The
script finds rows the way a keyboard user does: it focuses a pane, types the first letter of a name, and finds
the selected row on a screenshot by the style's selection colour (which the drop target reports).

1. Out: the workspace folder is shown, an archive in it is opened, and its entries are dragged onto
   the drop target program: a folder and a file of a zip, then the folder of a .tar.gz (listed
   through the tar inside it). The target reads the text/uri-list at the drop and must find the
   entries extracted, whole and with the archive's content, in a private folder of that drag; a
   drag first dropped on the half of the target that refuses drops makes no files.
2. In: the drag source program drags local files onto the archive pane showing the workspace folder.
   Plain files run the configured way (copy): dropped below the rows, the copies appear in the shown
   folder and the originals stay; dropped on a folder's row, in that folder. An archive with a plain
   file runs the default way for mixed sets (compress): one new archive in the shown folder holds
   both. The source is told "copy" each time, though it offered a move.
"""

import argparse
import hashlib
import json
import os
import random
import subprocess
import sys
import tarfile
import tempfile
import threading
import time

from launchers_e2e import Session, fail, screenshot, wait_for, write

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from scratch_tree import remove_tree  # noqa: E402

# The program's window is 800 pixels wide at the left of a 1280x800 screen; the peers sit beside it.
TARGET_GEOMETRY = (1120, 60, 150, 300)
SOURCE_GEOMETRY = (1120, 420, 150, 200)


class Peer:
    """A peer program whose stdout lines are collected as they come."""

    def __init__(self, argv, env):
        self.lines = []
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def mark(self):
        """Where the lines of what happens next start."""
        with self.lock:
            return len(self.lines)

    def seen(self, prefix, since=0):
        with self.lock:
            return [line for line in self.lines[since:] if line.startswith(prefix)]

    def wait_line(self, prefix, what, since=0):
        wait_for(what, lambda: self.seen(prefix, since) or self.proc.poll() is not None)
        if not self.seen(prefix, since):
            fail("%s ended early (%s)" % (what, self.proc.returncode))
        return self.seen(prefix, since)[-1]

    def geometry(self):
        x, y, w, h = (int(v) for v in self.wait_line("READY ", "the peer window").split()[1:])
        return x, y, w, h

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def xdotool(session, *args):
    subprocess.run(["xdotool"] + [str(a) for a in args], env=session.env, check=True)


def screen_pixels(session):
    """The root window as (width, height, RGB bytes)."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=session.env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum, separated by white space
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        fail("unexpected screenshot format")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def selected_bands(session, highlight, x0, x1, y0, y1):
    """The y ranges [top, bottom) within the box where most of each pixel line has the selection colour."""
    width, _, pixels = screen_pixels(session)
    xs = range(x0, x1, 3)

    def is_highlight(x, y):
        i = (y * width + x) * 3
        return all(abs(pixels[i + k] - highlight[k]) <= 8 for k in range(3))

    bands, top = [], None
    for y in range(y0, y1):
        hit = sum(1 for x in xs if is_highlight(x, y)) > len(xs) * 0.6
        if hit and top is None:
            top = y
        elif not hit and top is not None:
            bands.append((top, y))
            top = None
    if top is not None:
        bands.append((top, y1))
    # Selected rows touch; the current row's focus frame may draw a line between them.
    merged = []
    for band in bands:
        if merged and band[0] - merged[-1][1] <= 2:
            merged[-1] = (merged[-1][0], band[1])
        else:
            merged.append(band)
    return merged


class Window:
    """The program's main window and the boxes of its two list panes, from its geometry."""

    def __init__(self, session):
        found = []

        def mapped():
            found[:] = session.visible_windows()
            return len(found) == 1
        wait_for("the main window", mapped)
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]], env=session.env,
                             stdout=subprocess.PIPE, check=True, text=True).stdout
        geo = dict(line.split("=", 1) for line in out.split())
        self.x, self.y, self.w, self.h = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        # The workspace pane opens 220 wide at the left; the archive pane takes the rest, below the toolbar
        # (the preview is hidden at start).
        self.workspace = (self.x + 6, self.x + 200)
        self.archive = (self.x + 240, self.x + self.w - 40)
        self.rows_top, self.rows_bottom = self.y + 60, self.y + self.h - 40

    def empty_spot(self, pane):
        """A point of the pane below its few rows."""
        left, right = pane
        return (left + right) // 2, self.y + self.h * 85 // 100


def select_row(session, window, pane, highlight, name, rows=1):
    """Selects the row named `name` by typing its first letter into the pane, as a keyboard user does
    (the fixture's names start with distinct letters in every listing, and one key cannot be split by a
    slow machine into two searches), and answers its centre on screen. With rows > 1 the following
    rows are added with Shift+Down, and the centre of the first row is answered."""
    left, right = pane
    found = []

    def selected():
        xdotool(session, "mousemove", *window.empty_spot(pane), "click", 1)
        # The view's keyboard search starts afresh after a pause (QApplication::keyboardInputInterval).
        time.sleep(1.0)
        xdotool(session, "type", name[0])
        for _ in range(rows - 1):
            xdotool(session, "key", "shift+Down")
        found[:] = selected_bands(session, highlight, left, right, window.rows_top, window.rows_bottom)
        return len(found) == 1
    try:
        wait_for("the row " + name, selected)
    except SystemExit:
        screenshot(session, "no-row-%s.png" % name)
        print("  selected bands: %s" % found, flush=True)
        raise
    top, bottom = found[0]
    row_height = (bottom - top) / rows
    return (left + right) // 2, int(top + row_height / 2)


def drag(session, start, end, steps=25):
    """Press at start, move to end in small steps (the drag loop follows real pointer motion), release."""
    xdotool(session, "mousemove", *start)
    time.sleep(0.2)
    xdotool(session, "mousedown", 1)
    time.sleep(0.2)
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdotool(session, "mousemove", x, y)
        time.sleep(0.05)
    # A last wiggle over the target, so that it has answered the position before the release.
    for dx in (3, -3, 0):
        xdotool(session, "mousemove", end[0] + dx, end[1])
        time.sleep(0.2)
    xdotool(session, "mouseup", 1)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def listing(ref7z, archive):
    """The item paths of an archive, as the reference command lists them."""
    out = subprocess.run([ref7z, "l", "-slt", "-ba", archive], stdout=subprocess.PIPE, check=True, text=True).stdout
    return sorted(line[len("Path = "):] for line in out.splitlines() if line.startswith("Path = "))


def digests(files):
    return {rel: hashlib.sha256(data).hexdigest() for rel, data in files.items()}


def make_fixtures(ref7z, root):
    """The workspace folder with a zip and a compressed tar, files outside it to drop in; and what the
    archives' dragged entries hold (path -> SHA-256). Within each listing the script selects from,
    the names start with distinct letters."""
    rnd = random.Random(18)
    work = os.path.join(root, "work")
    src = os.path.join(root, "archived")
    zipped = {
        "docs/readme.txt": b"read me\n",
        "docs/deep/note.md": b"# note\n" * 50,
        "top.bin": bytes(rnd.getrandbits(8) for _ in range(5000)),
    }
    tarred = {
        "project/readme.txt": b"project notes\n",
        "project/src/main.c": b"int main(void) { return 0; }\n" * 20,
    }
    for rel, data in list(zipped.items()) + list(tarred.items()):
        write(os.path.join(src, rel), data)
    os.makedirs(work)
    subprocess.run([ref7z, "a", "-bd", os.path.join(work, "sample.zip"), "docs", "top.bin"], check=True, cwd=src,
                   stdout=subprocess.DEVNULL)
    with tarfile.open(os.path.join(work, "bundle.tar.gz"), "w:gz") as t:
        t.add(os.path.join(src, "project"), arcname="project")
    write(os.path.join(work, "existing.txt"), b"already here\n")
    outside = os.path.join(root, "outside")
    write(os.path.join(outside, "one.txt"), b"one\n" * 40)
    write(os.path.join(outside, "pics", "a.txt"), b"picture list\n")
    write(os.path.join(outside, "loose.txt"), b"loose\n")
    subprocess.run([ref7z, "a", "-bd", os.path.join(outside, "extra.zip"), "one.txt"], check=True, cwd=outside,
                   stdout=subprocess.DEVNULL)
    return work, outside, digests(zipped), digests(tarred)


def seed_settings(session, work):
    """What an earlier run leaves: the workspace folder with its grant, and plain files dropped from
    outside set to be copied (archives and mixed sets keep their defaults)."""
    config = os.path.join(session.env["XDG_CONFIG_HOME"], "Brambole")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Brambole.ini"), "w") as f:
        f.write("[General]\nworkspacedir=%s\n\n[dragDrop]\nOutsideToAppNorArchiveFileDragWay=0\n" % work)
    data = os.path.join(session.env["XDG_DATA_HOME"], "Brambole")
    os.makedirs(data, mode=0o700, exist_ok=True)
    st = os.stat(work)
    with open(os.path.join(data, "private.dict"), "w") as f:
        json.dump([{"path": work, "device": str(st.st_dev), "inode": str(st.st_ino)}], f)


def check_drag_out(target, since, count, expected):
    """The target's report of a drop: `count` URLs, extracted whole (file path below the drag's folder
    -> SHA-256) into one private folder of the drag."""
    got_count = int(target.wait_line("DROPPED ", "the drop on the target", since).split()[1])
    urls = [line[len("URL "):] for line in target.seen("URL ", since)]
    if got_count != count or len(urls) != count or not all(u.startswith("file:///") for u in urls):
        fail("the target got %s" % urls)
    found = {}
    for line in target.lines[since:]:
        kind, _, rest = line.partition(" ")
        if kind == "FILE":
            path, digest = rest.rsplit(" ", 1)
            found[path] = digest
        elif kind == "MISSING":
            fail("the target found no file at " + rest)
    tops = [line[len("DIR "):] for line in target.seen("DIR ", since)] + list(found)
    folder = os.path.dirname(min(tops, key=len))
    got = {os.path.relpath(path, folder): digest for path, digest in found.items()}
    if got != expected:
        fail("extracted %s, expected %s" % (sorted(got), sorted(expected)))
    if os.stat(folder).st_mode & 0o077:
        fail("the drag's folder %s is open to others" % folder)
    return folder


def drag_in(session, opts, end, files):
    """Drags the files from a new source program to the point `end` of the archive pane. Answers the
    source, still running (it serves the drop's data until the receiver has read it), and the action
    it was told."""
    source = Peer([opts.source] + [str(v) for v in SOURCE_GEOMETRY] + files, session.env)
    try:
        x, y, w, h = source.geometry()
        drag(session, (x + w // 2, y + h // 2), end)
        return source, int(source.wait_line("RESULT ", "the end of the drag").split()[1])
    except BaseException:
        source.stop()
        raise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--target", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--ref", default="/usr/lib/p7zip/7z")
    opts = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        fail("no X server (run under tests/support/with_x_server.py)")

    root = tempfile.mkdtemp(prefix="brambole-dnd-")
    session = None
    peers = []
    try:
        session = Session(root)
        session.env["QT_QPA_PLATFORM"] = "xcb"
        work, outside, zipped, tarred = make_fixtures(opts.ref, root)
        seed_settings(session, work)
        session.start_first([opts.app])
        window = Window(session)
        target = Peer([opts.target] + [str(v) for v in TARGET_GEOMETRY], session.env)
        peers.append(target)
        tx, ty, tw, th = target.geometry()
        highlight = tuple(int(v) for v in target.wait_line("HIGHLIGHT ", "the selection colour").split()[1:])

        # ---- 1: archive entries out to the drop target ----
        def open_archive(name):
            xdotool(session, "mousemove", *select_row(session, window, window.workspace, highlight, "work"), "click", 1)
            row = select_row(session, window, window.archive, highlight, name)
            xdotool(session, "mousemove", *row, "click", "--repeat", 2, "--delay", 80, 1)

        open_archive("sample.zip")
        # The archive's two top-level rows, the folder first.
        start = select_row(session, window, window.archive, highlight, "docs", rows=2)
        # Dropped on the target's refusing half first: nothing asks for the files, so none are made.
        since = target.mark()
        drag(session, start, (tx + tw // 2, ty + th * 3 // 4))
        target.wait_line("LEFT", "the refused drag to leave the target", since)
        if target.seen("DROPPED ", since):
            fail("the target's refusing half took a drop")
        since = target.mark()
        drag(session, start, (tx + tw // 2, ty + th // 4))
        first = check_drag_out(target, since, 2, zipped)
        copies = sorted(base for base, _, files in os.walk(root) if "note.md" in files)
        if copies != sorted([os.path.join(root, "archived", "docs", "deep"), os.path.join(first, "docs", "deep")]):
            fail("entries were extracted outside the drag that was dropped on the target: %s" % copies)
        print("ok: a folder and a file dragged out of a zip reached the target extracted, and only then", flush=True)

        # A compressed tar is listed through the tar inside it; its entries come from there.
        open_archive("bundle.tar.gz")
        start = select_row(session, window, window.archive, highlight, "project")
        since = target.mark()
        drag(session, start, (tx + tw // 2, ty + th // 4))
        second = check_drag_out(target, since, 1, tarred)
        if second == first:
            fail("two drags shared the folder " + first)
        print("ok: a folder dragged out of a .tar.gz reached the target extracted", flush=True)

        # ---- 2: files in from the drag source ----
        xdotool(session, "mousemove", *select_row(session, window, window.workspace, highlight, "work"), "click", 1)
        before = set(os.listdir(work))
        source, action = drag_in(session, opts, window.empty_spot(window.archive),
                                 [os.path.join(outside, "one.txt"), os.path.join(outside, "pics")])
        peers.append(source)

        def copied():
            # A folder shows up before what it holds: the copies are judged whole.
            return set(os.listdir(work)) - before == {"one.txt", "pics"} and all(
                os.path.isfile(os.path.join(work, rel))
                and sha256(os.path.join(work, rel)) == sha256(os.path.join(outside, rel))
                for rel in ("one.txt", "pics/a.txt"))
        wait_for("whole copies in the shown folder", copied)
        if sorted(os.listdir(os.path.join(work, "pics"))) != ["a.txt"]:
            fail("the copied folder holds %s" % os.listdir(os.path.join(work, "pics")))
        if action != 1:
            fail("the source was told %d after a copy, not copy (1)" % action)
        print("ok: plain files dropped on the pane were copied into the shown folder", flush=True)
        source.stop()

        # A drop on a folder's row goes into that folder.
        pics = select_row(session, window, window.archive, highlight, "pics")
        source, action = drag_in(session, opts, pics, [os.path.join(outside, "loose.txt")])
        peers.append(source)
        wait_for("the copy in the folder dropped on", lambda: os.path.isfile(os.path.join(work, "pics", "loose.txt"))
                 and sha256(os.path.join(work, "pics", "loose.txt")) == sha256(os.path.join(outside, "loose.txt")))
        if "loose.txt" in os.listdir(work):
            fail("a drop on a folder's row also copied into the shown folder")
        if action != 1:
            fail("the source was told %d after a copy, not copy (1)" % action)
        print("ok: a file dropped on a folder's row was copied into that folder", flush=True)
        source.stop()

        before = set(os.listdir(work))
        source, action = drag_in(session, opts, window.empty_spot(window.archive),
                                 [os.path.join(outside, "extra.zip"), os.path.join(outside, "loose.txt")])
        peers.append(source)
        made = []

        def archive_made():
            made[:] = sorted(set(os.listdir(work)) - before)
            return len(made) == 1 and made[0].startswith("outside.") and subprocess.run(
                [opts.ref, "t", "-bd", os.path.join(work, made[0])], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0
        try:
            wait_for("one archive made in the shown folder", archive_made)
        except SystemExit:
            screenshot(session, "no-archive-made.png")
            print("  new in the shown folder: %s; the source was told %d" % (made, action), flush=True)
            raise
        if listing(opts.ref, os.path.join(work, made[0])) != ["extra.zip", "loose.txt"]:
            fail("the archive made holds %s" % listing(opts.ref, os.path.join(work, made[0])))
        for name in ("extra.zip", "loose.txt", "one.txt", "pics"):
            if not os.path.exists(os.path.join(outside, name)):
                fail("the dropped %s is gone from where it was" % name)
        if action != 1:
            fail("the source was told %d after a compression, not copy (1)" % action)
        print("ok: an archive and a file dropped on the pane were compressed into one archive there", flush=True)
    except SystemExit:
        if session:
            screenshot(session, "failure.png")
        raise
    finally:
        for peer in peers:
            peer.stop()
        if session:
            session.stop_first()
        removed = remove_tree(root)
    return 0 if removed else 1


if __name__ == "__main__":
    sys.exit(main())
