# Sourced by the benchmark cases: best_time CMD... prints the best wall time in seconds of three
# runs of the command (its standard output discarded).
best_time() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
times = []
for _ in range(3):
    t = time.perf_counter()
    subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
    times.append(time.perf_counter() - t)
print(min(times))
PY
}
