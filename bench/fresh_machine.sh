#!/usr/bin/env bash
# Set-up from nothing: a minimal Debian bookworm (debootstrap
# --variant=minbase) with git and sudo added, a user who may use sudo, and a
# clone of this repository at its current commit in that user's home. Then
# the README's two commands, taken from README.md as printed there, are run
# by that user in the chroot:
#   1. build velm and start it: run in a real terminal (a tmux on this
#      machine); once the dialogue asks, it is answered 1, 2000, CAL.TXT, and
#      the run must end with status 0 and a 662-byte January 2000 file that
#      matches the file of a run with the same answers piped in;
#   the README's examples, run as printed in the clone with nothing more
#   installed: each ends with status 0 and git sees no new file there; the
#   manual page renders with man, without a warning (the chroot sets no LANG);
#   2. build everything and pass the tests: must end with status 0, after
#      `scripts/install-deps --list test` named exactly the packages it
#      installed; its last lines must count the skipped tests by reason, no
#      test may skip but for want of root (these then pass as the summary
#      says, with sudo), and a result line is wider than 80 columns only by
#      the length of its test's name;
#   3. the install under /usr/local: a stripped velm that runs, and in a new
#      interactive shell "velm --fo" and Tab completes to "velm --format";
#      then removed as the README says, which leaves no velm there;
#   4. the Debian package built and installed: /usr/bin/velm runs; the
#      package depends on the C library alone and recommends bash-completion
#      and the modules' libraries; then removed as the README says.
# Prints the time each step took and ends with status 0 only if all passed.
#
# usage: bench/fresh_machine.sh [-k] [-c CERT]... [-j JOBS] [-m MIRROR] [ROOT]
#   run as root, with debootstrap, tmux and git on this machine;
#   ROOT  the folder for the chroot (default: a new one under /var/tmp),
#         removed at the end unless -k is given
#   -c    a CA certificate (PEM) that the chroot trusts, for apt, git and npm
#         (NODE_EXTRA_CA_CERTS), where HTTPS goes through a proxy that
#         signs with its own
#   -j    build and test with JOBS jobs (the user's CMAKE_BUILD_PARALLEL_LEVEL
#         and CTEST_PARALLEL_LEVEL) where the machine is shared; by default
#         every core
#   -m    the Debian mirror (default http://deb.debian.org/debian)
set -euo pipefail

keep=false
certs=()
jobs=""
mirror=http://deb.debian.org/debian
while getopts kc:j:m: option; do
  case $option in
    k) keep=true ;;
    c) certs+=("$(realpath "$OPTARG")") ;;
    j) jobs=$OPTARG ;;
    m) mirror=$OPTARG ;;
    *) echo "usage: bench/fresh_machine.sh [-k] [-c CERT]... [-j JOBS] [-m MIRROR] [ROOT]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 2; }
for tool in debootstrap tmux git; do
  command -v "$tool" >/dev/null || { echo "needs $tool here" >&2; exit 2; }
done
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
root=${1:-$(mktemp -d /var/tmp/velm-fresh.XXXXXX)}
root=$(realpath "$root")
# mktemp makes the folder 0700: the chroot's / must be open to its user.
mkdir -p "$root"
chmod 0755 "$root"
user=newcomer
home=/home/$user
sock=$root.tmux
log=$root.log
# The user's commands run in the new system as the root of a mount
# namespace of their own (pivot_root), not under chroot: a chrooted process
# may not make user namespaces, which some tests do (unshare), as they may
# on a real machine.
enter=$root.enter
cat > "$enter" <<'EOF'
#!/bin/sh
# usage: unshare --mount --propagation private ENTER ROOT COMMAND...
cd "$1" && shift && mkdir -p .host && pivot_root . .host && umount -l /.host && rmdir /.host &&
  exec chroot / "$@"
EOF
chmod 0755 "$enter"
in_root="unshare --mount --propagation private $enter $root"

# The README's commands, exactly as the README prints them (indented by four).
readme_command() {
  local found
  found=$(grep -E "^    $1" "$repo/README.md" | sed 's/^    //')
  [ "$(printf '%s\n' "$found" | grep -c .)" -eq 1 ] ||
    { echo "README.md: not one '$1' command" >&2; exit 1; }
  printf '%s\n' "$found"
}
build_command=$(readme_command 'scripts/install-deps build ')
test_command=$(readme_command 'scripts/install-deps test ')
install_command=$(readme_command 'sudo cmake --install ')
package_command=$(readme_command 'scripts/install-deps package ')
uninstall_command=$(readme_command 'sudo xargs ')
remove_command=$(readme_command 'sudo apt remove ')

mounted=()
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -f "$sock" "$enter"
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" || true; done
  # Never remove a tree that still has this machine's /dev or /proc in it.
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "still mounted under $root: left as it is" >&2
  elif ! $keep; then
    rm -rf --one-file-system "$root"
    rm -f "$log" "$log".*
  fi
}
trap cleanup EXIT

seconds() { echo $((SECONDS - $1)); }
step() { echo "--- $*"; }
# The checks of what a newcomer meets: each says whether it held, and a
# failed one fails the run at its end (the steps after it still run).
fails=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "    ok: $what"; else echo "    FAILED: $what"; fails=$((fails + 1)); fi
}

step "debootstrap --variant=minbase --include=git,sudo bookworm $root"
start=$SECONDS
debootstrap --variant=minbase --include=git,sudo bookworm "$root" "$mirror" > "$log" 2>&1 ||
  { tail -n 20 "$log"; exit 1; }
echo "done in $(seconds $start) s ($(du -sm "$root" | cut -f1) MiB)"

# What a running system has: a root that is a mount point (which unshare
# --mount needs to make its mounts private), /proc, /sys, /dev with
# terminals, a resolver.
mount --bind "$root" "$root"
mounted+=("$root")
for fs in proc sys dev dev/pts; do
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "127.0.1.1 $(hostname)" >> "$root/etc/hosts"  # for sudo

# A user who may use sudo (without a password: nobody is there to type it),
# and the clone in that user's home.
chroot "$root" useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
git clone -q --no-checkout "$repo" "$root$home/velm"
git -C "$root$home/velm" checkout -q -B main "$commit"
chroot "$root" chown -R "$user:$user" "$home/velm"
if [ ${#certs[@]} -gt 0 ]; then
  # Read by ca-certificates when apt installs it, and by node at once.
  mkdir -p "$root/usr/local/share/ca-certificates"
  cat "${certs[@]}" > "$root/usr/local/share/ca-certificates/fresh-machine.crt"
  echo "export NODE_EXTRA_CA_CERTS=/usr/local/share/ca-certificates/fresh-machine.crt" >> "$root$home/.profile"
fi
if [ -n "$jobs" ]; then
  printf 'export CMAKE_BUILD_PARALLEL_LEVEL=%s CTEST_PARALLEL_LEVEL=%s\n' "$jobs" "$jobs" >> "$root$home/.profile"
fi
echo "clone of $commit in $home/velm; $(chroot "$root" dpkg-query -W | wc -l) packages installed"
for tool in g++ cmake tmux; do
  if chroot "$root" sh -c "command -v $tool" >/dev/null; then echo "$tool is there already" >&2; exit 1; fi
done
echo "no g++, cmake or tmux"

# No standard input: a command that stops to ask fails instead of waiting.
as_user() { $in_root /bin/su - "$user" -c "$1" < /dev/null; }

step "1: $build_command"
start=$SECONDS
status_file=$root/tmp/build.status
tmux -S "$sock" new-session -d -x 80 -y 25 \
  "$in_root /bin/su - $user -c 'cd velm && $build_command'; echo \$? > '$status_file'; sleep 600"
tmux -S "$sock" pipe-pane -o "cat >> '$log.build'"
# Up to 30 minutes for the packages and the build, until the first question.
for ((i = 0; i < 1800; i++)); do
  tmux -S "$sock" capture-pane -p | grep -q 'Month Number' && break
  [ ! -e "$status_file" ] || break
  sleep 1
done
if ! tmux -S "$sock" capture-pane -p | grep -q 'Month Number'; then
  tail -n 30 "$log.build" 2>/dev/null || tmux -S "$sock" capture-pane -p
  echo "FAILED: the dialogue did not start"
  exit 1
fi
echo "the dialogue asks after $(seconds $start) s"
for answer in 1 2000 CAL.TXT; do
  tmux -S "$sock" send-keys -l "$answer"
  tmux -S "$sock" send-keys Enter
  sleep 0.5
done
for ((i = 0; i < 20; i++)); do
  [ ! -s "$status_file" ] || break
  sleep 0.5
done
tmux -S "$sock" capture-pane -p | sed -n '1,21p' | grep -v '^$' | sed 's/^/    | /'
status=$(cat "$status_file" 2>/dev/null || echo none)
file=$root$home/velm/CAL.TXT
piped=$(as_user "cd velm && printf '1\\r2000\\rPIPED.TXT\\r' | build/default/velm > /dev/null && od -An -tx1 PIPED.TXT && rm PIPED.TXT")
if [ "$status" != 0 ] || [ ! -f "$file" ] || [ "$(wc -c < "$file")" -ne 662 ] ||
  [ "$(head -n 1 "$file")" != $'          January, 2000\r' ] ||
  [ "$(od -An -tx1 < "$file")" != "$piped" ]; then
  echo "FAILED: status $status, $(wc -c < "$file" 2>/dev/null || echo no) bytes in CAL.TXT"
  exit 1
fi
echo "passed in $(seconds $start) s: status 0, CAL.TXT 662 bytes, the same as a piped run's"
tmux -S "$sock" kill-server

step "the README's examples, as printed, in the clone"
while IFS= read -r example; do
  if as_user "cd velm && PATH=\$PWD/build/default:\$PATH && $example" > /dev/null 2> "$log.example"; then
    echo "    ok: $example"
  else
    echo "    FAILED (status $?): $example: $(head -c 200 "$log.example")"
    fails=$((fails + 1))
  fi
done < <(grep -E '^    (velm |printf )' "$repo/README.md" | grep -v '^    velm \[OPTION\]' | sed 's/^    //')
untracked=$(as_user "cd velm && git status --porcelain --untracked-files=all")
man_warnings=$(as_user "cd velm && MANWIDTH=80 man -l --warnings doc/velm.1 2>&1 >/dev/null" || echo "man failed")
check "man -l doc/velm.1 renders without a warning${man_warnings:+: $man_warnings}" [ -z "$man_warnings" ]
check "git sees no new file in the clone${untracked:+: $(printf '%s' "$untracked" | tr '\n' ' ')}" [ -z "$untracked" ]

step "2: $test_command"
start=$SECONDS
listed=$(as_user "cd velm && scripts/install-deps --list test" | sort | tr '\n' ' ')
tested=true
as_user "cd velm && $test_command" > "$log.test" 2>&1 || tested=false
grep -E 'tests passed|tests failed' "$log.test" | sed 's/^/    /' || true
# A failed test's name and its first lines of failure.
grep -E -A12 '^ *[0-9]+/[0-9]+ \*\*\*(Failed|Timeout|Exception)' "$log.test" | grep -E '\*\*\*|Failure|Which is|trace:|^/' |
  head -n 30 | sed 's/^/    | /' || true
echo "ended in $(seconds $start) s"
check "the test command ends with status 0" $tested
installed=$(sed -n 's/^scripts\/install-deps: installing //p' "$log.test" | head -n 1 | tr ' ' '\n' |
  grep . | sort | tr '\n' ' ' || true)
echo "    install-deps --list test named: ${listed:-nothing}"
check "--list named what the test job installed" [ "$listed" = "$installed" ]
check "--list names nothing once installed" [ -z "$(as_user "cd velm && scripts/install-deps --list test")" ]
# The summary: "N of M tests skipped; ...", a line a reason, then the hint.
summary=$(tail -n 12 "$log.test" | sed -n '/tests skipped/,$p')
printf '%s\n' "$summary" | sed 's/^/    | /'
check "the last lines count the skipped tests" [ -n "$summary" ]
# Each skip's reason from ctest's own log, whatever the summary says: the
# first line after GoogleTest's "FILE:LINE: Skipped", or a part of a test
# reported "[  SKIPPED ] reason".
last_test=$root$home/velm/build/default/Testing/Temporary/LastTest.log
reasons=$({
  grep -A1 ': Skipped$' "$last_test" | grep -v -e ': Skipped$' -e '^--$'
  # Not GoogleTest's closing lines: "NAME (N ms)", "N tests, listed below:", "NAME".
  grep '^\[  SKIPPED \] ' "$last_test" | sed 's/^\[  SKIPPED \] //' |
    grep -v -E ' \([0-9]+ ms\)$|^[0-9]+ tests?, listed below:$|^[^ ]+$'
} | sort | uniq -c || true)
other_skips=$(printf '%s\n' "$reasons" | grep -v -e 'root' -e '^$' | sed 's/^ *//' | paste -sd ';' || true)
check "no test skips but for want of root${other_skips:+ ($other_skips)}" [ -z "$other_skips" ]
hint=$(printf '%s\n' "$summary" | sed -n 's/^Those that need root: //p')
if [ -n "$hint" ]; then
  as_user "cd velm && $hint" > "$log.root" 2>&1 || true
  sed 's/^/    | /' "$log.root" | tail -n 1
  check "none fails with sudo: $hint" grep -q ', 0 failed, ' "$log.root"
fi
# ctest's result lines as scripts/run-tests prints them.
wide=$({ grep -E '^ *[0-9]+/[0-9]+ ' "$log.test" || true; } | awk '{ name = $NF } length($0) > 80 && length($0) > length(name) + 28' | wc -l)
check "result lines wider than 80 columns only by the name's length ($wide wider)" [ "$wide" -eq 0 ]

step "3: $install_command"
start=$SECONDS
as_user "cd velm && $install_command" > "$log.install" 2>&1 || { cat "$log.install"; exit 1; }
file "$root/usr/local/bin/velm" | grep -q ', stripped' ||
  { echo "FAILED: /usr/local/bin/velm is not stripped"; exit 1; }
as_user "/usr/local/bin/velm --version | sed -n 1p; man -w velm"
# A new interactive shell, as the user opens one, in a real terminal.
tmux -S "$sock" new-session -d -x 80 -y 25 "$in_root /bin/su - $user"
for ((i = 0; i < 20; i++)); do
  tmux -S "$sock" capture-pane -p | grep -q '\$ *$' && break
  sleep 0.5
done
tmux -S "$sock" send-keys -l 'velm --fo'
tmux -S "$sock" send-keys Tab
for ((i = 0; i < 20; i++)); do
  tmux -S "$sock" capture-pane -p | grep -q 'velm --format' && break
  sleep 0.5
done
completed=$(tmux -S "$sock" capture-pane -p | grep 'velm --fo' | tail -n 1 || true)
tmux -S "$sock" kill-server
echo "    velm --fo, Tab: $completed"
check "a new shell completes velm --fo to velm --format" grep -q 'velm --format' <<< "$completed"
as_user "cd velm && $uninstall_command" > "$log.uninstall" 2>&1 || cat "$log.uninstall"
left=$(cd "$root/usr/local" && find . -type f | grep -i velm | tr '\n' ' ' || true)
check "$uninstall_command leaves no velm file under /usr/local${left:+: $left}" [ -z "$left" ]
echo "passed in $(seconds $start) s"

step "4: $package_command"
start=$SECONDS
as_user "cd velm && $package_command" > "$log.package" 2>&1 || { tail -n 30 "$log.package"; exit 1; }
as_user "dpkg-query -W velm; /usr/bin/velm --version | sed -n 1p"
deb=$(echo "$root$home"/velm/build/default/velm_*.deb)
depends=$(dpkg-deb -f "$deb" Depends || true)
recommends=$(dpkg-deb -f "$deb" Recommends || true)
check "the package depends on libc6 alone (it depends on: ${depends:-nothing})" [ "${depends%% (*}" = libc6 ]
for package in bash-completion libcairo2 libpangocairo-1.0-0 libical3 libicu72; do
  check "the package recommends $package" grep -q "\(^\|, \)$package\( (\|,\|$\)" <<< "$recommends"
done
as_user "$remove_command -y" > "$log.remove" 2>&1 || tail -n 5 "$log.remove"
check "$remove_command removes /usr/bin/velm" [ ! -e "$root/usr/bin/velm" ]
echo "passed in $(seconds $start) s"
[ "$fails" -eq 0 ] || { echo "FAILED: $fails checks"; exit 1; }
echo "--- the README's commands succeed on a fresh bookworm with git and sudo only"
