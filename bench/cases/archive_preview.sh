#!/usr/bin/env bash
# Walks through large archives in the archive pane with the preview shown, previewing 20 entries one
# after another: a zip of 200,000 entries written by Python's zipfile, and a 7z of 100,000 entries made
# by the reference command without solid blocks (-ms=off). Prints for each the longest time from a
# rested selection to its entry in the preview (target at most 100 ms) and the GUI thread's longest
# stall meanwhile (target below 50 ms); the best of three runs. Then extracts one named entry of the
# zip with brambole-7z and with the reference 7z command in the same run and prints their ratio
# (target at most 1.00).
set -euo pipefail
tool="$BUILD/bench/bench_archive_preview"
ref="$REFERENCE_7Z"
dir="$WORK/archive_preview"
rm -rf "$dir"
mkdir -p "$dir"

# Entries "folderNNN/subNN/fileNNNNNN.txt" holding a line of text each, 1,000 to a top folder.
python3 - "$dir/big200k.zip" 200000 <<'PY'
import sys, zipfile
count = int(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(count):
        z.writestr("folder%03d/sub%02d/file%06d.txt" % (i // 1000, (i // 50) % 20, i), b"line %d\n" % i)
PY
python3 - "$dir/tree" 100000 <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "folder%03d/sub%02d" % (i // 1000, (i // 50) % 20))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%06d.txt" % i), "wb") as f:
        f.write(b"line %d\n" % i)
PY
(cd "$dir/tree" && "$ref" a -t7z -ms=off "$dir/big100k.7z" . >/dev/null)
rm -rf "$dir/tree"

# Twenty entries spread over the archive.
entries() {
  python3 -c 'import sys; n = int(sys.argv[1]); print(" ".join("folder%03d/sub%02d/file%06d.txt" % (i // 1000, (i // 50) % 20, i) for i in range(7, n, n // 20)))' "$1"
}

for spec in "big200k.zip 200000" "big100k.7z 100000"; do
  set -- $spec
  best_t=""
  best_s=""
  for _ in 1 2 3; do
    read -r t s n < <("$tool" "$dir/$1" $(entries "$2"))
    if [ -z "$best_t" ] || python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)' "$t" "$best_t"; then
      best_t=$t
      best_s=$s
    fi
  done
  python3 -c 'import sys; print(f"archive preview {int(sys.argv[1]):,} entries: largest {float(sys.argv[2]):.0f} ms, stall {float(sys.argv[3]):.0f} ms (targets <= 100 and < 50) over {sys.argv[4]} previews")' "$2" "$best_t" "$best_s" "$n"
done

# One named entry, as a preview asks for it, into a fresh folder each run.
entry="folder123/sub09/file123456.txt"
python3 - "$BUILD/tools/brambole-7z" "$ref" "$dir/big200k.zip" "$entry" "$dir/out" <<'PY'
import shutil, subprocess, sys, time
ours, ref, archive, entry, out = sys.argv[1:]
best = [float("inf"), float("inf")]
for _ in range(7):
    for i, command in enumerate([[ours, "x", "-y", "-o" + out, "--", archive, entry],
                                 [ref, "x", "-y", "-o" + out, archive, entry]]):
        shutil.rmtree(out, ignore_errors=True)
        t = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        best[i] = min(best[i], time.perf_counter() - t)
print(f"x one named entry of the 200,000-entry zip: brambole-7z {best[0] * 1000:.0f} ms, 7z {best[1] * 1000:.0f} ms, ratio {best[0] / best[1]:.2f} (target <= 1.00)")
PY
rm -rf "$dir"
