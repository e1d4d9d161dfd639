#!/usr/bin/env bash
# A tar of nested folder entries (2,500 and 5,000 levels, made with python's tarfile) extracted by the
# application's extraction job (content check, staged extraction, links, publishing) and by brambole-7z x
# alone, in the same run. The reference 7z command is no yardstick here: it gives up on paths past the
# system's length limit and spends minutes reporting each one. Prints each one's best wall time of two
# runs and peak memory, and what the application's own steps add over the engine's: a small share at
# every depth (linear steps), not one that grows with the square of the depth.
set -euo pipefail
job="$BUILD/bench/bench_extract_job_deep"
tool="$BUILD/tools/brambole-7z"
dir="$WORK/extract_job_deep"
mkdir -p "$dir"

for depth in 2500 5000; do
  python3 - "$dir/deep$depth.tar" "$depth" <<'PY'
import io, sys, tarfile
depth = int(sys.argv[2])
with tarfile.open(sys.argv[1], "w", format=tarfile.PAX_FORMAT) as t:
    path = "top"
    for _ in range(depth):
        info = tarfile.TarInfo(path)
        info.type = tarfile.DIRTYPE
        info.mode = 0o755
        t.addfile(info)
        path += "/d"
    leaf = tarfile.TarInfo(path[:-2] + "/leaf.txt")
    leaf.size = 5
    t.addfile(leaf, io.BytesIO(b"leaf\n"))
PY
  python3 - "$job" "$tool" "$dir" "$depth" <<'PY'
import os, subprocess, sys, time
job, tool, dir, depth = sys.argv[1:]
tar = os.path.join(dir, "deep%s.tar" % depth)
out = os.path.join(dir, "out")

def clear():
    # shutil.rmtree recurses once per level: too deep for these trees.
    subprocess.run(["rm", "-rf", out], check=True)

def run(command):
    best, peak, ok = float("inf"), 0, True
    for _ in range(2):
        clear()
        os.makedirs(out)
        start = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            quiet = os.open(os.devnull, os.O_WRONLY)
            os.dup2(quiet, 1)
            os.dup2(quiet, 2)
            os.execv(command[0], command)
        _, status, usage = os.wait4(pid, 0)
        best = min(best, time.perf_counter() - start)
        peak = max(peak, usage.ru_maxrss)
        ok = ok and status == 0
    clear()
    return best, peak // 1024, ok

a = run([job, tar, out])
e = run([tool, "x", "-y", "-o" + out, "--", tar])
def shown(name, m):
    return f"{name} {m[0]:.2f} s {m[1]} MB" + ("" if m[2] else " (failed)")

print(f"{depth} levels: {shown('job', a)}, {shown('brambole-7z', e)}; "
      f"the job's own steps {a[0] - e[0]:.2f} s ({(a[0] - e[0]) / a[0] * 100:.0f} % of the job)")
PY
done
rm -rf "$dir"
