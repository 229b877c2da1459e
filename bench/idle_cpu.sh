#!/usr/bin/env bash
# CPU time the edit driver uses while it waits 10 seconds at a field, run in a
# tmux pane of its own. Goal: under 10 ms (a wait in poll uses none).
#
#   bench/idle_cpu.sh [build-dir]        (default: build/default)
#
# Reads the driver's CPU time from /proc/<pid>/schedstat (nanoseconds on the
# CPU) and /proc/<pid>/stat (utime + stime in clock ticks) before and after
# the wait, and the context switches from /proc/<pid>/status (each wake-up is
# one; a program that spins or polls on a timer shows many).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
driver=$(realpath "$build/tests/edit_driver_tool")
seconds=10
socket="velm-bench-idle-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@" </dev/null; }
trap 'tmx kill-server 2>/dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"' EXIT

tmx new-session -d -x 80 -y 25 "exec '$driver'"
tmx set-option -g status off
# At the field: row 12 (cursor_y 11), column 2 (cursor_x 1).
for _ in $(seq 500); do
  [ "$(tmx display -p '#{cursor_y} #{cursor_x}')" = "11 1" ] && break
  sleep 0.01
done
pid=$(tmx display -p '#{pane_pid}')

cpu_ns() { awk '{print $1}' "/proc/$pid/schedstat"; }
ticks() { awk '{sub(/.*\) /, ""); print $12 + $13}' "/proc/$pid/stat"; }
switches() { awk '/^voluntary_ctxt_switches/ {v=$2} /^nonvoluntary_ctxt_switches/ {n=$2} END {print v + n}' "/proc/$pid/status"; }

ns0=$(cpu_ns); t0=$(ticks); s0=$(switches)
sleep "$seconds"
ns1=$(cpu_ns); t1=$(ticks); s1=$(switches)
hz=$(getconf CLK_TCK)

awk -v ns="$((ns1 - ns0))" -v t="$((t1 - t0))" -v hz="$hz" -v sw="$((s1 - s0))" -v s="$seconds" 'BEGIN {
  printf "idle wait at the field for %d s\n", s
  printf "  CPU time (schedstat): %.3f ms\n", ns / 1e6
  printf "  CPU time (utime+stime): %d ticks = %.0f ms (resolution %.0f ms)\n", t, t * 1000 / hz, 1000 / hz
  printf "  context switches: %d\n", sw
}'
