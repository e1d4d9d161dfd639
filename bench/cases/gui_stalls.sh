#!/usr/bin/env bash
# Browses, lists and sorts large folders and archives in the panes and prints, for each step, the
# longest stall of the GUI thread (target under 50 ms; under 100 ms in the run beside a busy loop per
# core), the time until every row is in and the peak resident memory: a folder of 15,000 subfolders laid
# out in the archive pane, a folder row of 15,000 files expanded there, 15,000 files as the chosen-file
# list, a 500,000-entry zip listed in the preview pane and sorted by each column, and a 1,000,000-entry
# zip opened (and closed) in the archive pane. The first line is the pane doing nothing for three
# seconds: what the machine alone costs the GUI thread. No reference command shows these, so these are
# plain figures; each step runs once. BENCH_TRACE=1 prints what makes up each long gap on standard error.
set -euo pipefail
tool="$BUILD/bench/bench_gui_stalls"
dir="$WORK/gui_stalls"
mkdir -p "$dir"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
errors=/dev/null
if [ -n "${BENCH_TRACE:-}" ]; then
  errors=/dev/stderr
fi

python3 - "$dir" <<'PY'
import os, sys
d = sys.argv[1]
os.makedirs(os.path.join(d, "subfolders"))
for i in range(15000):
    os.mkdir(os.path.join(d, "subfolders", "folder%05d" % i))
    # Every tenth subfolder holds a file, so that rows with and without children are both probed.
    if i % 10 == 0:
        open(os.path.join(d, "subfolders", "folder%05d" % i, "note.txt"), "wb").close()
os.makedirs(os.path.join(d, "files", "big"))
open(os.path.join(d, "files", "readme.txt"), "wb").close()
for i in range(15000):
    with open(os.path.join(d, "files", "big", "file%05d.txt" % i), "wb") as f:
        f.write(b"x" * (i % 97))
PY

"$tool" idle "$dir/files" 2>"$errors"
"$tool" layout "$dir/subfolders" 2>"$errors"
"$tool" expand "$dir/files" 2>"$errors"
"$tool" chosen "$dir/files/big" 2>"$errors"
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(10):
        z.writestr("docs/note%d.txt" % i, b"")' "$dir/first.zip"
python3 "$(dirname "$0")/../many_entries_zip.py" "$dir/half.zip" 500000
BENCH_FIRST_ARCHIVE="$dir/first.zip" "$tool" preview "$dir/half.zip" 2>"$errors"
rm -f "$dir/half.zip"
python3 "$(dirname "$0")/../many_entries_zip.py" "$dir/million.zip" 1000000
BENCH_FIRST_ARCHIVE="$dir/first.zip" "$tool" open "$dir/million.zip" 2>"$errors"
rm -rf "$dir"
