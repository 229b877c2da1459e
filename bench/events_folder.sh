#!/usr/bin/env bash
# What --events=DIR costs for a folder of one-event files, as calendar
# synchronizers and khal keep them, whole process (GNU time: wall time,
# peak resident memory), each the median of RUNS runs:
#   velm --events=DIR 1 2026 -o F       a month of the folder's events
#   velm --events=DIR 2026 -o F         the year
#   velm --events=DIR (the dialogue)    every file read and checked, then January
# The folder holds FILES files, each a VCALENDAR with one VEVENT (a tenth
# weekly, in a zone the file defines) spread over 2026; the same bytes each time.
#
# usage: bench/events_folder.sh [path/to/velm] [runs] [files]
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
runs=${2:-5}
files=${3:-10000}
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir cal
python3 - "$files" <<'EOF'
import random
import sys

rng = random.Random(2026)
zone = """BEGIN:VTIMEZONE\r
TZID:Europe/Berlin\r
BEGIN:STANDARD\r
DTSTART:19701025T030000\r
TZOFFSETFROM:+0200\r
TZOFFSETTO:+0100\r
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r
END:STANDARD\r
BEGIN:DAYLIGHT\r
DTSTART:19700329T020000\r
TZOFFSETFROM:+0100\r
TZOFFSETTO:+0200\r
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r
END:DAYLIGHT\r
END:VTIMEZONE\r
"""
for n in range(int(sys.argv[1])):
    start = f"2026{rng.randint(1, 12):02d}{rng.randint(1, 28):02d}T{rng.randint(7, 20):02d}{rng.choice([0, 30]):02d}00"
    rule = "RRULE:FREQ=WEEKLY;COUNT=10\r\n" if n % 10 == 0 else ""
    with open(f"cal/{n:08x}-bench@velm.ics", "w", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm bench//EN\r\n" + zone +
                f"BEGIN:VEVENT\r\nUID:{n:08x}-bench@velm\r\nDTSTAMP:20260101T000000Z\r\n"
                f"DTSTART;TZID=Europe/Berlin:{start}\r\nDURATION:PT1H\r\n{rule}"
                f"SUMMARY:Event {n}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
EOF
echo "cal/: $(find cal -type f | wc -l) files, $(du -sk cal | cut -f1) KiB"

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

measure() {
  local label=$1 i
  shift
  "$@" > /dev/null 2> warnings.txt  # warm the page cache
  : > times.txt
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %M' -o t.txt "$@" > /dev/null 2> /dev/null
    cat t.txt >> times.txt
  done
  printf '%-36s %6s s %8s KiB %7s event lines %s warnings\n' "$label" \
    "$(cut -d' ' -f1 times.txt | median)" "$(cut -d' ' -f2 times.txt | median)" \
    "$( (grep -c -- '^  [^ ]' F || true) 2> /dev/null)" "$(wc -l < warnings.txt)"
}

rm -f F
measure "1 2026, --events=cal" "$velm" --events=cal 1 2026 -o F
measure "2026, --events=cal" "$velm" --events=cal 2026 -o F
measure "the dialogue, --events=cal" sh -c 'rm -f F; printf "1\r2026\rF\r" | exec "$0" --events=cal' "$velm"
