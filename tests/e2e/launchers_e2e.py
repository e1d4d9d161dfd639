#!/usr/bin/env python3
"""The launchers end to end, as a user runs them, under a real X server (run it with tests/support/with_x_server.py and
dbus-run-session): private HOME and XDG folders, the default settings, the reference 7z command as the
judge.

1. A first instance starts idle; every request after it is a second start that must hand its files
   over and end: `brambole --extract` on a zip, a .tar.gz, a volume set and a 7z with an encrypted
   header (the password window is answered by typing into it) gives exactly the reference command's
   tree next to each archive; `brambole --compress` on two files makes an archive that the reference
   command tests clean.
2. While an extraction runs under its progress sheet, the window manager's close button still reaches
   the window: it asks, the user confirms, the job stops and the program ends, leaving nothing of the
   extraction behind.
3. The program is installed into a private prefix; the desktop entry's Exec lines (the main one and
   both actions), expanded as a file manager expands them, do what they say; run without files, as a
   dock or a menu runs the launcher icon's actions, the two actions ask for the files in the window and
   then compress or extract what was chosen.
4. With the compress settings' destination a custom folder W, `brambole --compress W` twice writes
   W/W.zip and then W/"W 2.zip", the first left exactly as it was; under umask 022 an archive of
   several top-level items extracts into a folder of mode 755, its content as the reference
   command's.
"""

import argparse
import ctypes
import ctypes.util
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tarfile
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from scratch_tree import remove_tree  # noqa: E402

TIMEOUT = 60


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


# The programs that must keep running while the test waits: (process, file of its output, name). A
# wait ends as soon as one of them has ended, telling its status and what it wrote.
_running = []


def expect_running(process, log, name):
    _running.append((process, log, name))


def no_longer_running(process):
    _running[:] = [entry for entry in _running if entry[0] is not process]


def output_of(log, limit=6000):
    try:
        with open(log, "rb") as f:
            text = f.read().decode("utf-8", "replace")
    except OSError:
        return "(no output kept)"
    return text[-limit:] if text else "(no output)"


def wait_for(what, predicate, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return
        for process, log, name in _running:
            if process.poll() is not None:
                fail("%s ended with status %s while the test waited for %s; its output:\n%s"
                     % (name, process.returncode, what, output_of(log)))
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def tree(path):
    """Relative path -> ('d',) or ('f', bytes) or ('l', target), for everything below path."""
    out = {}
    for base, dirs, files in os.walk(path):
        for name in dirs + files:
            full = os.path.join(base, name)
            rel = os.path.relpath(full, path)
            if os.path.islink(full):
                out[rel] = ("l", os.readlink(full))
            elif os.path.isdir(full):
                out[rel] = ("d",)
            else:
                with open(full, "rb") as f:
                    out[rel] = ("f", f.read())
    return out


def reference_tree(ref7z, archive, password=None, inner_tar=False):
    out = tempfile.mkdtemp(prefix="ref-")
    cmd = [ref7z, "x", "-y", "-bd", "-o" + out]
    if password:
        cmd.append("-p" + password)
    subprocess.run(cmd + [archive], check=True, stdout=subprocess.DEVNULL)
    if inner_tar:
        (tar,) = os.listdir(out)
        second = tempfile.mkdtemp(prefix="ref-")
        subprocess.run([ref7z, "x", "-y", "-bd", "-o" + second, os.path.join(out, tar)], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.rmtree(out)
        out = second
    return out


def snapshot(path):
    if os.path.islink(path):
        return ("l", os.readlink(path))
    if os.path.isdir(path):
        return ("d", tree(path))
    with open(path, "rb") as f:
        return ("f", f.read())


def expect_extracted(ref7z, archive, before, stem, password=None, inner_tar=False):
    """The items new beside the archive hold exactly what the reference command extracts: its one
    top-level item in place, or several in a new folder named after the archive."""
    folder = os.path.dirname(archive)
    ref = reference_tree(ref7z, archive, password, inner_tar)
    top = sorted(os.listdir(ref))
    if len(top) == 1:
        expected_new, expected = top, snapshot(os.path.join(ref, top[0]))
    else:
        expected_new, expected = [stem], ("d", tree(ref))
    shutil.rmtree(ref)
    seen = []

    def done():
        new = sorted(set(os.listdir(folder)) - before)
        seen[:] = new
        return new == expected_new and snapshot(os.path.join(folder, new[0])) == expected
    try:
        wait_for("the extraction of " + os.path.basename(archive), done)
    except SystemExit:
        print("  new beside the archive: %s, expected %s" % (seen, expected_new), flush=True)
        raise
    print("ok: extracted " + os.path.basename(archive), flush=True)


def expect_archive_tests_clean(ref7z, path):
    def clean():
        return os.path.isfile(path) and subprocess.run(
            [ref7z, "t", "-bd", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    wait_for("a clean archive " + path, clean)
    print("ok: compressed " + os.path.basename(path), flush=True)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_fixtures(ref7z, root):
    rnd = random.Random(24)
    a = os.path.join(root, "a")
    src = os.path.join(root, "src")
    write(os.path.join(src, "docs", "readme.txt"), b"read me\n")
    write(os.path.join(src, "docs", "deep", "note.md"), b"# note\n" * 50)
    write(os.path.join(src, "top.bin"), bytes(rnd.getrandbits(8) for _ in range(3000)))
    os.makedirs(a)
    run = lambda *cmd: subprocess.run(list(cmd), check=True, cwd=src, stdout=subprocess.DEVNULL)
    run(ref7z, "a", "-bd", os.path.join(a, "several.zip"), "docs", "top.bin")
    with tarfile.open(os.path.join(a, "project.tar.gz"), "w:gz") as t:
        t.add(os.path.join(src, "docs"), arcname="project")
    write(os.path.join(src, "big.dat"), bytes(rnd.getrandbits(8) for _ in range(60000)))
    run(ref7z, "a", "-bd", "-mx=0", "-v25k", os.path.join(a, "volumes.7z"), "big.dat", "docs")
    run(ref7z, "a", "-bd", "-psecret", "-mhe=on", os.path.join(a, "locked.7z"), "docs", "top.bin")
    return a, src


class Session:
    def __init__(self, root):
        self.root = root
        self.env = dict(os.environ)
        for key, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(root, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[key] = path
        # Revealing results would start a file manager or a browser: a quiet stand-in answers instead.
        stub = os.path.join(root, "bin")
        os.makedirs(stub, exist_ok=True)
        for name in ("xdg-open", "gio"):
            with open(os.path.join(stub, name), "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(os.path.join(stub, name), 0o755)
        self.env["PATH"] = stub + os.pathsep + self.env.get("PATH", "")
        self.env.pop("SESSION_MANAGER", None)
        self.socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "brambole.socket")
        self.first = None
        self.starts = 0

    def log_file(self):
        """A new file for the output of one start, kept in the session's folder."""
        self.starts += 1
        return os.path.join(self.root, "start-%d.log" % self.starts)

    def start(self, argv):
        """Starts the program as the first instance, its output kept; waits end when it ends."""
        log = self.log_file()
        with open(log, "wb") as out:
            self.first = subprocess.Popen(argv, env=self.env, stdout=out, stderr=subprocess.STDOUT)
        expect_running(self.first, log, "the first instance %s" % argv[1:])
        return self.first

    def start_first(self, argv):
        self.start(argv)
        wait_for("the first instance's channel", lambda: os.path.exists(self.socket))

    def second_start(self, argv):
        """A later start: it must hand its request over and end at once, the first instance going on."""
        started = time.monotonic()
        done = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        if done.returncode != 0:
            fail("second start %s ended with %d; its output:\n%s"
                 % (argv[1:], done.returncode, done.stdout.decode("utf-8", "replace") or "(no output)"))
        for process, log, name in _running:
            if process.poll() is not None:
                fail("%s ended with status %s; its output:\n%s" % (name, process.returncode, output_of(log)))
        return time.monotonic() - started

    def end_first(self, sig):
        """Ends the first instance with the signal and waits for it."""
        if self.first:
            no_longer_running(self.first)
            if self.first.poll() is None:
                self.first.send_signal(sig)
                self.first.wait(timeout=30)
        if os.path.exists(self.socket):
            os.unlink(self.socket)

    def stop_first(self):
        self.end_first(signal.SIGTERM)

    def visible_windows(self):
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brambole$"], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return done.stdout.split()

    def choose_in_panel(self, title, path, shot=None):
        """The open panel the window asks with: the path typed into its name field, then Return."""
        found = []

        def panel():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title], env=self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            found[:] = done.stdout.split()
            return bool(found)
        wait_for("the panel " + title, panel)
        time.sleep(0.5)
        if shot:
            screenshot(self, shot)
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=self.env, check=False)
        subprocess.run(["xdotool", "type", "--delay", "10", path], env=self.env, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=self.env, check=True)

    def window_size(self, window_id):
        done = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        fields = dict(line.split("=", 1) for line in done.stdout.split() if "=" in line)
        return int(fields.get("WIDTH", 0)), int(fields.get("HEIGHT", 0))

    def password_window_up(self):
        """A window beside the main one that is no progress sheet: the sheet is a single line high, and it
        waits behind a question that is up, so it may or may not be there too."""
        sizes = sorted((self.window_size(w) for w in self.visible_windows()), key=lambda s: s[0] * s[1])
        return len(sizes) >= 2 and any(height > 60 for _, height in sizes[:-1])

    def answer_password(self, password):
        # The password window comes up over the main window, and takes the focus.
        wait_for("the password window", self.password_window_up)
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", "--delay", "20", password], env=self.env, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=self.env, check=True)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def press_close_button(window_id):
    """What a window manager sends when the user clicks a window's close button: WM_DELETE_WINDOW."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = _Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window_id
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def screenshot(session, name):
    folder = os.environ.get("BRAMBOLE_E2E_SHOTS")
    if folder and shutil.which("import"):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name)], env=session.env, check=False)


def make_slow_archive(ref7z, folder):
    """An archive whose extraction takes a few seconds: PPMd decodes slowly."""
    rnd = random.Random(7)
    words = [bytes(rnd.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(2, 9))) for _ in range(5000)]
    data = os.path.join(folder, "slow-src", "words.txt")
    os.makedirs(os.path.dirname(data))
    block = b" ".join(rnd.choice(words) for _ in range(300000))
    with open(data, "wb") as f:
        for i in range(12):
            f.write(block[i * 997:] + block[:i * 997])
    archive = os.path.join(folder, "slow", "slow.7z")
    os.makedirs(os.path.dirname(archive))
    subprocess.run([ref7z, "a", "-bd", "-m0=PPMd", "-mx=1", archive, data, os.path.join(folder, "src", "top.bin")],
                   check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(os.path.dirname(data))
    return archive


def seed_compress_destination(session, folder):
    """The compress settings of an earlier run: archives go into a custom folder."""
    config = os.path.join(session.env["XDG_CONFIG_HOME"], "Brambole")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Brambole.ini"), "w") as f:
        f.write("[compress]\nsaveway=2\nsavepath=%s\n" % folder)


def modes(path):
    """Relative path -> permission bits, for the path itself ('.') and everything below it."""
    out = {".": stat.S_IMODE(os.lstat(path).st_mode)}
    for base, dirs, files in os.walk(path):
        for name in dirs + files:
            full = os.path.join(base, name)
            out[os.path.relpath(full, path)] = stat.S_IMODE(os.lstat(full).st_mode)
    return out


def check_own_folder_and_namesakes(opts, root, a):
    """Part 4: nothing the user made is updated or replaced, and what is made is the user's."""
    session = Session(os.path.join(root, "own"))
    w = os.path.join(root, "own", "W")
    write(os.path.join(w, "a.txt"), b"alpha\n" * 50)
    write(os.path.join(w, "sub", "b.txt"), b"beta\n" * 50)
    seed_compress_destination(session, w)
    session.start_first([opts.app])
    try:
        session.second_start([opts.app, "--compress", w])
        first = os.path.join(w, "W.zip")
        expect_archive_tests_clean(opts.ref, first)
        # The job has ended once its sheet is gone with the archive in place.
        wait_for("the end of the first compression", lambda: len(session.visible_windows()) == 1)
        with open(first, "rb") as f:
            first_bytes = f.read()
        first_stat = os.stat(first)
        session.second_start([opts.app, "--compress", w])
        expect_archive_tests_clean(opts.ref, os.path.join(w, "W 2.zip"))
        wait_for("the end of the second compression", lambda: len(session.visible_windows()) == 1)
        with open(first, "rb") as f:
            if f.read() != first_bytes or os.stat(first).st_ino != first_stat.st_ino:
                fail("the first archive W.zip was changed by the second compression")
        if sorted(n for n in os.listdir(w) if n.endswith(".zip")) != ["W 2.zip", "W.zip"]:
            fail("W holds %s" % sorted(os.listdir(w)))
        print("ok: compressing W into W twice made W.zip and W 2.zip, the first untouched", flush=True)

        b = os.path.join(root, "own", "b")
        os.makedirs(b)
        shutil.copy(os.path.join(a, "several.zip"), b)
        before = set(os.listdir(b))
        session.second_start([opts.app, "--extract", os.path.join(b, "several.zip")])
        expect_extracted(opts.ref, os.path.join(b, "several.zip"), before, "several")
        ref = reference_tree(opts.ref, os.path.join(b, "several.zip"))
        try:
            expected = modes(ref)
        finally:
            shutil.rmtree(ref)
        got = modes(os.path.join(b, "several"))
        if got["."] != 0o755:
            fail("the archive's own folder has mode %o, not 755" % got["."])
        # The reference's own folder is a private temporary one: only what lies in it compares.
        del got["."], expected["."]
        if got != expected:
            fail("modes %s, the reference command's %s" % (
                {k: oct(v) for k, v in got.items()}, {k: oct(v) for k, v in expected.items()}))
        print("ok: an archive's own folder has mode 755 under umask 022, like the reference's", flush=True)
    finally:
        session.stop_first()


def desktop_exec_lines(path):
    """Group name -> Exec value of the entry and its actions."""
    lines, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line.strip("[]")
            elif line.startswith("Exec=") and group:
                lines[group] = line[len("Exec="):]
    return lines


def expand_exec(value, files):
    """The Exec value split into arguments and its field codes expanded, as the desktop entry
    format says a launcher does it."""
    args, cur, quoted, has = [], "", False, False
    i = 0
    while i < len(value):
        c = value[i]
        if quoted:
            if c == "\\" and i + 1 < len(value) and value[i + 1] in "\"`$\\":
                cur += value[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                cur += c
        elif c == '"':
            quoted, has = True, True
        elif c == " ":
            if cur or has:
                args.append(cur)
            cur, has = "", False
        else:
            cur += c
        i += 1
    if cur or has:
        args.append(cur)
    out = []
    for arg in args:
        if arg in ("%F", "%U"):
            out.extend(files)
        elif arg in ("%f", "%u"):
            out.extend(files[:1])
        elif arg in ("%i", "%c", "%k"):
            continue
        else:
            out.append(arg.replace("%%", "%"))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--ref", default="/usr/lib/p7zip/7z")
    opts = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        fail("no X server (run under tests/support/with_x_server.py)")

    # What the user's own new files and folders get (the reference command's too).
    os.umask(0o022)
    root = tempfile.mkdtemp(prefix="brambole-e2e-")
    try:
        session = Session(root)
        a, src = make_fixtures(opts.ref, root)

        # ---- 1: a running first instance takes every later start's request ----
        session.start_first([opts.app])
        cases = [("several.zip", "several", None, False), ("project.tar.gz", "project", None, False),
                 ("volumes.7z.002", "volumes", None, False), ("locked.7z", "locked", "secret", False)]
        for name, stem, password, _ in cases:
            archive = os.path.join(a, name)
            before = set(os.listdir(a))
            session.second_start([opts.app, "--extract", archive])
            if password:
                session.answer_password(password)
            judged = os.path.join(a, "volumes.7z.001") if name.startswith("volumes") else archive
            expect_extracted(opts.ref, judged, before, stem, password, inner_tar=name.endswith(".tar.gz"))
        print("ok: every later start handed its request to the first instance", flush=True)

        two = os.path.join(root, "pair")
        write(os.path.join(two, "one.txt"), b"one\n" * 100)
        write(os.path.join(two, "two.txt"), b"two\n" * 100)
        session.second_start([opts.app, "--compress", os.path.join(two, "one.txt"), os.path.join(two, "two.txt")])
        expect_archive_tests_clean(opts.ref, os.path.join(two, "pair.zip"))

        slow = make_slow_archive(opts.ref, root)
        main_window = session.visible_windows()
        if len(main_window) != 1:
            fail("expected the main window alone, saw %d windows" % len(main_window))
        session.second_start([opts.app, "--extract", slow])
        wait_for("the progress sheet", lambda: len(session.visible_windows()) >= 2)
        time.sleep(0.5)
        screenshot(session, "extraction-in-progress.png")
        press_close_button(int(main_window[0]))
        wait_for("the question before quitting", lambda: len(session.visible_windows()) >= 3, timeout=10)
        screenshot(session, "quit-while-extracting.png")
        no_longer_running(session.first)
        subprocess.run(["xdotool", "key", "Return"], env=session.env, check=True)
        try:
            session.first.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("the program did not end after the user confirmed quitting")
        left = sorted(set(os.listdir(os.path.dirname(slow))) - {"slow.7z"})
        if left:
            fail("a stopped extraction left %s behind" % left)
        print("ok: the close button quit during an extraction, nothing left behind", flush=True)
        session.stop_first()

        # ---- 2: installed, the desktop entry's lines do what they say ----
        prefix = os.path.join(root, "prefix")
        subprocess.run(["cmake", "--install", opts.build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        entry = os.path.join(prefix, "share", "applications", "brambole.desktop")
        icon = os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps", "brambole.svg")
        for path in (entry, icon, os.path.join(prefix, "bin", "brambole-7z"), os.path.join(prefix, "bin", "brambole-lunzip")):
            if not os.path.exists(path):
                fail("not installed: " + path)
        if shutil.which("desktop-file-validate"):
            subprocess.run(["desktop-file-validate", entry], check=True)
        execs = desktop_exec_lines(entry)
        if set(execs) != {"Desktop Entry", "Desktop Action compress", "Desktop Action extract"}:
            fail("Exec lines: %s" % sorted(execs))
        b = os.path.join(root, "b")
        os.makedirs(b)
        for name in ("several.zip", "locked.7z"):
            shutil.copy(os.path.join(a, name), b)
        shutil.copy(os.path.join(src, "top.bin"), b)

        before = set(os.listdir(b))
        main_line = expand_exec(execs["Desktop Entry"], [os.path.join(b, "several.zip")])
        if main_line[0] != os.path.join(prefix, "bin", "brambole"):
            fail("the entry does not run the installed program: %s" % main_line)
        session.start_first(main_line)
        expect_extracted(opts.ref, os.path.join(b, "several.zip"), before, "several")

        session.second_start(expand_exec(execs["Desktop Action compress"], [os.path.join(b, "top.bin")]))
        expect_archive_tests_clean(opts.ref, os.path.join(b, "top.zip"))

        before = set(os.listdir(b))
        session.second_start(expand_exec(execs["Desktop Action extract"], [os.path.join(b, "locked.7z")]))
        session.answer_password("secret")
        expect_extracted(opts.ref, os.path.join(b, "locked.7z"), before, "locked", "secret")
        print("ok: the installed desktop entry's three lines", flush=True)

        # The launcher icon's actions name no file: the window asks for them.
        c = os.path.join(root, "c")
        os.makedirs(c)
        shutil.copy(os.path.join(a, "several.zip"), c)
        shutil.copy(os.path.join(src, "top.bin"), c)
        compress_line = expand_exec(execs["Desktop Action compress"], [])
        if compress_line[1:] != ["--compress"]:
            fail("the compress action without files runs %s" % compress_line)
        session.second_start(compress_line)
        session.choose_in_panel("Compress", os.path.join(c, "top.bin"), shot="launcher-compress-asks.png")
        expect_archive_tests_clean(opts.ref, os.path.join(c, "top.zip"))
        before = set(os.listdir(c))
        session.second_start(expand_exec(execs["Desktop Action extract"], []))
        session.choose_in_panel("Extract", os.path.join(c, "several.zip"), shot="launcher-extract-asks.png")
        expect_extracted(opts.ref, os.path.join(c, "several.zip"), before, "several")
        session.stop_first()
        print("ok: the launcher icon's actions without files ask for them", flush=True)

        # ---- 4: an earlier archive is never updated, an archive's own folder is the user's ----
        check_own_folder_and_namesakes(opts, root, a)
    finally:
        try:
            session.stop_first()
        except Exception:
            pass
        removed = remove_tree(root)
    return 0 if removed else 1


if __name__ == "__main__":
    sys.exit(main())
