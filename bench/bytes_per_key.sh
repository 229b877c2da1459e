#!/usr/bin/env bash
# Bytes and writes sent to the terminal per key at a field: the edit driver
# runs under strace in a tmux pane; keys are sent one at a time, each only
# once the screen shows the one before, so that each key gets a frame of its
# own. Goal for a typed character: at most 16 bytes in one write.
#
#   bench/bytes_per_key.sh [build-dir]   (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
driver=$(realpath "$build/tests/edit_driver_tool")
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 1; }
socket="velm-bench-bytes-$$"
log=$(mktemp /tmp/velm-bytes-XXXXXX)
tmx() { tmux -L "$socket" -f /dev/null "$@" </dev/null; }
trap 'tmx kill-server 2>/dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"; rm -f "$log"' EXIT

tmx new-session -d -x 80 -y 25 "exec strace -qq -e trace=write -o '$log' '$driver'"
tmx set-option -g status off
cursor() { tmx display -p '#{cursor_y} #{cursor_x}'; }
wait_cursor() {  # row column, 1-based
  for _ in $(seq 500); do
    [ "$(cursor)" = "$(($1 - 1)) $(($2 - 1))" ] && return 0
    sleep 0.01
  done
  echo "cursor never reached $1,$2 (at $(cursor))" >&2
  exit 1
}
# Writes to fd 1 and their bytes so far: "count bytes".
tally() { awk '/^write\(1,/ {n++; b += $NF} END {printf "%d %d\n", n, b}' "$log"; }
# measure NAME KEYS... : sends each key (tmux key names; -l TEXT for text),
# waiting for the cursor column given before each; prints the figures.
measure() {
  local name=$1 count=$2
  read -r n0 b0 < <(tally)
  shift 2
  while [ $# -gt 0 ]; do
    local column=$1 key=$2
    shift 2
    if [ "${key#-l }" != "$key" ]; then tmx send-keys -l "${key#-l }"; else tmx send-keys "$key"; fi
    wait_cursor 12 "$column"
  done
  sleep 0.05
  read -r n1 b1 < <(tally)
  awk -v name="$name" -v k="$count" -v n="$((n1 - n0))" -v b="$((b1 - b0))" 'BEGIN {
    printf "  %-22s %2d keys: %3d writes, %4d bytes: %.2f writes and %.2f bytes per key\n", name, k, n, b, n / k, b / k }'
}

wait_cursor 12 2
echo "bytes to the terminal per key at the field"
args=()
for i in $(seq 20); do args+=("$((i + 2))" "-l $(printf "\\x$(printf %x $((96 + (i - 1) % 26 + 1)))")"); done
measure "typed character" 20 "${args[@]}"
args=(); for i in $(seq 10); do args+=("$((22 - i))" Left); done
measure "Left" 10 "${args[@]}"
args=(); for i in $(seq 10); do args+=("$((12 + i))" Right); done
measure "Right" 10 "${args[@]}"
args=(); for i in $(seq 5); do args+=("$((22 - i))" BSpace); done
measure "Backspace" 5 "${args[@]}"
measure "Home, End" 2 2 Home 55 End
