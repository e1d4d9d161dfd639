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

. "$(dirname "$0")/../best_time.sh"
count=$("$tool" --count l -- "$dir/many.zip" | tail -1)
[ "$count" = "200000 items" ] || { echo "engine_list: brambole-7z listed $count"; exit 1; }
ours=$(best_time "$tool" --count l -- "$dir/many.zip")
reference=$(best_time "$ref" l "$dir/many.zip")
python3 -c 'import sys; o, r = map(float, sys.argv[1:]); print(f"list 200,000-entry zip: brambole-7z {o:.3f} s, 7z {r:.3f} s, ratio {o / r:.3f} (target <= 0.5)")' "$ours" "$reference"
rm -rf "$dir"
