#!/usr/bin/env bash
# Many months into one file, per format: whole-process wall time, CPU time
# and peak resident memory (GNU time), and the file's size, for 1,200 and
# 131,988 months (every month of -999..9999), with the default day headings
# and with --day=%A (a heading text that repeats every week, so the markdown
# ids need their "-1", "-2"... suffixes). Time should grow with the months,
# memory stay flat. Give a second velm to compare the two row by row.
#
# A run that takes longer than LIMIT seconds (default 600) is stopped and
# shown as such.
#
# usage: [LIMIT=s] bench/long_pages.sh [path/to/velm] [folder] [path/to/other-velm]
set -euo pipefail
limit=${LIMIT:-600}
velm=$(realpath "${1:-build/default/velm}")
base=${2:-/dev/shm}
other=${3:+$(realpath "$3")}
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

work=$(mktemp -d "$base/velm-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One line: the label, then for each binary the wall and CPU seconds, the
# peak RSS and the file's size.
measure() {
  local label=$1
  shift
  local line binary figures
  line=$(printf '%-34s' "$label")
  for binary in "$velm" ${other:+"$other"}; do
    rm -f "$work/F"
    if figures=$("${pin[@]}" /usr/bin/time -f '%e %U %S %M' timeout "$limit" "$binary" "$@" \
      -o "$work/F" 2>&1 >/dev/null | tail -n 1) && [ -e "$work/F" ]; then
      line+=$(echo "$figures $(stat -c %s "$work/F")" |
        awk '{printf "  %7.2f s %7.2f s-cpu %8d KiB %10d B", $1, $2 + $3, $4, $5}')
    else
      line+=$(printf '  %-52s' "stopped after $limit s")
    fi
  done
  echo "$line"
}

echo "velm: $velm${other:+; other: $other}; files in $work"
for months in 1200 131988; do
  for format in text markdown org; do
    measure "$format -n $months" --format="$format" -n "$months" 1 -999
    measure "$format --day=%A -n $months" --format="$format" --day=%A -n "$months" 1 -999
  done
done
