#!/usr/bin/env bash
# What each hostile calendar costs velm, whole process (GNU time): its exit
# status, wall time, peak resident memory and the first line it writes on
# standard error. The calendars come from bench/hostile_calendars.py; each
# run is stopped after LIMIT seconds (status 124: it did not end) and given
# at most 4 GiB of address space. Every one should end in under 2 s and
# 256 MB with status 0 (what was left out named) or 1 (FILE:LINE: reason).
#
# usage: bench/hostile_calendars.sh [path/to/velm] [limit-seconds] [case...]
set -uo pipefail
velm=$(realpath "${1:-build/default/velm}")
limit=${2:-120}
shift 2 2> /dev/null || shift $#
here=$(dirname "$(realpath "$0")")
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/hostile_calendars.py" "$work" || exit 2
cd "$work"

printf '%-24s %6s %8s %10s  %s\n' case status seconds "peak KiB" "the file: its first message"
while IFS=$'\t' read -r name arguments what; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  rm -f F F.TXT
  file="$name.ics"
  if [ "$arguments" = dialogue ]; then
    command=(sh -c 'printf "1\r2026\rF.TXT\r" | exec "$0" --events="$1" > /dev/null' "$velm" "$file")
  else
    # shellcheck disable=SC2206 # the arguments are words
    command=("$velm" --events="$file" $arguments -o F)
  fi
  (ulimit -v 4194304; exec /usr/bin/time -f '%e %M' -o t.txt timeout -s KILL "$limit" \
    "${command[@]}" < /dev/null 2> err.txt)
  status=$?
  # GNU time notes a killed command in t.txt before its figures.
  read -r seconds peak < <(tail -n 1 t.txt)
  [ $status -eq 137 ] && status="124"
  printf '%-24s %6s %8s %10s  %s: %s\n' "$name" "$status" "$seconds" "$peak" "$what" \
    "$(head -c 300 err.txt | head -n 1 | cut -c 1-90)"
done < cases.tsv
