#!/usr/bin/env bash
# Two velm binaries, the same bytes: runs both over many argument sets of the
# markdown and org writers (and the text layout's, for its day lines) and
# compares their files with cmp, a --split run file by file. Meant for a
# change that should leave the output as it is, such as making a writer
# faster: build the old binary aside first (with its lib/ and share/ beside
# it, so that --locale and --events find their modules), then
#
#   bench/same_pages.sh path/to/old/velm [path/to/new/velm]
#
# Prints each set that differs, and a count at the end; exits 1 when any
# set differs or only one of the two binaries fails.
set -uo pipefail
old=$(realpath "${1:?usage: bench/same_pages.sh OLD-VELM [NEW-VELM]}")
new=$(realpath "${2:-build/default/velm}")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velm-same-XXXXXX")
trap 'rm -rf "$work"' EXIT

installed() { locale -a 2>/dev/null | grep -qix "${1%%.*}.utf-\{0,1\}8"; }

sets=0
differ=0
# One argument set: both binaries write into folders of their own; the
# outputs, the exit statuses and the messages must match.
compare() {
  sets=$((sets + 1))
  rm -rf "$work/a" "$work/b"
  mkdir "$work/a" "$work/b"
  local status_a=0 status_b=0
  (cd "$work/a" && TZ=Europe/Berlin "$old" "$@" >stdout 2>stderr) || status_a=$?
  (cd "$work/b" && TZ=Europe/Berlin "$new" "$@" >stdout 2>stderr) || status_b=$?
  if [ "$status_a" != "$status_b" ] || ! diff -r "$work/a" "$work/b" >/dev/null; then
    differ=$((differ + 1))
    echo "differs (status $status_a, $status_b): velm $*"
  fi
}

long=$(head -c 70000 /dev/zero | tr '\0' 'x')
odd_bodies=(
  "--body=- [ ] call"
  "--body=  indented two"
  "--body=    code four"
  "--body=* star"
  "--body=<b>html</b> & {{x}} {%y%}"
  "--body=\`\`\`"
  "--body=#+BEGIN_SRC"
  "--body=*** not a heading"
  "--body="
  "--body=$(printf 'tab\there')"
  "--body=${long}"
)
days=(%A %Y%m%d %d.%m.%Y %-d '' '%a %e %b %j %V %G-W%V-%u %J %m %%'
      '  two  blanks	and a tab  ' '-- ... --- .. *_[]}#!>`\ <&~^$@{' 'Day %-j of %Y, week %-V')
ranges=("1 -999" "12 -1" "1 0" "2 2000" "1 9999" "-n 24 1 1999" "-n 3 12 9999")
calendars=("$root"/tests/events/*/*.ics)

for format in markdown org text; do
  for range in "${ranges[@]}"; do
    # shellcheck disable=SC2086  # a range is several arguments
    compare --format="$format" -o out $range
    compare --format="$format" -m -w -o out $range
  done
  compare --format="$format" -n 1200 1 -999 -o out
  compare --format="$format" -n 1200 1 8800 -m -w -o out
  for day in "${days[@]}"; do
    compare --format="$format" --day="$day" -n 14 12 1999 -o out
    compare --format="$format" --day="$day" -m -w -n 13 1 -1 -o out
  done
  for locale in de_DE.UTF-8 ja_JP.UTF-8; do
    installed "$locale" || { echo "$locale: not installed, skipped"; continue; }
    compare --format="$format" --locale="$locale" -n 14 12 1999 -o out
    compare --format="$format" --locale="$locale" -m -w --day='%A %-d' -n 3 2 2024 -o out
  done
  compare --format="$format" "${odd_bodies[@]}" -n 2 1 2026 -o out
  compare --format="$format" "--body=one" "--body=two" -m -w -n 2 12 2026 -o out
  for calendar in "${calendars[@]}"; do
    compare --format="$format" --events="$calendar" -n 24 1 2025 -o out
    compare --format="$format" --events="$calendar" "${odd_bodies[@]:0:3}" -n 14 1 2026 -o out
  done
  compare --format="$format" --events="$root/tests/events/oracle" -n 36 1 2024 -m -w -o out
  compare --format="$format" --split -n 30 11 1998 -o 'm-%Y-%m.out'
done
for anchors in attributes html; do
  compare --format=markdown --anchors="$anchors" -n 14 12 -1 -o out
  compare --format=markdown --anchors="$anchors" --day= -m -w -n 3 1 2000 -o out
  compare --format=markdown --anchors="$anchors" --events="$root/tests/events/pages/january.ics" \
    "${odd_bodies[@]}" -n 2 1 2026 -o out
done
for stamps in inactive active; do
  for links in --grid-links ''; do
    compare --format=org --day-stamps="$stamps" ${links:+"$links"} -n 14 12 -1 -o out
    compare --format=org --day-stamps="$stamps" ${links:+"$links"} -n 3 12 9999 -m -w -o out
    compare --format=org --day-stamps="$stamps" ${links:+"$links"} --day= \
      --events="$root/tests/events/pages/january.ics" -n 2 1 2026 -o out
    compare --format=org --day-stamps="$stamps" ${links:+"$links"} --split -n 14 12 1999 \
      -o 'o-%Y-%m.org'
  done
done
compare --format=org --locale=ja_JP.UTF-8 --grid-links -n 2 1 2026 -o out
compare --format=markdown --day='%' -o out 1 2000
compare --format=org --day='%Q' -o out 1 2000

echo "$sets argument sets, $differ differ"
[ "$differ" -eq 0 ]
