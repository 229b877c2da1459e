#!/usr/bin/env bash
# Bytes sent to the terminal for a whole January 2000 session typed at a real
# terminal (velm in a tmux pane under strace), against the text the session
# shows. Screens are captured before each answer and at the end; in each
# row of each capture, the text shown is the span from the first to the last
# cell that changed to a non-blank character since the capture before (the
# blanks between words count, as they are text too). The count of non-blank
# changed cells alone is printed as well. Goal: under 1.5 bytes per character
# of text (no full repaints where a few cells changed).
#
#   bench/session_bytes.sh [build-dir]   (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
velm=$(realpath "$build/velm")
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 1; }
work=$(mktemp -d /tmp/velm-session-XXXXXX)
socket="velm-bench-session-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@" </dev/null; }
trap 'tmx kill-server 2>/dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"; rm -rf "$work"' EXIT

tmx new-session -d -x 80 -y 25 -c "$work" \
  "strace -qq -e trace=write -o '$work/log' '$velm'; sleep 30"
tmx set-option -g status off
capture() { tmx capture-pane -p > "$work/screen.$1"; }
wait_row() {  # row text
  for _ in $(seq 500); do
    [ "$(tmx capture-pane -p | sed -n "$1p" | sed 's/ *$//')" = "$2" ] && return 0
    sleep 0.01
  done
  echo "row $1 never read '$2'" >&2
  exit 1
}

wait_row 11 " Month Number"; capture 1
tmx send-keys -l 1; tmx send-keys Enter
wait_row 11 " January of what year?"; capture 2
tmx send-keys -l 2000; tmx send-keys Enter
wait_row 11 " Give the name\\path for VELM file for January of 2000"; capture 3
tmx send-keys -l CAL.TXT; tmx send-keys Enter
wait_row 21 "          CALLED CAL.TXT"; sleep 0.2; capture 4

sent=$(awk '/^write\(1,/ {b += $NF} END {print b + 0}' "$work/log")
writes=$(grep -c '^write(1,' "$work/log")
visible=$(python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def grid(n):
    rows = open(f"{work}/screen.{n}").read().split("\n")[:25]
    return [r.ljust(80)[:80] for r in rows + [""] * (25 - len(rows))]
previous = [" " * 80] * 25
spans = cells = 0
for n in range(1, 5):
    now = grid(n)
    for r in range(25):
        new = [c for c in range(80) if now[r][c] != " " and now[r][c] != previous[r][c]]
        cells += len(new)
        if new:
            spans += new[-1] - new[0] + 1
    previous = now
print(spans, cells)
PY
)
read -r text nonblank <<< "$visible"
echo "bytes sent to the terminal: $sent in $writes writes"
echo "text shown:                 $text characters ($nonblank of them non-blank)"
awk -v s="$sent" -v t="$text" -v v="$nonblank" 'BEGIN {
  printf "bytes per character of text: %.2f (per non-blank character: %.2f)\n", s / t, s / v }'
