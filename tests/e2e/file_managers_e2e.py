#!/usr/bin/env python3
"""The file managers' context-menu entries end to end, under a real X server (run it with tests/support/with_x_server.py and
dbus-run-session): Brambole is installed into a private prefix whose path holds a space, quotes and a
"$", and each file manager's entry is read as that file manager reads it, its command expanded as that
file manager expands it for a selection of a folder and two files with awkward names, and run. The
result is judged by the reference 7z command: a compressed archive must test clean and hold the
selection; an extraction must equal the reference's.

- KDE Dolphin service menus and Xfce Thunar's "Send To" entries: desktop entries, the Exec value
  unquoted and its field codes expanded as the desktop entry format says (each path one argument).
- Cinnamon Nemo actions and the FileManager-Actions family (Caja, PCManFM): each path shell-quoted into
  the command line for %F, the line then split as GLib splits it (g_shell_parse_argv: POSIX quoting).
- GNOME Files: the nautilus-python extension, loaded with a stand-in for the Nautilus binding and its
  menu items activated; and the Scripts-menu fallback, run in the shown folder with the selected names.
"""

import argparse
import configparser
import fnmatch
import importlib.util
import os
import shlex
import subprocess
import sys
import tempfile
import types

# Nothing of the test may be left in the prefix (the uninstall check counts what is there).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from launchers_e2e import Session, expand_exec, expect_extracted, fail, output_of, tree, wait_for, write  # noqa: E402
from scratch_tree import remove_tree  # noqa: E402

# Names a shell or a careless launcher would take apart.
AWKWARD_FILES = ["it's \"q\" $(touch PWNED) `x`.txt", "-dash; rm -rf x.txt"]
AWKWARD_FOLDER = "a folder * with ? glob"


def read_entry(path):
    """The groups of a desktop-entry-style file: keys are case-sensitive, values unescaped."""
    parser = configparser.RawConfigParser(interpolation=None, strict=True, delimiters=("=",))
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return {group: dict(parser.items(group)) for group in parser.sections()}


def mime_of(path):
    if os.path.isdir(path):
        return "inode/directory"
    out = subprocess.run(["file", "--mime-type", "--brief", "--", path], stdout=subprocess.PIPE, text=True)
    return out.stdout.strip()


def mime_list(value):
    return [m for m in value.split(";") if m]


def matches_kde(mimes, path):
    m = mime_of(path)
    for pattern in mimes:
        if pattern == "all/all" or (pattern == "all/allfiles" and m != "inode/directory"):
            return True
        if fnmatch.fnmatch(m, pattern):
            return True
    return False


def shell_split(line):
    """A command line split as GLib's g_shell_parse_argv splits it: POSIX quoting, no expansion."""
    args, cur, has, i = [], "", False, 0
    while i < len(line):
        c = line[i]
        if c in " \t\n":
            if has:
                args.append(cur)
            cur, has = "", False
        elif c == "'":
            end = line.index("'", i + 1)
            cur, has, i = cur + line[i + 1:end], True, end
        elif c == '"':
            i += 1
            while line[i] != '"':
                if line[i] == "\\" and line[i + 1] in '$`"\\\n':
                    i += 1
                cur += line[i]
                i += 1
            has = True
        elif c == "\\":
            i += 1
            cur, has = cur + line[i], True
        else:
            cur, has = cur + c, True
        i += 1
    if has:
        args.append(cur)
    return args


def shell_expanded(exec_value, paths):
    """%F as Nemo and FileManager-Actions fill it (each path shell-quoted, joined by spaces), then the
    line split as GLib splits a command line."""
    return shell_split(exec_value.replace("%F", " ".join(shlex.quote(p) for p in paths)).replace("%%", "%"))


class Judge:
    def __init__(self, ref, session, root):
        self.ref, self.session, self.root = ref, session, root
        self.count = 0

    def fresh_selection(self):
        """A folder holding a subfolder and two awkwardly named files; returns (folder, paths)."""
        self.count += 1
        folder = os.path.join(self.root, "work%d" % self.count, "selection")
        write(os.path.join(folder, AWKWARD_FOLDER, "inner.txt"), b"inner\n" * 40)
        for i, name in enumerate(AWKWARD_FILES):
            write(os.path.join(folder, name), (b"%d\n" % i) * 200)
        return folder, [os.path.join(folder, n) for n in [AWKWARD_FOLDER] + AWKWARD_FILES]

    def fresh_archive(self):
        """An archive with an awkward name, alone in a new folder."""
        self.count += 1
        src = os.path.join(self.root, "src%d" % self.count)
        write(os.path.join(src, "docs", "readme.txt"), b"read me\n" * 30)
        write(os.path.join(src, "top.txt"), b"top\n" * 30)
        folder = os.path.join(self.root, "arch%d" % self.count)
        os.makedirs(folder)
        archive = os.path.join(folder, "-x 'y' $(z).zip")
        subprocess.run([self.ref, "a", "-bd", "--", archive, "docs", "top.txt"], cwd=src, check=True,
                       stdout=subprocess.DEVNULL)
        return archive

    def run(self, what, run_command):
        """Runs one entry's command; it is a later start, which must hand over and end."""
        argv = run_command()
        if argv is not None:
            self.session.second_start(argv)
        print("ran: " + what, flush=True)

    def compress(self, what, make_command):
        folder, paths = self.fresh_selection()
        before = tree(folder)
        self.run(what, lambda: make_command(folder, paths))
        archive = os.path.join(os.path.dirname(folder), "selection.zip")
        archive_in = os.path.join(folder, "selection.zip")
        found = []

        def made():
            found[:] = [p for p in (archive, archive_in) if os.path.isfile(p)]
            return bool(found) and subprocess.run([self.ref, "t", "-bd", found[0]], stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL).returncode == 0
        wait_for(what + ": a clean archive of the selection", made)
        out = tempfile.mkdtemp(prefix="ref-", dir=self.root)
        subprocess.run([self.ref, "x", "-bd", "-o" + out, "--", found[0]], check=True, stdout=subprocess.DEVNULL)
        if tree(out) != {k: v for k, v in before.items()}:
            fail("%s: the archive holds %s, the selection was %s" % (what, sorted(tree(out)), sorted(before)))
        self.no_injection(what)
        print("ok: %s made an archive of the selection" % what, flush=True)

    def extract(self, what, make_command):
        archive = self.fresh_archive()
        folder = os.path.dirname(archive)
        before = set(os.listdir(folder))
        self.run(what, lambda: make_command(folder, [archive]))
        expect_extracted(self.ref, archive, before, os.path.splitext(os.path.basename(archive))[0])
        self.no_injection(what)

    def no_injection(self, what):
        for base, dirs, files in os.walk(self.root):
            if "PWNED" in files or "PWNED" in dirs:
                fail("%s: a file name was run as a command (%s)" % (what, base))


def kde_and_thunar(judge, prefix):
    for sub, names in (("kio/servicemenus", ("brambole-compress.desktop", "brambole-extract.desktop")),
                       ("Thunar/sendto", ("brambole-compress.desktop", "brambole-extract.desktop"))):
        for name in names:
            path = os.path.join(prefix, "share", sub, name)
            groups = read_entry(path)
            main = groups["Desktop Entry"]
            if sub.startswith("kio"):
                if not os.access(path, os.X_OK):
                    fail("KDE runs service menus only when they are executable: " + path)
                actions = [(groups["Desktop Action " + a]["Name"], groups["Desktop Action " + a]["Exec"])
                           for a in mime_list(main["Actions"])]
                mimes = mime_list(main["MimeType"])
            else:
                actions = [(main["Name"], main["Exec"])]
                mimes = mime_list(main.get("MimeType", "")) or ["all/all"]
            for label, exec_value in actions:
                what = "%s %s (%s)" % (sub.split("/")[0], label, name)
                if "compress" in name:
                    def command(folder, paths, exec_value=exec_value, mimes=mimes):
                        if not all(matches_kde(mimes, p) for p in paths):
                            fail("the compress entry is not offered for " + str(paths))
                        return expand_exec(exec_value, paths)
                    judge.compress(what, command)
                else:
                    def command(folder, paths, exec_value=exec_value, mimes=mimes):
                        if not all(matches_kde(mimes, p) for p in paths):
                            fail("the extract entry is not offered for a zip")
                        if matches_kde(mimes, folder):
                            fail("the extract entry is offered for a folder")
                        return expand_exec(exec_value, paths)
                    judge.extract(what, command)


def nemo_and_fma(judge, prefix):
    nemo = os.path.join(prefix, "share", "nemo", "actions")
    fma = os.path.join(prefix, "share", "file-manager", "actions")
    entries = []
    for name in sorted(os.listdir(nemo)):
        action = read_entry(os.path.join(nemo, name))["Nemo Action"]
        entries.append(("nemo " + action["Name"], action["Exec"], name))
    for name in sorted(os.listdir(fma)):
        groups = read_entry(os.path.join(fma, name))
        main = groups["Desktop Entry"]
        if main["Type"] != "Action":
            fail("not a FileManager-Actions action: " + name)
        # PCManFM labels an action with its Tooltip, Caja with its Name: both must say whose it is.
        if main.get("Tooltip") != main["Name"] or "Brambole" not in main["Name"]:
            fail("%s: the Name %r and Tooltip %r must be one label naming Brambole"
                 % (name, main["Name"], main.get("Tooltip")))
        for profile in mime_list(main["Profiles"]):
            p = groups["X-Action-Profile " + profile]
            entries.append(("file-manager-actions " + main["Name"], p["Exec"], name))
    if len(entries) != 6:
        fail("expected three Nemo and three FileManager-Actions entries, found %s" % [e[0] for e in entries])
    for what, exec_value, name in entries:
        command = lambda folder, paths, exec_value=exec_value: shell_expanded(exec_value, paths)
        if "compress" in name:
            judge.compress(what, command)
        else:
            judge.extract(what, command)


class FakeFile:
    def __init__(self, path):
        self.path = path
        self.mime = mime_of(path)

    def get_location(self):
        return types.SimpleNamespace(get_path=lambda: self.path)

    def is_mime_type(self, mime):
        return self.mime == mime


def fake_nautilus_binding():
    class MenuItem:
        def __init__(self, name, label, **_):
            self.name, self.label, self.handlers = name, label, []

        def connect(self, signal, handler, *data):
            assert signal == "activate"
            self.handlers.append((handler, data))

        def activate(self):
            for handler, data in self.handlers:
                handler(self, *data)

    gi = types.ModuleType("gi")
    gi.require_version = lambda name, version: None
    repository = types.ModuleType("gi.repository")
    repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
    repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}), MenuItem=MenuItem)
    gi.repository = repository
    sys.modules["gi"], sys.modules["gi.repository"] = gi, repository


def nautilus(judge, prefix, env):
    fake_nautilus_binding()
    spec = importlib.util.spec_from_file_location(
        "brambole_nautilus", os.path.join(prefix, "share", "nautilus-python", "extensions", "brambole.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    provider = module.BramboleMenuProvider()
    launched = []

    def popen(argv, **kwargs):
        # GNOME Files' own environment would hold the session's runtime folder; here it is the test's.
        log = judge.session.log_file()
        with open(log, "wb") as out:
            process = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT, **kwargs)
        launched.append((argv, process, log))
        return process
    module.subprocess = types.SimpleNamespace(Popen=popen, DEVNULL=subprocess.DEVNULL)

    def activate(label):
        def command(folder, paths):
            items = {i.label: i for i in provider.get_file_items([FakeFile(p) for p in paths])}
            if label not in items:
                fail("GNOME Files offers %s, not %r" % (sorted(items), label))
            items[label].activate()
            argv, process, log = launched[-1]
            # The extension collects its child itself (returncode is set once it has been waited for):
            # the test never waits for it, so a start left defunct times out here.
            wait_for("the extension to collect its start %s" % argv[1:2], lambda: process.returncode is not None)
            if process.returncode != 0:
                fail("the extension's start %s ended with %d; its output:\n%s"
                     % (argv[1:2], process.returncode, output_of(log)))
            return None
        return command
    judge.compress("nautilus-python Compress with Brambole", activate("Compress with Brambole"))
    judge.extract("nautilus-python Extract with Brambole", activate("Extract with Brambole"))
    judge.extract("nautilus-python Extract Here with Brambole", activate("Extract Here with Brambole"))
    _, paths = judge.fresh_selection()
    labels = [i.label for i in provider.get_file_items([FakeFile(p) for p in paths])]
    if labels != ["Compress with Brambole"]:
        fail("GNOME Files offers %s for files and a folder" % labels)


def nautilus_scripts(judge, prefix):
    scripts = os.path.join(prefix, "share", "nautilus", "scripts")
    names = sorted(os.listdir(scripts))
    if names != ["Compress with Brambole", "Extract Here with Brambole", "Extract with Brambole"]:
        fail("scripts: %s" % names)

    def runner(name):
        def command(folder, paths):
            # GNOME Files runs a script in the shown folder with the selected names as arguments.
            script = os.path.join(scripts, name)
            if not os.access(script, os.X_OK):
                fail("not executable: " + script)
            done = subprocess.run([script] + [os.path.basename(p) for p in paths], cwd=folder, env=judge.session.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
            if done.returncode != 0:
                fail("script %s ended with %d; its output:\n%s"
                     % (name, done.returncode, done.stdout.decode("utf-8", "replace") or "(no output)"))
            return None
        return command
    judge.compress("nautilus script Compress", runner("Compress with Brambole"))
    judge.extract("nautilus script Extract", runner("Extract with Brambole"))
    judge.extract("nautilus script Extract Here", runner("Extract Here with Brambole"))


def install(build, prefix, nautilus_python):
    # As a per-user install: the prefix's data folder is the user's, where GNOME Files reads scripts.
    env = dict(os.environ, BRAMBOLE_NAUTILUS_PYTHON="1" if nautilus_python else "0",
               XDG_DATA_HOME=os.path.join(prefix, "share"))
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL, env=env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--ref", default="/usr/lib/p7zip/7z")
    parser.add_argument("--source", required=True)
    opts = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        fail("no X server (run under tests/support/with_x_server.py)")

    root = tempfile.mkdtemp(prefix="brambole-fm-")
    session = None
    try:
        session = Session(root)
        prefix = os.path.join(root, "pre fix 'q' $HOME")
        install(opts.build, prefix, nautilus_python=True)
        app = os.path.join(prefix, "bin", "brambole")
        work = os.path.join(root, "files")
        os.makedirs(work)
        judge = Judge(opts.ref, session, work)
        session.start_first([app])
        kde_and_thunar(judge, prefix)
        nemo_and_fma(judge, prefix)
        nautilus(judge, prefix, session.env)

        # Without the binding, GNOME Files gets the Scripts menu instead of the extension. The install's
        # own uninstall command removes it, with the manifest in the prefix and no build folder.
        manifest = os.path.join(prefix, "share", "brambole", "install_manifest.txt")
        uninstall = os.path.join(prefix, "bin", "brambole-uninstall")
        subprocess.run([uninstall], check=True, stdout=subprocess.DEVNULL)
        install(opts.build, prefix, nautilus_python=False)
        extensions = os.path.join(prefix, "share", "nautilus-python", "extensions")
        if os.path.isdir(extensions) and os.listdir(extensions):
            fail("the extension is installed without the binding: %s" % os.listdir(extensions))
        nautilus_scripts(judge, prefix)
        session.stop_first()

        # The uninstall removes exactly what the install put there: a file of another program beside
        # our entries stays.
        other = os.path.join(prefix, "share", "nemo", "actions", "someone-else.nemo_action")
        write(other, b"[Nemo Action]\n")
        with open(manifest, encoding="utf-8") as f:
            installed = [line.rstrip("\n") for line in f if line.strip()]
        if uninstall not in installed or manifest not in installed:
            fail("the manifest does not list the uninstall command and itself: %s" % installed)
        # As `make uninstall` runs it from a clone: the source tree's script with the prefix's manifest.
        subprocess.run([os.path.join(opts.source, "scripts", "uninstall"), manifest], check=True,
                       stdout=subprocess.DEVNULL)
        left = [p for p in installed if os.path.lexists(p)]
        if left:
            fail("uninstall left %s" % left)
        if not os.path.exists(other):
            fail("uninstall removed a file it did not install")
        # The desktop and icon caches stay, refreshed without our entries.
        files_left = [os.path.join(b, f) for b, _, fs in os.walk(prefix) for f in fs if not f.endswith(".cache")]
        if files_left != [other]:
            fail("files left in the prefix: %s" % files_left)
        print("ok: uninstall removed exactly what the install put there", flush=True)
    finally:
        if session:
            try:
                session.stop_first()
            except Exception:
                pass
        removed = remove_tree(root)
    return 0 if removed else 1


if __name__ == "__main__":
    sys.exit(main())
