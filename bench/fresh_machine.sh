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
#   2. build everything and pass the tests: must end with status 0;
#   3. the install under /usr/local: a stripped velm that runs;
#   4. the Debian package built and installed: /usr/bin/velm runs.
# Prints the time each step took and ends with status 0 only if all passed.
#
# usage: bench/fresh_machine.sh [-k] [-m MIRROR] [ROOT]
#   run as root, with debootstrap, tmux and git on this machine;
#   ROOT  the folder for the chroot (default: a new one under /var/tmp),
#         removed at the end unless -k is given
#   -m    the Debian mirror (default http://deb.debian.org/debian)
set -euo pipefail

keep=false
mirror=http://deb.debian.org/debian
while getopts km: option; do
  case $option in
    k) keep=true ;;
    m) mirror=$OPTARG ;;
    *) echo "usage: bench/fresh_machine.sh [-k] [-m MIRROR] [ROOT]" >&2; exit 2 ;;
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
user=newcomer
home=/home/$user
sock=$root.tmux
log=$root.log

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

mounted=()
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -f "$sock"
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

step "debootstrap --variant=minbase --include=git,sudo bookworm $root"
start=$SECONDS
debootstrap --variant=minbase --include=git,sudo bookworm "$root" "$mirror" > "$log" 2>&1 ||
  { tail -n 20 "$log"; exit 1; }
echo "done in $(seconds $start) s ($(du -sm "$root" | cut -f1) MiB)"

# What a running system has: /proc, /sys, /dev with terminals, a resolver.
for fs in proc sys dev dev/pts; do
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A user who may use sudo (without a password: nobody is there to type it),
# and the clone in that user's home.
chroot "$root" useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
git clone -q --no-checkout "$repo" "$root$home/velm"
git -C "$root$home/velm" checkout -q -B main "$commit"
chroot "$root" chown -R "$user:$user" "$home/velm"
echo "clone of $commit in $home/velm; $(chroot "$root" dpkg-query -W | wc -l) packages installed"
for tool in g++ cmake tmux; do
  if chroot "$root" sh -c "command -v $tool" >/dev/null; then echo "$tool is there already" >&2; exit 1; fi
done
echo "no g++, cmake or tmux"

# No standard input: a command that stops to ask fails instead of waiting.
as_user() { chroot "$root" /bin/su - "$user" -c "$1" < /dev/null; }

step "1: $build_command"
start=$SECONDS
status_file=$root/tmp/build.status
tmux -S "$sock" new-session -d -x 80 -y 25 \
  "chroot '$root' /bin/su - $user -c 'cd velm && $build_command'; echo \$? > '$status_file'; sleep 600"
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
piped=$(as_user "cd velm && printf '1\\r2000\\rPIPED.TXT\\r' | build/default/velm > /dev/null && cat PIPED.TXT | od -An -tx1")
if [ "$status" != 0 ] || [ ! -f "$file" ] || [ "$(wc -c < "$file")" -ne 662 ] ||
  [ "$(head -n 1 "$file")" != $'          January, 2000\r' ] ||
  [ "$(od -An -tx1 < "$file")" != "$piped" ]; then
  echo "FAILED: status $status, $(wc -c < "$file" 2>/dev/null || echo no) bytes in CAL.TXT"
  exit 1
fi
echo "passed in $(seconds $start) s: status 0, CAL.TXT 662 bytes, the same as a piped run's"
tmux -S "$sock" kill-server

step "2: $test_command"
start=$SECONDS
if ! as_user "cd velm && $test_command" > "$log.test" 2>&1; then
  tail -n 40 "$log.test"
  echo "FAILED after $(seconds $start) s"
  exit 1
fi
grep -E 'tests passed|tests failed|Disabled|Skipped' "$log.test" | sed 's/^/    /' || true
echo "passed in $(seconds $start) s"

step "3: $install_command"
start=$SECONDS
as_user "cd velm && $install_command" > "$log.install" 2>&1 || { cat "$log.install"; exit 1; }
file "$root/usr/local/bin/velm" | grep -q ', stripped' ||
  { echo "FAILED: /usr/local/bin/velm is not stripped"; exit 1; }
as_user "/usr/local/bin/velm --version | sed -n 1p; man -w velm"
echo "passed in $(seconds $start) s"

step "4: $package_command"
start=$SECONDS
as_user "cd velm && $package_command" > "$log.package" 2>&1 || { tail -n 30 "$log.package"; exit 1; }
as_user "dpkg-query -W velm; /usr/bin/velm --version | sed -n 1p"
echo "passed in $(seconds $start) s"
echo "--- the README's commands succeed on a fresh bookworm with git and sudo only"
