#!/usr/bin/env bash
# The command line's cost, whole process, in three parts:
#  1. `velm 1 2000 -o F` beside `cal 1 2000 > F`, paired: the two run in
#     turn, so both see the same machine; median wall time and peak memory.
#  2. -n N months from January -999 into one file, N from 1 to every month
#     of -999..9999 (131,988, about 85 MB): median wall time, CPU time, peak
#     memory and size, and the time per month, so growth shows.
#  3. --split of 1,200 months into 1,200 files, new files and replaced ones,
#     in the folder and again on the current folder's file system (its type
#     shown): the replaced files' median wall time against the new ones'.
#     The target: within 2x on ext4.
# Replacing old files waits for their new data to reach the disk before the
# renames, all of them at once (their write-outs started together, then
# fdatasync by several threads); new files do not. So the runs of part 2 after its first (each
# replaces the file) and the replaced files of part 3 show that wait when
# the folder is on a disk, and nothing of it on tmpfs.
# Parts 2 and 3 run pinned to one core (taskset, when there is one). The
# files go to a folder on tmpfs (/dev/shm) unless a folder is given; the
# second figure of part 2 is the same run into the current folder's file
# system.
#
# usage: bench/command_line.sh [path/to/velm] [runs] [folder]
set -euo pipefail
velm=$(realpath "${1:-build/default/velm}")
runs=${2:-21}
base=${3:-/dev/shm}
command -v cal >/dev/null || { echo "needs cal (Debian package ncal)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 2; }
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

work=$(mktemp -d "$base/velm-bench-XXXXXX")
disk=$(mktemp -d "$PWD/.velm-bench-XXXXXX")
trap 'rm -rf "$work" "$disk"' EXIT

# Wall time of one run of the command, in microseconds.
wall_us() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
cpu_ms() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%d", ($1 + $2) * 1000}'; }

echo "== 1. velm 1 2000 -o F beside cal 1 2000 > F ($runs paired runs)"
run_velm() { "$velm" 1 2000 -o "$work/velm.txt"; }
run_cal() { cal 1 2000 > "$work/cal.txt"; }
run_velm; run_cal
: > "$work/velm.us"; : > "$work/cal.us"
for ((i = 0; i < runs; i++)); do
  wall_us run_velm >> "$work/velm.us"
  wall_us run_cal >> "$work/cal.us"
done
velm_us=$(median < "$work/velm.us")
cal_us=$(median < "$work/cal.us")
echo "velm median wall: ${velm_us} us   peak RSS: $(peak_kib "$velm" 1 2000 -o "$work/velm.txt") KiB"
echo "cal  median wall: ${cal_us} us   peak RSS: $(peak_kib cal 1 2000) KiB"
awk -v a="$velm_us" -v b="$cal_us" 'BEGIN {printf "ratio velm/cal:   %.2f\n", a / b}'

echo
echo "== 2. -n N 1 -999 -o F, pinned: ${pin[*]:-(no taskset)}"
printf '%8s %12s %10s %10s %10s %12s %12s\n' months bytes wall_ms cpu_ms peak_KiB us/month disk_wall_ms
for n in 1 10 100 1000 10000 100000 131988; do
  reps=$((n >= 10000 ? 5 : runs))
  file="$work/all.txt"
  : > "$work/n.us"
  for ((i = 0; i < reps; i++)); do
    wall_us "${pin[@]}" "$velm" -n "$n" 1 -999 -o "$file" >> "$work/n.us"
  done
  us=$(median < "$work/n.us")
  : > "$work/d.us"
  for ((i = 0; i < (reps < 5 ? reps : 5); i++)); do
    wall_us "${pin[@]}" "$velm" -n "$n" 1 -999 -o "$disk/all.txt" >> "$work/d.us"
  done
  disk_us=$(median < "$work/d.us")
  printf '%8d %12d %10.1f %10d %10d %12.2f %12.1f\n' "$n" "$(stat -c %s "$file")" \
    "$(awk -v u="$us" 'BEGIN {print u / 1000}')" \
    "$(cpu_ms "${pin[@]}" "$velm" -n "$n" 1 -999 -o "$file")" \
    "$(peak_kib "${pin[@]}" "$velm" -n "$n" 1 -999 -o "$file")" \
    "$(awk -v u="$us" -v n="$n" 'BEGIN {print u / n}')" \
    "$(awk -v u="$disk_us" 'BEGIN {print u / 1000}')"
done

echo
echo "== 3. --split -n 1200 1 2000 into 1,200 files, pinned (5 runs each)"
split_in() {
  local folder=$1
  split_run() { "${pin[@]}" "$velm" --split -n 1200 1 2000 -o "$folder/split/%Y-%m.txt"; }
  : > "$work/new.us"; : > "$work/old.us"
  for ((i = 0; i < 5; i++)); do
    rm -rf "$folder/split"; mkdir "$folder/split"
    wall_us split_run >> "$work/new.us"
    wall_us split_run >> "$work/old.us"
  done
  local new_us old_us
  new_us=$(median < "$work/new.us")
  old_us=$(median < "$work/old.us")
  echo "$(findmnt -n -o FSTYPE --target "$folder" 2>/dev/null || stat -f -c %T "$folder") ($folder):"
  echo "  new files:      median wall $(awk -v u="$new_us" 'BEGIN {print u / 1000}') ms," \
    "$(find "$folder/split" -type f | wc -l) files, peak RSS $(peak_kib "${pin[@]}" "$velm" --split -n 1200 1 2000 -o "$folder/split/%Y-%m.txt") KiB"
  echo "  replaced files: median wall $(awk -v u="$old_us" 'BEGIN {print u / 1000}') ms" \
    "($(awk -v a="$old_us" -v b="$new_us" 'BEGIN {printf "%.2f", a / b}')x the new files'; target within 2x on ext4)"
  rm -rf "$folder/split"
}
split_in "$work"
split_in "$disk"
