#!/usr/bin/env python3
"""The README's package lists say exactly what scripts/install-deps installs for each command: every
word in backquotes in the bullet of `make run` and `make install`, of `make test` and of `make fuzz` is a package of
that command's set (beyond the bullets above it), and every package of the set is named there."""

import re
import subprocess
import sys

BULLETS = [("- `make run` and `make install`:", []), ("- `make test`, `make bench`:", ["test"]),
           ("- `make fuzz`:", ["fuzz"])]


def bullet(readme, head):
    start = readme.find("\n" + head)
    if start < 0:
        sys.exit("FAIL: the README has no bullet %r" % head)
    text = []
    for line in readme[start + 1:].splitlines():
        if text and (not line.strip() or line.startswith("- ")):
            break
        text.append(line)
    # Package names hold no space; the commands in backquotes do.
    return [w for w in re.findall(r"`([^`]+)`", " ".join(text)) if " " not in w]


def main():
    source = sys.argv[1]
    with open(source + "/README.md", encoding="utf-8") as f:
        readme = f.read()
    named = set()
    for head, sets in BULLETS:
        words = bullet(readme, head)
        if len(words) != len(set(words)):
            sys.exit("FAIL: %s names a package twice: %s" % (head, words))
        named |= set(words)
        listed = subprocess.run([source + "/scripts/install-deps", "--list"] + sets, check=True,
                                stdout=subprocess.PIPE, text=True).stdout.split()
        if named != set(listed):
            sys.exit("FAIL: up to %s the README names %s more and %s fewer than install-deps %s installs"
                     % (head, sorted(named - set(listed)), sorted(set(listed) - named), " ".join(sets)))
    print("ok: the README names every package of each set, and only those")
    return 0


if __name__ == "__main__":
    sys.exit(main())
