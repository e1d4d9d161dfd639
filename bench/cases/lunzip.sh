#!/usr/bin/env bash
# Decodes a generated 100 MB lzip file with our brambole-lunzip and with Debian's lunzip in the same run,
# both writing a file into the same folder, then compresses its first 10 MB at level 1 with
# brambole-lunzip and with lzip; prints for each the best of three wall times and their ratio
# (ours / reference; the target is at most 1.05).
set -euo pipefail
tool="$BUILD/tools/brambole-lunzip"
dir="$WORK/lunzip"
mkdir -p "$dir/ours" "$dir/ref"

# 100 MB of text from a small vocabulary with random lengths: compresses about 4:1 like ordinary text.
python3 - "$dir/data" <<'PY'
import random, sys
r = random.Random(1)
words = [''.join(r.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(r.randint(2, 11))) for _ in range(5000)]
target = 100 * 1000 * 1000
with open(sys.argv[1], 'w') as f:
    n = 0
    while n < target:
        line = ' '.join(r.choice(words) for _ in range(r.randint(3, 18))) + '\n'
        f.write(line)
        n += len(line)
PY
lzip -1 -f "$dir/data"   # leaves data.lz

. "$(dirname "$0")/../best_time.sh"
ours=$(best_time "$tool" -k -f -d "$dir/data.lz" -o "$dir/ours")
ref=$(best_time lunzip -k -f -d -o "$dir/ref/data" "$dir/data.lz")
cmp -s "$dir/ours/data" "$dir/ref/data" || { echo "lunzip: outputs differ"; exit 1; }
python3 -c 'import sys; o, r = map(float, sys.argv[1:]); print(f"lunzip -d 100 MB: brambole-lunzip {o:.3f} s, lunzip {r:.3f} s, ratio {o / r:.3f} (target <= 1.05)")' "$ours" "$ref"

# lzlib and lzip share their encoder: the same settings give the same bytes.
head -c 10000000 "$dir/ours/data" > "$dir/part"
ours=$(best_time "$tool" -1 -f "$dir/part")
mv "$dir/part.lzip" "$dir/ours.lz"
ref=$(best_time lzip -1 -f -k "$dir/part")
cmp -s "$dir/ours.lz" "$dir/part.lz" || { echo "lunzip: compressed outputs differ"; exit 1; }
python3 -c 'import sys; o, r = map(float, sys.argv[1:]); print(f"lzip -1 10 MB: brambole-lunzip {o:.3f} s, lzip {r:.3f} s, ratio {o / r:.3f} (target <= 1.05)")' "$ours" "$ref"
rm -rf "$dir"
