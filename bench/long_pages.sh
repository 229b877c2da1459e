#!/usr/bin/env bash
# Long runs into one file: whole-process wall time, CPU time and peak
# resident memory (GNU time), and the file's size.
#
#   1. 1,200 and 131,988 months (every month of -999..9999) in each format
#      (text, markdown, org), with the default day lines or headings and
#      with the day formats %A, %Y%m%d, %d.%m.%Y, %-d and the empty one, and
#      in the locales de_DE.UTF-8 and ja_JP.UTF-8 (skipped when not
#      installed). Time should grow with the months, memory stay flat.
#   2. One month with a body of 1 MiB per day (eight --body lines of
#      128 KiB), in each format, beside the time to write as many bytes
#      with dd: a body should cost about what writing its bytes costs.
#
# Give a second velm to compare the two row by row. A run that takes longer
# than LIMIT seconds (default 600) is stopped and shown as such.
#
# Measured on 25 December 2026 (a 15-core machine shared with other builds,
# files in /dev/shm), 131,988 months: peak memory 2.7-3.0 MiB in every
# format and day format (before velm wrote its own anchors, markdown took
# 375 MB with --day=%Y%m%d and 500 MB with ja_JP.UTF-8); text 0.3-1.3 s,
# org 1.5-2.7 s, markdown 3.3-6.4 s. With --locale the locale date module
# (ICU) is loaded and formats every title and heading: 10.5-11.2 MiB at 12
# months as at 131,988, markdown and org 12-15 s. A 1 MiB body a day: 0.07 s
# for a 32.5 MB month in every format (7.2-7.5 MiB peak, most of it the
# arguments), where dd writes as many bytes in 0.03 s.
#
# On 3 January 2027 (the same machine, load about 30), 131,988 months,
# default headings, taskset -c 5, three runs each, against the build before
# the markdown and org writers built each page in one text: text 0.12-0.13 s
# for 83.6 MB (was 0.13-0.14 s), markdown 0.88-0.89 s for 471.6 MB, about
# 535 MB/s (was 2.75-2.81 s, 170 MB/s), org 0.70-0.76 s for 222.4 MB, about
# 300 MB/s (was 1.45-1.48 s, 150 MB/s); a 1 MiB body a day 7.5 MiB peak in
# every format, as before.
#
# Later on 3 January 2027 (load 9-24, taskset -c 6, three runs each), after
# the page writers made their date texts and heading formats once a page
# and stopped keeping a heading text a day: text 0.09-0.11 s for 83.6 MB
# (760-930 MB/s, as before); markdown 0.61-0.67 s (was 0.83-0.87 s), 700-770
# MB/s; org 0.42-0.44 s (was 0.60-0.63 s), 505-530 MB/s; peak memory
# 2.6-2.9 MiB in every format. Instructions for the whole run (callgrind):
# text 0.47 G, markdown 7.30 G (was 13.58 G), org 4.37 G (was 10.05 G).
# bench/same_pages.sh compared the files of the two builds: the same bytes.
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
  line=$(printf '%-44s' "$label")
  for binary in "$velm" ${other:+"$other"}; do
    rm -f "$work/F"
    local status=0
    figures=$("${pin[@]}" /usr/bin/time -f '%e %U %S %M' timeout "$limit" "$binary" "$@" \
      -o "$work/F" 2>&1 >/dev/null | tail -n 1) || status=$?
    if [ "$status" -eq 0 ] && [ -e "$work/F" ]; then
      line+=$(echo "$figures $(stat -c %s "$work/F")" |
        awk '{printf "  %7.2f s %7.2f s-cpu %8d KiB %11d B", $1, $2 + $3, $4, $5}')
    elif [ "$status" -eq 124 ]; then
      line+=$(printf '  %-53s' "stopped after $limit s")
    else
      line+=$(printf '  %-53s' "failed: $figures")
    fi
  done
  echo "$line"
}

installed() { locale -a 2>/dev/null | grep -qix "${1%%.*}.utf-\{0,1\}8"; }

echo "velm: $velm${other:+; other: $other}; files in $work"
for months in ${MONTHS:-1200 131988}; do
  for format in text markdown org; do
    measure "$format -n $months" --format="$format" -n "$months" 1 -999
    for day in %A %Y%m%d %d.%m.%Y %-d ''; do
      measure "$format --day='$day' -n $months" --format="$format" --day="$day" -n "$months" 1 -999
    done
    for locale in de_DE.UTF-8 ja_JP.UTF-8; do
      if installed "$locale"; then
        measure "$format --locale=$locale -n $months" --format="$format" --locale="$locale" \
          -n "$months" 1 -999
      else
        echo "$format --locale=$locale: not installed"
      fi
    done
  done
done

# A body of 1 MiB per day (less 64 bytes): eight lines, each as long as an
# argument may be (128 KiB with "--body=" and the NUL after it).
line=$(head -c $((128 * 1024 - 8)) /dev/zero | tr '\0' 'x')
body=()
for _ in 1 2 3 4 5 6 7 8; do body+=(--body="$line"); done
for format in text markdown org; do
  measure "$format, 1 MiB body a day, 1 month" --format="$format" "${body[@]}" 1 2026
done
size=$(stat -c %s "$work/F")
start=$(date +%s.%N)
dd if=/dev/zero of="$work/D" bs=64K count=$((size / 65536 + 1)) status=none
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$size" -v label="writing as many bytes" \
  'BEGIN { printf "%-44s  %7.2f s (dd of %d bytes in 64 KiB blocks)\n", label, e - s, n }'
