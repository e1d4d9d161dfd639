#!/usr/bin/env bash
# Lists a generated zip of 200,000 entries with brambole-7z (the list hook only counts) and with the
# reference 7z command (its table to /dev/null) in the same run; prints the best of three wall times
# and their ratio (ours / reference; the target is at most 0.5).
set -euo pipefail
tool="$BUILD/tools/brambole-7z"
ref="$REFERENCE_7Z"
dir="$WORK/engine_list"
mkdir -p "$dir"

python3 "$(dirname "$0")/../many_entries_zip.py" "$dir/many.zip"

best() {  # best wall time in seconds of three runs of "$@"
  python3 - "$@" <<'PY'
import subprocess, sys, time
times = []
for _ in range(3):
    t = time.perf_counter()
    subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
    times.append(time.perf_counter() - t)
print(min(times))
PY
}
count=$("$tool" --count l -- "$dir/many.zip" | tail -1)
[ "$count" = "200000 items" ] || { echo "engine_list: brambole-7z listed $count"; exit 1; }
ours=$(best "$tool" --count l -- "$dir/many.zip")
reference=$(best "$ref" l "$dir/many.zip")
python3 -c 'import sys; o, r = map(float, sys.argv[1:]); print(f"list 200,000-entry zip: brambole-7z {o:.3f} s, 7z {r:.3f} s, ratio {o / r:.3f} (target <= 0.5)")' "$ours" "$reference"
rm -rf "$dir"
