#!/usr/bin/env python3
"""Prints each test that a ctest run skipped with the reason it gave, one line each.

ctest's own summary names the skipped tests without their reasons; the reasons are in each test's output
(GoogleTest writes "FILE:LINE: Skipped", then the reason, then "[  SKIPPED ]"), which ctest keeps in the
JUnit file that --output-junit writes. Usage: skip_reasons.py JUNIT.xml
"""
import sys
import xml.etree.ElementTree as ET


def reason(output):
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            said = []
            for following in lines[i + 1:]:
                if following.startswith("[  SKIPPED ]"):
                    break
                said.append(following.strip())
            return " ".join(part for part in said if part) or "(no reason given)"
    return "(no reason given)"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    try:
        cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
    except (OSError, ET.ParseError) as error:
        print(f"skip_reasons: {error}", file=sys.stderr)
        return 1
    for case in cases:
        if case.find("skipped") is None:
            continue
        out = case.find("system-out")
        print(f"skipped {case.get('name')}: {reason(out.text if out is not None and out.text else '')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
