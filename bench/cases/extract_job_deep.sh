#!/usr/bin/env bash
# A tar of nested folder entries (2,500 and 5,000 levels, made with python's tarfile) extracted by the
# application's extraction job (content check, staged extraction, links, publishing), by brambole-7z x
# alone and by the reference 7z command, in the same run. Prints each one's best wall time of two runs
# and peak memory, and the job's cost over brambole-7z's: what the application's own steps add, which
# must stay a small share at every depth (linear steps), not grow with the square of the depth.
set -euo pipefail
job="$BUILD/bench/bench_extract_job_deep"
tool="$BUILD/tools/brambole-7z"
ref="$REFERENCE_7Z"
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
  python3 - "$job" "$tool" "$ref" "$dir" "$depth" <<'PY'
import os, subprocess, sys, time
job, tool, ref, dir, depth = sys.argv[1:]
tar = os.path.join(dir, "deep%s.tar" % depth)
out = os.path.join(dir, "out")

def clear():
    # shutil.rmtree recurses once per level: too deep for these trees.
    subprocess.run(["rm", "-rf", out], check=True)

def run(command):
    best, peak = float("inf"), 0
    for _ in range(2):
        clear()
        os.makedirs(out)
        start = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
            os.execv(command[0], command)
        _, status, usage = os.wait4(pid, 0)
        best = min(best, time.perf_counter() - start)
        peak = max(peak, usage.ru_maxrss)
        if status != 0:
            sys.exit("%s failed" % command[0])
    clear()
    return best, peak // 1024

a = run([job, tar, out])
e = run([tool, "x", "-y", "-o" + out, "--", tar])
r = run([ref, "x", "-y", "-o" + out, tar])
print(f"{depth} levels: job {a[0]:.2f} s {a[1]} MB, brambole-7z {e[0]:.2f} s {e[1]} MB, 7z {r[0]:.2f} s {r[1]} MB; "
      f"the job's own steps {a[0] - e[0]:.2f} s ({(a[0] - e[0]) / a[0] * 100:.0f} % of the job)")
PY
done
rm -rf "$dir"
