#!/usr/bin/env bash
# Whole-process cost of a scripted run, side by side with `true` (the cost of
# starting any process here) and `cal 1 2000` (the yardstick):
#   printf '1\r2000\rCAL.TXT\r' | velm > /dev/null
# Prints, for each, the median wall time of many runs (each timed on its own)
# and the peak resident memory (GNU time's maximum RSS). Several velm
# binaries may be given, to compare ways of linking.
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
velms=()
for velm in "$@"; do velms+=("$(realpath "$velm")"); done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '1\r2000\rCAL.TXT\r' > input

# Median of per-run wall times in microseconds.
median_us() {
  local i start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

run_cal() { cal 1 2000 > /dev/null; }
run_velm() { "$1" < input > /dev/null; }

# A line: name, median wall time, peak RSS.
report() {
  printf '%-40s %8s us %8s KiB\n' "$1" "$2" "$3"
}

echo "runs each: $runs (wall time: median; memory: peak resident set)"
/bin/true; run_cal  # warm the page cache
report "true" "$(median_us /bin/true)" \
  "$(/usr/bin/time -f %M /bin/true 2>&1 >/dev/null | tail -n 1)"
report "cal 1 2000" "$(median_us run_cal)" \
  "$(/usr/bin/time -f %M cal 1 2000 2>&1 >/dev/null | tail -n 1)"
for velm in "${velms[@]}"; do
  run_velm "$velm"
  report "velm ($velm)" "$(median_us run_velm "$velm")" \
    "$(/usr/bin/time -f %M "$velm" < input 2>&1 >/dev/null | tail -n 1)"
done
