#!/usr/bin/env bash
# Opens a generated zip of 200,000 entries in the archive pane (listing, tree building, sorting, first
# paint of the outline) and lists it with the reference 7z command (its table to /dev/null) in the same
# run; prints the best of three wall times, their ratio (ours / reference; the target is at most 1.0)
# and the resident memory that the open added per entry for the rows (target at most 300 bytes), and
# apart from it what the engine holds while it keeps the archive open for the previews that follow. A
# small archive is opened first, so that what the first open of a session costs once is not counted per
# entry.
set -euo pipefail
tool="$BUILD/bench/bench_browser_open"
ref="$REFERENCE_7Z"
dir="$WORK/browser_open"
mkdir -p "$dir"

python3 "$(dirname "$0")/../many_entries_zip.py" "$dir/many.zip"
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(10):
        z.writestr("docs/note%d.txt" % i, b"")' "$dir/first.zip"

ours_best=""
bytes_best=""
kept_best=""
entries=""
for _ in 1 2 3; do
  read -r seconds bytes entries kept < <("$tool" "$dir/many.zip" "$dir/first.zip")
  if [ -z "$ours_best" ] || python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)' "$seconds" "$ours_best"; then
    ours_best=$seconds
  fi
  if [ -z "$bytes_best" ] || [ "$bytes" -lt "$bytes_best" ]; then
    bytes_best=$bytes
  fi
  if [ -z "$kept_best" ] || [ "$kept" -lt "$kept_best" ]; then
    kept_best=$kept
  fi
done
. "$(dirname "$0")/../best_time.sh"
reference=$(best_time "$ref" l "$dir/many.zip")
python3 -c 'import sys; o, r, b, n, k = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]); print(f"open 200,000-entry zip in the browser: {o:.3f} s, 7z l {r:.3f} s, ratio {o / r:.3f} (target <= 1.0); {b / max(n, 1):.0f} bytes per entry over {n} rows (target <= 300), and {k / max(n, 1):.0f} more while the engine keeps the archive open for previews")' "$ours_best" "$reference" "$bytes_best" "$entries" "$kept_best"
rm -rf "$dir"
