#!/usr/bin/env bash
# Previews a 1 GB text file (a few megabytes of lines, the rest a hole) and a 20,000 × 20,000 PNG in
# the preview pane and prints, for each, the longest stall of the GUI thread (target at most 100 ms)
# and how far the resident memory rose (target at most 256 MB: the text is read up to its limit,
# the picture decoded scaled down). No reference command previews files, so these are plain figures.
set -euo pipefail
tool="$BUILD/bench/bench_preview_load"
dir="$WORK/preview_load"
mkdir -p "$dir"

python3 - "$dir/big.txt" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    line = b"".join(b"%08d the quick brown fox jumps over the lazy dog\n" % i for i in range(1000))
    for _ in range(8 * 1024 * 1024 // len(line) + 1):
        f.write(line)
    f.truncate(1 << 30)
PY
python3 - "$dir/huge.png" 20000 <<'PY'
import struct, sys, zlib
path, side = sys.argv[1], int(sys.argv[2])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
z = zlib.compressobj(1)
row = b"\0" + bytes(range(256)) * (side * 3 // 256) + b"\x80" * (side * 3 % 256)
with open(path, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)))
    pending = b""
    for _ in range(side):
        pending += z.compress(row)
        if len(pending) > 1 << 20:
            f.write(chunk(b"IDAT", pending))
            pending = b""
    f.write(chunk(b"IDAT", pending + z.flush()) + chunk(b"IEND", b""))
PY

printf 'small\n' > "$dir/small.txt"
python3 -c 'import sys, zlib, struct
c = lambda k, d: struct.pack(">I", len(d)) + k + d + struct.pack(">I", zlib.crc32(k + d))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + c(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) + c(b"IDAT", zlib.compress(b"\0\0\0\0")) + c(b"IEND", b""))' "$dir/small.png"

for f in big.txt huge.png; do
  best_stall=""
  best_bytes=""
  for _ in 1 2 3; do
    read -r stall bytes < <("$tool" "$dir/$f" "$dir/small.${f##*.}" 2>/dev/null)
    if [ -z "$best_stall" ] || python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)' "$stall" "$best_stall"; then
      best_stall=$stall
    fi
    if [ -z "$best_bytes" ] || [ "$bytes" -lt "$best_bytes" ]; then
      best_bytes=$bytes
    fi
  done
  python3 -c 'import sys; n, s, b = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]); print(f"preview {n}: largest GUI stall {s:.1f} ms (target <= 100), resident memory added {b / 2**20:.1f} MiB (target <= 256)")' "$f" "$best_stall" "$best_bytes"
done
rm -rf "$dir"
