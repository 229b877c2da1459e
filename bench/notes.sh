#!/usr/bin/env bash
# What day and week notes cost, whole process (GNU time: wall time, CPU time,
# peak resident memory), each the median of RUNS runs into a new folder
# under FOLDER (by default one on the current folder's file system):
#   a year's day notes (365), ten years' (3,653) and a hundred years'
#   (36,524), markdown and org
#   the same with --events (bench/make_calendar.py's 10,000 events over
#   2024-2027, 1,000 recurring)
#   ten years of day and week notes together (3,653 + 522)
#   ten years again over the notes of a first run (every note left as it is)
#   ten years with --update and another calendar (every note read, those
#   whose events change rewritten)
# Memory should not grow with the years: the notes are written one at a
# time, and only the events of the run are held.
#
# usage: bench/notes.sh [path/to/velm] [runs] [folder]
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
runs=${2:-5}
base=$(realpath "${3:-.}")
here=$(dirname "$(realpath "$0")")
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d "$base/velm-notes-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/make_calendar.py" > cal.ics
python3 "$here/make_calendar.py" 9000 900 > other.ics
echo "folder: $work ($(stat -f -c %T .)); cal.ics: $(stat -c %s cal.ics) bytes"

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# measure LABEL PREPARE ARGS...: PREPARE (fresh: a new empty folder; kept:
# the notes of a first run with the arguments of the array first) before
# each run.
first=()
measure() {
  local label=$1 prepare=$2 i
  shift 2
  : > times.txt
  for ((i = 0; i < runs; i++)); do
    rm -rf out && mkdir out
    if [ "$prepare" = kept ]; then (cd out && "$velm" "${first[@]}" 2> /dev/null); fi
    sync
    (cd out && /usr/bin/time -f '%e %U %S %M' -o ../t.txt "$velm" "$@" 2> /dev/null)
    cat t.txt >> times.txt
  done
  local files
  files=$(find out -type f | wc -l)
  printf '%-48s %6s s wall %6s s CPU %8s KiB %6s files\n' "$label" \
    "$(cut -d' ' -f1 times.txt | median)" \
    "$(awk '{print $2 + $3}' times.txt | median)" \
    "$(cut -d' ' -f4 times.txt | median)" "$files"
}

day='daily/%Y/%Y-%m-%d.md'
week='weekly/%G-W%V.md'
measure "a year of day notes" fresh 2026 --split -o "$day"
measure "ten years of day notes" fresh -n 120 1 2020 --split -o "$day"
measure "a hundred years of day notes" fresh -n 1200 1 1900 --split -o "$day"
measure "ten years of day notes, org" fresh -n 120 1 2020 --split -o 'daily/%Y/%Y-%m-%d.org'
measure "a year of day notes, --events" fresh --events=../cal.ics 2026 --split -o "$day"
measure "ten years of day notes, --events" fresh --events=../cal.ics -n 120 1 2020 --split -o "$day"
measure "ten years of day and week notes, --events" fresh --events=../cal.ics -n 120 1 2020 \
  --split -o "$day" -o "$week"
first=(--events=../cal.ics -n 120 1 2020 --split -o "$day")
measure "ten years again, every note there" kept --events=../cal.ics -n 120 1 2020 \
  --split -o "$day"
measure "ten years --update with another calendar" kept --update --events=../other.ics \
  -n 120 1 2020 --split -o "$day"
