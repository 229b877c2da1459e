#!/usr/bin/env bash
# What starting velm costs, run by run, in figures that a loaded machine
# does not move: the stripped binary's size, the libraries the dynamic
# loader brings in (LD_DEBUG=libs, "calling init") and the instructions
# executed from the first to the last (valgrind --tool=callgrind), for the
# default runs (velm 1 2000, the dialogue, markdown, org, --help) and for
# each option that opens a module (--locale, --events, --format=pdf), each
# beside `cal 1 2000` and `true`. The modules' runs must load their
# libraries; the default runs must load only the C library's.
#
# usage: bench/start_up.sh [path/to/velm]   (default build/default/velm)
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
[ -x "$velm" ] || { echo "not an executable: $velm" >&2; exit 2; }
command -v valgrind >/dev/null || echo "(no valgrind: no instruction counts)" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '1\r2000\rCAL.TXT\r' > keys
cat > one.ics <<'EOF'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//velm//start-up//EN
BEGIN:VEVENT
UID:1@start-up
DTSTAMP:20260101T000000Z
DTSTART:20260105T093000
DTEND:20260105T100000
SUMMARY:Dentist
END:VEVENT
END:VCALENDAR
EOF
locale=C
for l in de_DE.UTF-8 fr_FR.UTF-8 en_US.UTF-8; do
  if locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf-\{0,1\}8"; then locale=$l; break; fi
done

strip -o stripped "$velm"
echo "stripped $velm: $(stat -c %s stripped) bytes"
echo

# name|command (run by bash in the scratch folder, standard input the keys
# where the command reads it)
runs=(
  "true|true"
  "cal 1 2000|cal 1 2000"
  "velm 1 2000|$velm 1 2000"
  "the dialogue|$velm < keys"
  "--format=markdown|$velm --format=markdown 1 2000"
  "--format=org|$velm --format=org 1 2000"
  "--help|$velm --help"
  "--locale=$locale|$velm --locale=$locale --format=markdown 1 2026"
  "--events|$velm --events=one.ics 1 2026"
  "--format=pdf|$velm --format=pdf 1 2026 -o p.pdf"
)
printf '%-22s %13s  %s\n' run instructions "libraries loaded"
for run in "${runs[@]}"; do
  name=${run%%|*}
  command=${run#*|}
  [ "$name" != "cal 1 2000" ] || command -v cal >/dev/null || continue
  libraries=$(bash -c "LD_DEBUG=libs exec $command" 2>&1 >/dev/null </dev/null |
    sed -n 's/.*calling init: //p' | xargs -r -n1 basename | grep -v '^ld-linux' | tr '\n' ' ')
  count=-
  if command -v valgrind >/dev/null; then
    count=$(bash -c "exec valgrind --tool=callgrind --callgrind-out-file=/dev/null $command" 2>&1 >/dev/null </dev/null |
      sed -n 's/.*Collected : //p')
  fi
  printf '%-22s %13s  %s\n' "$name" "$count" "$libraries"
  rm -f CAL.TXT p.pdf
done
