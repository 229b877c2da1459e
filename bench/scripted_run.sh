#!/usr/bin/env bash
# Whole-process cost of a scripted run, against `cal 1 2000` as the yardstick:
#   printf '1\r2000\rCAL.TXT\r' | velm > /dev/null
# Prints the median wall time of many runs of each, their ratio, and each
# one's peak resident memory (GNU time's maximum RSS).
#
# usage: bench/scripted_run.sh [path/to/velm] [runs]
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
runs=${2:-200}
command -v cal >/dev/null || { echo "needs cal (Debian package ncal)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '1\r2000\rCAL.TXT\r' > input

# Median of per-run wall times in microseconds, each run timed on its own.
median_us() {
  local i start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

run_velm() { "$velm" < input > /dev/null; }
run_cal() { cal 1 2000 > /dev/null; }

run_velm; run_cal  # warm the page cache
velm_us=$(median_us run_velm)
cal_us=$(median_us run_cal)
velm_kib=$(/usr/bin/time -f %M "$velm" < input 2>&1 >/dev/null | tail -n 1)
cal_kib=$(/usr/bin/time -f %M cal 1 2000 2>&1 >/dev/null | tail -n 1)

echo "runs each:        $runs"
echo "velm median wall: ${velm_us} us"
echo "cal  median wall: ${cal_us} us"
awk -v a="$velm_us" -v b="$cal_us" 'BEGIN {printf "ratio velm/cal:   %.2f\n", a / b}'
echo "velm peak RSS:    ${velm_kib} KiB"
echo "cal  peak RSS:    ${cal_kib} KiB"
