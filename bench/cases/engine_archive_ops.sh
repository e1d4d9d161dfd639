#!/usr/bin/env bash
# Extract .7z, overwrite from .7z (into a folder already holding every file), extract .zip, test .7z,
# create .7z (-mx=5) and create .zip with brambole-7z and with the reference 7z command on the same
# plug-in, in the same run, on a generated corpus of about 200 MB of mixed files (sources, text,
# compressed documentation, message catalogs, large libraries).
# Prints the best wall time of each and the ratio ours / reference (the target is at most 1.00).
set -euo pipefail
tool="$BUILD/tools/brambole-7z"
ref="$REFERENCE_7Z"
dir="$WORK/engine_ops"
rm -rf "$dir"
mkdir -p "$dir"

python3 - "$dir/corpus" <<'PY'
import os, shutil, sys
dest = sys.argv[1]
limit = 200 * 1000 * 1000
roots = ["/usr/lib/python3", "/usr/lib/python3.11", "/usr/share/locale", "/usr/share/man", "/usr/share/doc",
         "/usr/share/i18n", "/usr/include", "/usr/lib/x86_64-linux-gnu"]
total = 0
files = 0
for root in roots:
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            src = os.path.join(folder, name)
            if os.path.islink(src) or not os.path.isfile(src):
                continue
            size = os.path.getsize(src)
            if size > 40 * 1000 * 1000 or total + size > limit or files >= 12000:
                continue
            out = os.path.join(dest, os.path.relpath(src, "/"))
            os.makedirs(os.path.dirname(out), exist_ok=True)
            try:
                shutil.copyfile(src, out)
            except OSError:
                continue
            total += size
            files += 1
        if total >= limit or files >= 12000:
            break
print(f"corpus: {files} files, {total / 1e6:.1f} MB")
PY

"$ref" a -t7z -mx=5 "$dir/corpus.7z" "$dir/corpus" >/dev/null
"$ref" a -tzip -mx=5 "$dir/corpus.zip" "$dir/corpus" >/dev/null

. "$(dirname "$0")/../best_time.sh"
report() {  # name "ours reference"
  python3 -c 'import sys; n = sys.argv[1]; o, r = map(float, sys.argv[2].split()); print(f"{n}: brambole-7z {o:.2f} s, 7z {r:.2f} s, ratio {o / r:.2f} (target <= 1.00)")' "$@"
}

out="$dir/out"
clean="rm -rf '$out' '$dir/new.7z' '$dir/new.zip'"
report "extract .7z" "$(pair 5 "$clean" "$tool" x -y "-o$out" -- "$dir/corpus.7z" :: "$ref" x -y "-o$out" "$dir/corpus.7z")"
# Into a folder that already holds every file, each one replaced ("-y"); the folder is filled once,
# untimed, and every run leaves it full again.
full="$dir/full"
fill="[ -d '$full' ] || '$ref' x -y '-o$full' '$dir/corpus.7z' >/dev/null"
report "overwrite .7z" "$(pair 5 "$fill" "$tool" x -y "-o$full" -- "$dir/corpus.7z" :: "$ref" x -y "-o$full" "$dir/corpus.7z")"
report "extract .zip" "$(pair 5 "$clean" "$tool" x -y "-o$out" -- "$dir/corpus.zip" :: "$ref" x -y "-o$out" "$dir/corpus.zip")"
report "test .7z" "$(pair 5 true "$tool" t -- "$dir/corpus.7z" :: "$ref" t "$dir/corpus.7z")"
report "create .7z -mx=5" "$(pair 2 "$clean" "$tool" a -t7z -mx=5 -y -- "$dir/new.7z" "$dir/corpus" :: "$ref" a -t7z -mx=5 -y "$dir/new.7z" "$dir/corpus")"
report "create .zip -mx=5" "$(pair 3 "$clean" "$tool" a -tzip -mx=5 -y -- "$dir/new.zip" "$dir/corpus" :: "$ref" a -tzip -mx=5 -y "$dir/new.zip" "$dir/corpus")"
rm -rf "$dir"
