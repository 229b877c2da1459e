#!/usr/bin/env bash
# What --events costs, whole process (GNU time: wall time, peak resident
# memory), each the median of RUNS runs:
#   velm 2026 -o F                          no events: the start-up the option must not touch
#   velm --events=cal.ics 2026 -o F         10,000 events (1,000 recurring) over the year,
#                                           in text, markdown and org
#   velm --events=hostile.ics 1 2026 -o F   a 100 MB file: rules without end, COUNT=2000000000,
#                                           100,000 EXDATEs, a line folded 200,000 times
# The calendars come from bench/make_calendar.py (the same bytes each time).
#
# usage: bench/events.sh [path/to/velm] [runs] [hostile-megabytes]
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
runs=${2:-5}
megabytes=${3:-100}
here=$(dirname "$(realpath "$0")")
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/make_calendar.py" > cal.ics
python3 "$here/make_calendar.py" --hostile "$megabytes" > hostile.ics
echo "cal.ics: $(stat -c %s cal.ics) bytes; hostile.ics: $(stat -c %s hostile.ics) bytes"

# One line: the label, the median wall time, the median peak RSS, the
# output's size and how many of its lines are events.
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

measure() {
  local label=$1 i
  shift
  "$velm" "$@" -o F 2> warnings.txt  # warm the page cache
  : > times.txt
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %M' -o t.txt "$velm" "$@" -o F 2> /dev/null
    cat t.txt >> times.txt
  done
  printf '%-44s %6s s %8s KiB %9s bytes %7s event lines %s warnings\n' "$label" \
    "$(cut -d' ' -f1 times.txt | median)" "$(cut -d' ' -f2 times.txt | median)" \
    "$(stat -c %s F)" "$(grep -c -- '^- \|^\*\*\* \|^  [^ ]' F || true)" \
    "$(wc -l < warnings.txt)"
}

measure "2026, no events" 2026
for format in text markdown org; do
  measure "2026, --format=$format, 10,000 events" --format="$format" --events=cal.ics 2026
done
measure "1 2026, hostile ${megabytes} MB" --events=hostile.ics 1 2026
measure "2026, hostile ${megabytes} MB" --events=hostile.ics 2026
