#!/usr/bin/env bash
# Whole-process cost of a scripted run, side by side with `true` (the cost of
# starting any process here) and `cal 1 2000` (the yardstick):
#   printf '1\r2000\rCAL.TXT\r' | velm > /dev/null
# Several velm binaries may be given, to compare ways of linking. Each run
# is started with posix_spawn and reaped with wait4, which gives its wall
# time and CPU time (user + system); the peak resident memory is GNU time's
# (a child spawned from Python would report Python's). Prints the median
# of each over many runs (memory: over 9). The runs go in rounds, one of each command
# a round, so a burst of load elsewhere on the machine falls on all of them
# alike; on a busy machine the wall time includes waiting for a processor,
# the CPU time does not. velm writes CAL.TXT in a new folder under TMPDIR:
# on a disk file system the wall time also holds the file system's waits
# (TMPDIR=/dev/shm leaves them out).
#
# usage: bench/scripted_run.sh [-n runs] [path/to/velm ...]
set -euo pipefail
runs=200
if [ "${1:-}" = "-n" ]; then
  runs=$2
  shift 2
fi
[ $# -gt 0 ] || set -- build/default/velm
command -v cal >/dev/null || { echo "needs cal (Debian package ncal)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }
for velm in "$@"; do
  [ -x "$velm" ] || { echo "not an executable: $velm" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1\r2000\rCAL.TXT\r' > "$work/input"

python3 - "$runs" "$work" "$@" <<'EOF'
import os
import shutil
import statistics
import subprocess
import sys
import time

runs = int(sys.argv[1])
work = sys.argv[2]
commands = [("true", [shutil.which("true")]), ("cal 1 2000", [shutil.which("cal"), "1", "2000"])]
commands += [("velm " + path, [os.path.realpath(path)]) for path in sys.argv[3:]]
os.chdir(work)
null = os.open(os.devnull, os.O_WRONLY)


def run(argv):
    """Runs argv once; returns its wall and CPU time in us."""
    stdin = os.open("input", os.O_RDONLY)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, stdin, 0),
                                       (os.POSIX_SPAWN_DUP2, null, 1)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    os.close(stdin)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed: status {os.waitstatus_to_exitcode(status)}")
    return wall * 1e6, (usage.ru_utime + usage.ru_stime) * 1e6


def peak_kib(argv):
    """Returns the peak resident set of one run of argv, in KiB, by GNU time."""
    with open("input", "rb") as stdin:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(done.stderr.split()[-1])


samples = {name: [] for name, _ in commands}
for name, argv in commands:
    run(argv)  # warm the page cache
for _ in range(runs):
    for name, argv in commands:
        samples[name].append(run(argv))

print(f"runs each: {runs} (medians: wall time, CPU time, peak resident set)")
for name, argv in commands:
    wall, cpu = (statistics.median(column) for column in zip(*samples[name]))
    rss = statistics.median(peak_kib(argv) for _ in range(9))
    print(f"{name:<44} {wall:8.0f} us wall {cpu:8.0f} us CPU {rss:8.0f} KiB")
EOF
