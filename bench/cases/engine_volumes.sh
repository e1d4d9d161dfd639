#!/usr/bin/env bash
# Lists, tests and extracts a 7z set of 3,000 volumes and a zip split into 3,000 parts with brambole-7z
# and with the reference 7z command in the same run, under the usual limit of 1,024 open files; prints
# the best wall time of each and the ratio ours / reference. A set that large is where opening,
# closing and opening again of each volume's file would show; the first line gives what starting
# either command costs, which every other line holds too.
set -euo pipefail
tool="$BUILD/tools/brambole-7z"
ref="$REFERENCE_7Z"
dir="$WORK/engine_volumes"
rm -rf "$dir"
mkdir -p "$dir/content" "$dir/zip"
ulimit -n 1024

# About 3 MB of text in 300 files, stored without compression in volumes of 1 KiB: 3,003 of them.
python3 - "$dir/content" <<'PY'
import os, random, sys
random.seed(7)
letters = 'abcdefghijklmnopqrstuvwxyz'
words = [''.join(random.choice(letters) for _ in range(random.randint(2, 9))) for _ in range(60000)]
for k in range(300):
    with open(os.path.join(sys.argv[1], 'f%03d.txt' % k), 'w') as f:
        f.write(' '.join(random.choice(words) for _ in range(1800))[:10240])
PY
(cd "$dir" && "$ref" a -t7z -mx=0 -v1k set.7z content >/dev/null)
volumes=$(ls "$dir" | grep -c '^set\.7z\.[0-9]*$')
python3 "$(dirname "$0")/../../tests/fixtures/split_zip_parts.py" "$dir/zip" split 3000

. "$(dirname "$0")/../best_time.sh"
report() {  # name "ours reference"
  python3 -c 'import sys; n = sys.argv[1]; o, r = map(float, sys.argv[2].split()); print(f"{n}: brambole-7z {o:.3f} s, 7z {r:.3f} s, ratio {o / r:.2f}")' "$@"
}

# What both commands take to start and list a one-item archive, which every line below includes.
"$ref" a -t7z "$dir/one.7z" "$dir/content/f000.txt" >/dev/null
report "list a one-item 7z (start-up)" "$(pair 5 true "$tool" l -- "$dir/one.7z" :: "$ref" l "$dir/one.7z")"
out="$dir/out"
clean="rm -rf '$out'"
first="$dir/set.7z.001"
report "list $volumes-volume 7z" "$(pair 5 true "$tool" l -- "$first" :: "$ref" l "$first")"
report "test $volumes-volume 7z" "$(pair 5 true "$tool" t -- "$first" :: "$ref" t "$first")"
report "extract $volumes-volume 7z" "$(pair 5 "$clean" "$tool" x -y "-o$out" -- "$first" :: "$ref" x -y "-o$out" "$first")"
zip="$dir/zip/split.zip"
report "list 3,000-part split zip" "$(pair 5 true "$tool" l -- "$zip" :: "$ref" l "$zip")"
report "test 3,000-part split zip" "$(pair 5 true "$tool" t -- "$zip" :: "$ref" t "$zip")"
report "extract 3,000-part split zip" "$(pair 5 "$clean" "$tool" x -y "-o$out" -- "$zip" :: "$ref" x -y "-o$out" "$zip")"
rm -rf "$dir"
