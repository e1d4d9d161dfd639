#!/usr/bin/env python3
"""Every command that the tests, benchmarks, fuzzing and set-up scripts run comes with the packages
their make command installs (scripts/install-deps, with what those packages depend on) or with every
Debian system (the packages of priority required or important, which debootstrap installs): a fresh
machine has nothing else, and a test that runs another command fails there and nowhere else.

The commands are read where the sources name them: the first word of each shell command (shell
scripts, the recipes of the Makefile, C++ strings handed to the shell, CMake's COMMAND), the program
of a QProcess, and the first item of a subprocess call in Python. A command only probed for
(`command -v`, shutil.which) is not counted: the code runs without it."""

import os
import re
import shlex
import shutil
import subprocess
import sys

# Folder (or file) of the source, and the install-deps sets its commands may come from.
SOURCES = [("tests", ["test"]), ("bench", ["test"]), ("Makefile", ["test"]), ("fuzz", ["fuzz"]), ("scripts", [])]

# Words of the shell itself, never programs.
SHELL_WORDS = set("""
    if then else elif fi for while until do done case esac in function select time return local exit set shift
    export readonly declare typeset unset trap wait kill cd pushd popd echo printf test [ [[ ]] ] : true false
    read eval source . break continue mapfile readarray command type umask ulimit shopt let getopts hash alias
""".split())
# Words after which the next word is the program run.
RUNNERS = {"exec", "env", "nice", "nohup", "sudo", "timeout", "xargs", "then", "do", "else", "elif", "if", "while",
           "until", "!", "time"}
SEPARATORS = {";", ";;", "&", "&&", "|", "||", "(", "\n", "|&", "{", "}", "`"}
PROGRAM = re.compile(r"[A-Za-z_][\w.+-]*$")


def without_heredocs_and_comments(text):
    """Shell text without the bodies of here-documents (those are another language's) and without comments."""
    lines, end = [], None
    for line in text.splitlines():
        if end is not None:
            if line.strip() == end:
                end = None
            continue
        marker = re.search(r"<<-?\s*['\"]?(\w+)['\"]?", line)
        if marker:
            end = marker.group(1)
        # A comment, whole line or after a command; a '#' inside quotes or a ${#...} stays.
        for m in re.finditer(r"(?:^|\s)#", line):
            before = line[:m.start()]
            if before.count("'") % 2 == 0 and before.count('"') % 2 == 0:
                line = before
                break
        lines.append(line)
    # A backslash at a line's end carries the command on to the next line (a pipeline's further elements
    # are no commands).
    return re.sub(r"\\\n", " ", "\n".join(lines))


def shell_tokens(text):
    lexer = shlex.shlex(text, posix=True, punctuation_chars=";&|()<>\n`{}")
    lexer.whitespace = " \t\r"
    lexer.commenters = ""
    lexer.wordchars += "$%@+,:[]!^#"
    tokens = []
    for token in lexer:
        # shlex gives a run of operators as one token ("(\n", ";;\n").
        if token and all(c in lexer.punctuation_chars for c in token):
            tokens += re.findall(r"&&|\|\||;;|\|&|[;&|()<>`{}\n]", token)
        else:
            tokens.append(token)
    return tokens


def shell_programs(text):
    """The first word of each command of a piece of shell text, as written (quotes removed)."""
    try:
        tokens = shell_tokens(text)
    except ValueError:  # a quote left open: line by line, or closed at the end of a single line
        if "\n" in text.strip():
            return [p for line in text.splitlines() for p in shell_programs(line)]
        tokens = []
        for closing in "'\"":
            try:
                tokens = shell_tokens(text + closing)
                break
            except ValueError:
                pass
    programs, at_start, depth_of_array, previous = [], True, 0, ""
    for i, token in enumerate(tokens):
        following = tokens[i + 1] if i + 1 < len(tokens) else ""
        if depth_of_array:
            depth_of_array += {"(": 1, ")": -1}.get(token, 0)
        elif token == "(" and (previous.endswith("=") or (previous.endswith("$") and following == "(")):
            depth_of_array = 1  # an array's items or arithmetic, not commands
        elif token in SEPARATORS:
            at_start = True
        elif at_start:
            if re.match(r"\w+=", token):
                pass  # an assignment before the program
            elif token in RUNNERS or (token.startswith("-") and previous in RUNNERS):
                pass
            elif following in ("(", ")"):
                at_start = False  # a function's definition or a case pattern
            else:
                at_start = False
                if token not in SHELL_WORDS and PROGRAM.match(token):
                    programs.append(token)
        previous = token
    return programs


def string_literals(expression):
    """A C++ expression's string literals joined as the program would join them, other parts as $X."""
    parts, last = [], 0
    for m in re.finditer(r'(?:u8|u|L)?"((?:[^"\\]|\\.)*)"', expression):
        between = expression[last:m.start()]
        if re.search(r"[\w)\]]", re.sub(r"\b(QStringLiteral|std::string|QString|QLatin1String)\b|\+|\(", "", between)):
            parts.append("$X")
        parts.append(m.group(1).encode().decode("unicode_escape"))
        last = m.end()
    if re.search(r"\w", expression[last:]):
        parts.append("$X")
    return "".join(parts)


def call_arguments(text, start):
    """The text between the parenthesis at start and the one that closes it."""
    depth, i, quote = 0, start, None
    while i < len(text):
        c = text[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
        i += 1
    return text[start + 1:]


PYTHON_CALL = re.compile(r"subprocess\.(?:run|Popen|call|check_call|check_output)\(\s*\[\s*(['\"])([^'\"]+)\1")
PYTHON_RUN = re.compile(r"\brun\(\s*(['\"])([^'\"]+)\1")
QPROCESS = re.compile(r"(?:execute|start|startDetached|setProgram)\(\s*(?:QStringLiteral\()?\"([^\"]+)\"")
SHELL_CALL = re.compile(r"(?:runCommand|system|popen|captureCommand)\(")
CMAKE_COMMAND = re.compile(r"\bCOMMAND\s+([^\s)]+)")


def programs_of(path, text):
    found = [m.group(2) for m in PYTHON_CALL.finditer(text)]
    is_shell = path.endswith(".sh") or re.match(r"#!.*\b(ba)?sh\b", text) or os.path.basename(path) == "Makefile"
    if path.endswith(".py"):
        found += [m.group(2) for m in PYTHON_RUN.finditer(text)]
    elif path.endswith((".cpp", ".h")):
        found += [m.group(1) for m in QPROCESS.finditer(text)]
        for m in SHELL_CALL.finditer(text):
            found += shell_programs(string_literals(call_arguments(text, m.end() - 1)))
        # Shell lines built piece by piece: the commands that follow an operator inside a literal.
        for m in re.finditer(r'"((?:[^"\\]|\\.)*)"', text):
            for after in re.findall(r"(?:&&|\|\|)\s*([A-Za-z_][\w.+-]*)\s", m.group(1)):
                found += shell_programs(after)
    elif path.endswith("CMakeLists.txt"):
        found += [m.group(1) for m in CMAKE_COMMAND.finditer(text) if PROGRAM.match(m.group(1))]
    elif is_shell:
        if os.path.basename(path) == "Makefile":
            # The recipes, with make's own variables and functions as words of their own.
            text = "\n".join(line[1:].lstrip("@-") for line in text.splitlines() if line.startswith("\t"))
            text = re.sub(r"\$\((?:[^()]|\([^()]*\))*\)", "$X", text).replace("$$", "$")
        found += shell_programs(without_heredocs_and_comments(text))
    return [p for p in found if PROGRAM.match(p) and p not in SHELL_WORDS]


def read_sources(source):
    """Every text file of the checked folders, by path."""
    texts = {}
    for top, _ in SOURCES:
        top = os.path.join(source, top)
        paths = [top] if os.path.isfile(top) else [os.path.join(d, f) for d, _, fs in os.walk(top) for f in fs]
        for path in sorted(paths):
            try:
                with open(path, encoding="utf-8") as f:
                    texts[path] = f.read()
            except (UnicodeDecodeError, OSError):
                pass
    return texts


def own_names(texts):
    """The shell functions the scripts define and the programs the build makes: run, but not installed."""
    names = set()
    for path, text in texts.items():
        names.update(re.findall(r"^\s*(?:function\s+)?([\w-]+)\s*\(\s*\)", text, re.M))
        if path.endswith("CMakeLists.txt"):
            names.update(re.findall(r"add_executable\(\s*([\w-]+)", text))
            names.update("test_" + n for n in re.findall(r"brambole_layer_tests\(\s*(\w+)", text))
    return names


def named_commands(source, top, texts, own):
    """Each program named under top, with the first file that names it."""
    named = {}
    top = os.path.join(source, top)
    for path, text in texts.items():
        if path == top or path.startswith(top + os.sep):
            for program in programs_of(path, text):
                if program not in own:
                    named.setdefault(program, os.path.relpath(path, source))
    return named


def installed_packages():
    """Per installed package: its priority and the packages it needs (alternatives and virtual names included)."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}\t${Package}\t${Priority}\t${Depends}, "
                          "${Pre-Depends}\t${Provides}\n"], check=True, stdout=subprocess.PIPE, text=True).stdout
    packages, providers = {}, {}
    for line in out.splitlines():
        status, name, priority, depends, provides = line.split("\t")
        if not status.startswith("ii"):
            continue
        needs = {re.sub(r"[\s(:].*", "", d.strip()) for d in re.split(r"[,|]", depends)} - {""}
        packages[name] = (priority, needs)
        for virtual in re.split(r",", provides):
            providers.setdefault(re.sub(r"[\s(].*", "", virtual.strip()), set()).add(name)
    return packages, providers


def with_dependencies(names, packages, providers):
    closure, todo = set(), list(names)
    while todo:
        name = todo.pop()
        if name in closure:
            continue
        closure.add(name)
        todo += packages.get(name, ("", set()))[1]
        todo += providers.get(name, set())
    return closure


def owners(paths):
    """The packages that ship each path (as dpkg lists it, with or without the merged /usr)."""
    asked = set()
    for path in paths:
        asked |= {path, os.path.realpath(path)}
    for path in list(asked):
        asked.add(path[4:] if path.startswith("/usr/") else "/usr" + path)
    out = subprocess.run(["dpkg-query", "-S"] + sorted(asked), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True).stdout
    shipped = {}
    for line in out.splitlines():
        names, _, path = line.partition(": ")
        shipped.setdefault(path, set()).update(n.strip().split(":")[0] for n in names.split(","))
    return lambda path: {p for candidate in (path, os.path.realpath(path)) for variant in
                         (candidate, candidate[4:] if candidate.startswith("/usr/") else "/usr" + candidate)
                         for p in shipped.get(variant, ())}


def main():
    source = os.path.abspath(sys.argv[1])
    packages, providers = installed_packages()
    base = {name for name, (priority, _) in packages.items() if priority in ("required", "important")}
    texts = read_sources(source)
    own = own_names(texts)
    failures, checked = [], []
    for top, sets in SOURCES:
        named = named_commands(source, top, texts, own)
        listed = subprocess.run([os.path.join(source, "scripts", "install-deps"), "--list"] + sets, check=True,
                                stdout=subprocess.PIPE, text=True).stdout.split()
        allowed = with_dependencies(set(listed) | base, packages, providers)
        # Where a fresh system has its commands: not the caller's own folders on PATH.
        found = {program: shutil.which(program, path="/usr/sbin:/usr/bin:/sbin:/bin") for program in named}
        owner = owners([p for p in found.values() if p])
        for program, where in sorted(named.items()):
            path = found[program]
            if not path:
                failures.append("%s (run by %s) is not installed: add its package to scripts/install-deps %s"
                                % (program, where, " ".join(sets)))
                continue
            shipped_by = owner(path)
            if not shipped_by & allowed:
                failures.append("%s (run by %s) comes from %s, which neither scripts/install-deps %s nor a "
                                "Debian base installs" % (program, where, ", ".join(sorted(shipped_by)) or
                                                          "no package", " ".join(sets)))
            checked.append(program)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("ok: %d commands, each installed by its set or by every Debian system: %s"
          % (len(set(checked)), " ".join(sorted(set(checked)))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
