#!/usr/bin/env bash
# Whole-process cost of a scripted run, side by side with `true` (the cost of
# starting any process here) and `cal 1 2000` (the yardstick):
#   printf '1\r2000\rCAL.TXT\r' | velm > /dev/null
# Prints, for each, the median wall time of many runs (each timed on its own,
# by the shell's clock: no process is started to read the time)
# and the peak resident memory (GNU time's maximum RSS). Several velm
# binaries may be given, to compare ways of linking. The runs go in rounds,
# one of each command a round, so a burst of load elsewhere on the machine
# falls on all of them alike.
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
names=("true" "cal 1 2000")
commands=("/bin/true" "cal 1 2000")
for velm in "$@"; do
  [ -x "$velm" ] || { echo "not an executable: $velm" >&2; exit 2; }
  names+=("velm $velm")
  commands+=("$(realpath "$velm")")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1\r2000\rCAL.TXT\r' > "$work/input"
cd "$work"

# Runs command number $1 once, its output thrown away; velm reads the
# scripted answers.
run() {
  case $1 in
    0) /bin/true ;;
    1) cal 1 2000 > /dev/null ;;
    *) "${commands[$1]}" < input > /dev/null ;;
  esac
}

for ((c = 0; c < ${#commands[@]}; c++)); do run "$c"; done  # warm the page cache
for ((i = 0; i < runs; i++)); do
  for ((c = 0; c < ${#commands[@]}; c++)); do
    start=${EPOCHREALTIME/./}
    run "$c"
    end=${EPOCHREALTIME/./}
    echo $((end - start)) >> "times.$c"
  done
done

echo "runs each: $runs (wall time: median; memory: peak resident set)"
for ((c = 0; c < ${#commands[@]}; c++)); do
  median=$(sort -n "times.$c" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  case $c in
    0) kib=$(/usr/bin/time -f %M /bin/true 2>&1 | tail -n 1) ;;
    1) kib=$(/usr/bin/time -f %M cal 1 2000 2>&1 >/dev/null | tail -n 1) ;;
    *) kib=$(/usr/bin/time -f %M "${commands[$c]}" < input 2>&1 >/dev/null | tail -n 1) ;;
  esac
  printf '%-44s %8s us %8s KiB\n' "${names[$c]}" "$median" "$kib"
done
