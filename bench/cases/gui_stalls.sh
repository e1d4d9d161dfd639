#!/usr/bin/env bash
# Browses, lists and sorts large folders and archives in the panes and prints, for each step, the
# longest stall of the GUI thread (target under 50 ms; under 100 ms in the run beside a busy loop per
# core), the time until every row is in and the peak resident memory: a folder of 15,000 subfolders laid
# out in the archive pane, a folder row of 15,000 files expanded there, 15,000 files as the chosen-file
# list, a 500,000-entry zip listed in the preview pane and sorted by each column, and a 1,000,000-entry
# zip opened (and closed) in the archive pane, and a damaged 64 MB entry of a zip selected with the preview
# pane on, until the pane says it could not be read (its copy, written whole before its check fails, must
# not stay in the viewing copy folder: a note on standard error says so), and a sound and a clip with
# sound left by the preview pane while they play, until their players are freed. The first line is the pane doing nothing for three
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
rm -f "$dir/million.zip"
# Stored entries: the damaged one's last byte is flipped, so its check fails only once all of it is copied.
python3 - "$dir/damaged.zip" <<'PY'
import io, struct, sys, wave, zipfile
sound = io.BytesIO()
with wave.open(sound, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(8000)
    w.writeframes(b"\0\0" * 4000)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.writestr("sound.wav", sound.getvalue())
    z.writestr("damaged.bin", bytes(range(256)) * (64 * 4096))
    entry = z.getinfo("damaged.bin")
with open(sys.argv[1], "r+b") as f:
    f.seek(entry.header_offset + 26)
    name_length, extra_length = struct.unpack("<HH", f.read(4))
    last = entry.header_offset + 30 + name_length + extra_length + entry.compress_size - 1
    f.seek(last)
    byte = f.read(1)[0]
    f.seek(last)
    f.write(bytes([byte ^ 0xFF]))
PY
# Of what the step says on standard error, only the note of a copy left behind is kept (all with BENCH_TRACE).
notes() {
  if [ -n "${BENCH_TRACE:-}" ]; then cat; else grep '^note: ' || true; fi
}
{ "$tool" damaged "$dir/damaged.zip" 2>&1 >&3 | notes >&2; } 3>&1
mkdir "$dir/media"
python3 - "$dir/media/sound.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(44100)
    tone = b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.05))) * 2 for i in range(44100))
    w.writeframes(tone * 20)
PY
gst-launch-1.0 -q avimux name=mux ! filesink location="$dir/media/clip.avi" \
  videotestsrc num-buffers=600 ! video/x-raw,width=640,height=360,framerate=30/1 ! jpegenc ! mux. \
  audiotestsrc num-buffers=900 samplesperbuffer=1024 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! mux.
echo "a note" >"$dir/media/note.txt"
"$tool" media "$dir/media" 2>"$errors"
rm -rf "$dir"
