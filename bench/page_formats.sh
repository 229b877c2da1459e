#!/usr/bin/env bash
# Whole-process cost of the page formats and of locale names:
#   velm [--format=FMT] 2000 -o F        the twelve months of 2000, per format
#   velm [--locale[=NAME]] 1 2000 -o F   one month, with and without a locale
# Prints each command's median wall time over many runs, with perf (when
# installed) its mean CPU time (task-clock, steadier on a loaded machine),
# its peak resident memory (GNU time's maximum RSS) and the file's size. Give a second velm
# (linked another way) to compare the two side by side.
#
# usage: bench/page_formats.sh [path/to/velm] [runs] [path/to/other-velm]
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
runs=${2:-200}
other=${3:+$(realpath "$3")}
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median_us() {
  local i start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

# One line: the label, then for each binary the median, the peak RSS and the
# file's size.
measure() {
  local label=$1
  shift
  local line binary
  line=$(printf '%-42s' "$label")
  for binary in "$velm" ${other:+"$other"}; do
    rm -f F
    "$binary" "$@" -o F  # warm the page cache
    local us kib bytes
    us=$(median_us "$binary" "$@" -o F)
    kib=$(/usr/bin/time -f %M "$binary" "$@" -o F 2>&1 >/dev/null | tail -n 1)
    bytes=$(stat -c %s F)
    local cpu="-"
    if command -v perf >/dev/null; then
      cpu=$(perf stat -r "$runs" -x, -e task-clock "$binary" "$@" -o F 2>&1 >/dev/null |
        awk -F, '/task-clock/ {printf "%.2f", $1}')
    fi
    line+=$(printf '  %6s us %5s ms-cpu %6s KiB %7s B' "$us" "$cpu" "$kib" "$bytes")
  done
  echo "$line"
}

echo "runs each: $runs; velm: $velm${other:+; other: $other}"
for format in text markdown org; do
  measure "--format=$format 2000" --format="$format" 2000
done
measure "2000 (no option: the page of always)" 2000
measure "1 2000" 1 2000
measure "--locale=C 1 2000" --locale=C 1 2000
if locale -a 2>/dev/null | grep -qix 'de_DE.utf-\{0,1\}8'; then
  measure "--locale=de_DE.UTF-8 1 2000" --locale=de_DE.UTF-8 1 2000
  measure "--locale=de_DE.UTF-8 --format=markdown 2000" --locale=de_DE.UTF-8 --format=markdown 2000
else
  echo "de_DE.UTF-8 is not installed (scripts/make-test-locales): its rows are left out"
fi
