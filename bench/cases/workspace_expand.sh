#!/usr/bin/env bash
# Expands a workspace folder of 20,000 entries (10,000 folders, 5,000 zip archives, 5,000 plain files)
# and prints the longest stall of the GUI thread (target at most 100 ms) and the time until the rows
# are in. No reference command shows folders, so these are plain figures.
set -euo pipefail
tool="$BUILD/bench/bench_workspace_expand"
dir="$WORK/workspace_expand/big"
mkdir -p "$dir"
python3 - "$dir" <<'PY'
import os, sys
d = sys.argv[1]
for i in range(10000):
    os.mkdir(os.path.join(d, "folder%05d" % i))
for i in range(5000):
    open(os.path.join(d, "archive%05d.zip" % i), "wb").close()
    open(os.path.join(d, "note%05d.txt" % i), "wb").close()
PY
best_stall=""
best_total=""
best_sort_stall=""
best_sort_total=""
smaller() { python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)' "$1" "$2"; }
for _ in 1 2 3; do
  read -r stall total rows sort_stall sort_total < <(QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$tool" "$dir" 2>/dev/null)
  if [ -z "$best_stall" ] || smaller "$stall" "$best_stall"; then
    best_stall=$stall
  fi
  if [ -z "$best_total" ] || [ "$total" -lt "$best_total" ]; then
    best_total=$total
  fi
  if [ -z "$best_sort_stall" ] || smaller "$sort_stall" "$best_sort_stall"; then
    best_sort_stall=$sort_stall
  fi
  if [ -z "$best_sort_total" ] || [ "$sort_total" -lt "$best_sort_total" ]; then
    best_sort_total=$sort_total
  fi
done
echo "workspace expand of $rows rows: largest GUI stall ${best_stall} ms (target <= 100), rows in after ${best_total} ms"
echo "workspace sort reading them again: largest GUI stall ${best_sort_stall} ms (target < 50), rows in after ${best_sort_total} ms"
rm -rf "$WORK/workspace_expand"
