# Sourced by the benchmark cases: best_time CMD... prints the best wall time in seconds of three
# runs of the command (its standard output discarded); pair, below, times ours beside the reference.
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

# pair RUNS PREPARE OURS... :: REFERENCE...: runs both commands in turn RUNS times (PREPARE and a sync,
# untimed, before each run, so that neither pays for the other's writeback) and prints the best wall
# time of each.
pair() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
runs, prepare = int(sys.argv[1]), sys.argv[2]
rest = sys.argv[3:]
cut = rest.index("::")
commands = [rest[:cut], rest[cut + 1:]]
best = [float("inf"), float("inf")]
for _ in range(runs):
    for i, command in enumerate(commands):
        subprocess.run(prepare + "; sync", shell=True, check=True)
        t = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        best[i] = min(best[i], time.perf_counter() - t)
print(best[0], best[1])
PY
}
