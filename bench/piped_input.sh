#!/usr/bin/env bash
# Memory and time of the dialogue fed a long stream of keys through a pipe,
# standard output to /dev/null:
#   yes 1 | head -c SIZE | velm > /dev/null
# Every '1' is typed into the month field until it is full and every line
# feed is refused, so each byte is one key and makes screen echo or a bell.
# Prints the peak resident memory (GNU time's maximum RSS) for 1, 10 and
# 100 MB of input, and the wall and CPU time of the 100 MB run. Goals: the
# peak the same whatever the input's length; 100 MB in under 30 s. The run
# ends at the end of input (status 1, "input ended" on standard error).
#
#   bench/piped_input.sh [path/to/velm] [sizes in MB...]   (default: 1 10 100)
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 100)
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '%8s  %12s  %10s  %10s  %10s\n' "input" "peak RSS" "wall" "user" "system"
for mb in "${sizes[@]}"; do
  # The status of the pipeline is velm's 1 (input ended); only time's
  # figures matter.
  set +e
  yes 1 | head -c "$((mb * 1000 * 1000))" |
    /usr/bin/time -o "$work/time" -f '%M %e %U %S' "$velm" > /dev/null 2> /dev/null
  set -e
  read -r kib wall user sys < <(tail -n 1 "$work/time")
  printf '%6s MB  %8s KiB  %8s s  %8s s  %8s s\n' "$mb" "$kib" "$wall" "$user" "$sys"
done
