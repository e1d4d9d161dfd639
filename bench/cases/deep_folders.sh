#!/usr/bin/env bash
# Extracts tars of nested folder entries ("a/", "a/a/", ... one entry per level) 2,500, 5,000 and 10,000
# levels deep with brambole-7z and prints the best wall time and the peak memory of each, and how both
# grow from 2,500 to 10,000 levels beside how the tar grows.
# Every entry names its whole path, so the tar itself grows with the square of the depth (9 MB at 2,500
# levels, 113 MB at 10,000), and the plug-in's own reading with it: its tar handler keeps every entry's
# name while the archive is open, and those names are most of the tar. So the memory target is stated
# against the archive: the peak memory grows at most as the tar grows (it is linear in the archive's
# size, never more). The time and peak memory of the reference command only testing the same tar
# ("7z t") are printed beside ours as the floor of the plug-in's reading. The reference command cannot
# extract these trees (its paths run past the system's limit from about 2,000 levels, and it took
# minutes at 2,500).
set -euo pipefail
tool="$BUILD/tools/brambole-7z"
ref="$REFERENCE_7Z"
dir="$WORK/deep_folders"
rm -rf "$dir"
mkdir -p "$dir"

python3 - "$tool" "$ref" "$dir" <<'PY'
import os, subprocess, sys, tarfile, time

tool, ref, work = sys.argv[1:]

def make_tar(path, depth):
    with tarfile.open(path, "w", format=tarfile.PAX_FORMAT) as tar:
        name = ""
        for _ in range(depth):
            name = name + "/a" if name else "a"
            info = tarfile.TarInfo(name)
            info.type = tarfile.DIRTYPE
            info.mode = 0o755
            info.mtime = 1600000000
            tar.addfile(info)

def remove_tree(top):
    # Deeper than any path the system takes: removed one folder at a time through descriptors.
    if not os.path.lexists(top):
        return
    fds, names = [os.open(top, os.O_RDONLY | os.O_DIRECTORY)], []
    while fds:
        descended = False
        for entry in os.listdir(fds[-1]):
            try:
                os.unlink(entry, dir_fd=fds[-1])
            except IsADirectoryError:
                fds.append(os.open(entry, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fds[-1]))
                names.append(entry)
                descended = True
                break
        if not descended:
            os.close(fds.pop())
            if names:
                os.rmdir(names.pop(), dir_fd=fds[-1])
    os.rmdir(top)

def run(command):
    """Wall time in seconds and peak resident size in MB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"deep folders: {command[0]} failed")
    return elapsed, usage.ru_maxrss / 1024

results = {}
for depth in (2500, 5000, 10000):
    archive = os.path.join(work, f"deep{depth}.tar")
    make_tar(archive, depth)
    out = os.path.join(work, "out")
    best, peak = float("inf"), 0.0
    for _ in range(2):
        remove_tree(out)
        seconds, megabytes = run([tool, "x", "-y", "-o" + out, "--", archive])
        best, peak = min(best, seconds), max(peak, megabytes)
    remove_tree(out)
    tests = [run([ref, "t", archive]) for _ in range(2)]
    floor, floor_peak = min(t for t, _ in tests), max(m for _, m in tests)
    size = os.path.getsize(archive) / 1e6
    results[depth] = (best, peak, size, floor)
    print(f"{depth} levels ({size:.0f} MB tar): brambole-7z x {best:.2f} s, peak {peak:.0f} MB; "
          f"7z t {floor:.2f} s, peak {floor_peak:.0f} MB (time ratio {best / floor:.2f})")
    os.remove(archive)

(t1, m1, s1, f1), (t4, m4, s4, f4) = results[2500], results[10000]
met = "met" if m4 / m1 <= s4 / s1 else "missed"
print(f"growth 2,500 -> 10,000 levels: time x{t4 / t1:.1f}, memory x{m4 / m1:.1f} "
      f"(target: at most the tar's growth, x{s4 / s1:.1f}: {met}); 7z t x{f4 / f1:.1f}")
PY
rm -rf "$dir"
