#!/usr/bin/env bash
# The printable planner's cost (--format=pdf):
#   a year on each sheet and tablet      median wall time, CPU time, peak memory, size, pages
#   a year with a busy calendar (A4)     the same
#   1, 12, 120 and 1,200 months (A4)     peak memory and size: the memory must stay flat
# A run of more than one month holds its overview pages, and every run its
# links (about 1,100 in a year), outline and page labels. Each link costs
# about 420 bytes of the file and each link, outline entry and destination
# a record of 150 to 250 bytes that cairo keeps until the document is
# finished: that is all that grows with the months.
# Wall and CPU time are medians of GNU time's figures over the runs; the
# memory is GNU time's maximum resident set.
#
# usage: bench/planner.sh [path/to/velm] [runs]
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
here=$(cd "$(dirname "$0")" && pwd)
runs=${2:-20}
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }
command -v pdfinfo > /dev/null || { echo "needs pdfinfo (Debian package poppler-utils)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# One line: the label, the median wall and CPU time, the peak memory of the
# last run, the file's size and its pages.
measure() {
  local label=$1 i
  shift
  "$velm" "$@" -o F.pdf  # warm the page cache and fontconfig's
  : > times
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -o stats -f '%e %U %S %M' "$velm" "$@" -o F.pdf
    cat stats >> times
  done
  local wall cpu kib bytes pages
  wall=$(awk '{print $1 * 1000}' times | median)
  cpu=$(awk '{print ($2 + $3) * 1000}' times | median)
  kib=$(tail -n 1 times | awk '{print $4}')
  bytes=$(stat -c %s F.pdf)
  pages=$(pdfinfo F.pdf | awk '/^Pages:/ {print $2}')
  printf '%-40s %6s ms %6s ms-cpu %7s KiB %9s B %6s pages\n' "$label" "$wall" "$cpu" "$kib" \
    "$bytes" "$pages"
}

echo "runs each: $runs; velm: $velm"
for paper in a4 letter a5; do
  measure "a year (2026), $paper" --format=pdf --paper="$paper" 2026
done
measure "a year, -m -w, ja_JP.UTF-8, a5" --format=pdf -m -w --locale=ja_JP.UTF-8 --paper=a5 2026
for paper in remarkable kindle-scribe supernote-a6x 150x200mm; do
  measure "a year (2026), $paper" --format=pdf --paper="$paper" 2026
done
# A busy calendar: its events named in the grid's cells and counted in
# "+N more" lines where a day's block is full.
python3 "$here/make_calendar.py" > cal.ics
measure "a year (2026), a4, 10,000 events" --format=pdf --paper=a4 --events=cal.ics 2026 2> /dev/null
runs=3
for months in 1 12 120 1200; do
  measure "$months months from January 2000, a4" --format=pdf --paper=a4 -n "$months" 1 2000
done
